#pragma once

#include "wall/heldkeys.h"

#include <QApplication>
#include <QString>
#include <functional>

class QKeyEvent;

namespace tafelton {

// Shows an error that escaped a command in a box titled with the application
// title; the program goes on. GUI thread only.
void showApplicationError(const QString& text);

// Runs fn; an error escaping it is shown by the application-wide handler.
// Returns false when fn failed.
bool runGuarded(const std::function<void()>& fn);

// The application object: every event handler runs inside the
// application-wide error handler.
class TafeltonApplication : public QApplication {
    Q_OBJECT
public:
    TafeltonApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

signals:
    // Every key press that types text, before the widget with the focus
    // sees it; window is the top-level window the key went to. Not sent for
    // a held key's repeats, chords, nor a key the menu bar has the keyboard
    // for (after Alt, a letter opens a menu and fires nothing).
    void keyPreview(QWidget* window, const QString& text);
    // Escape that the menu bar took only to leave its keyboard mode, while
    // no popup and no dialog is open: the window's Escape command runs as
    // well, so that it never needs a second press.
    void escapeLeftMenuBar(QWidget* window);
    // The talk-over key (the space bar, with no Ctrl, Alt or Super) went
    // down or up in a main window, repeats included (TalkOverKey sorts
    // them out). It is taken from the widget with the focus, which would
    // otherwise click or open itself; its release is sent wherever it
    // went, so that a dialog opened meanwhile cannot keep talk-over on.
    void talkOverKey(QWidget* window, bool down, quint64 timestamp, bool autoRepeat);
    // The keyboard went to another program: keys held may never be let go.
    void keyboardLeft();

private:
    void previewKey(QWidget* receiver, const QKeyEvent& key);
    bool takeTalkOverKey(QWidget* receiver, const QKeyEvent& key);

    HeldKeys m_heldKeys;
};

}  // namespace tafelton

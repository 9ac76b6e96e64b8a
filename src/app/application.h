#pragma once

#include <QApplication>
#include <QString>
#include <functional>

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
    // Every key press that types text (repeats of a held key and chords
    // aside), before the widget with the focus sees it; window is the
    // top-level window the key went to.
    void keyPreview(QWidget* window, const QString& text);
};

}  // namespace tafelton

#pragma once

#include "models/settings/buttonfont.h"

#include <QObject>

class QWidget;

namespace tafelton {

class DialogService;
class LanguageLines;
class SettingsStore;

// The base font of the slot buttons: read at start, chosen by the user with
// the font command, kept in the settings store. The window shows whatever
// font is set here on all 30 buttons, scaled to its size. GUI thread only.
class ButtonFontChoice : public QObject {
    Q_OBJECT

public:
    // lines: the language in use (the title of the colour step);
    // dialogParent: the main window.
    ButtonFontChoice(SettingsStore& store, DialogService& dialogs, const LanguageLines& lines, QWidget* dialogParent,
                     QObject* parent = nullptr);

    // The font the buttons scale; its size is the unscaled base size.
    const ButtonFont& base() const { return m_base; }

    // The start-up stage. A stored font (all three values present) becomes
    // the base font, otherwise the default does; either is set on all the
    // buttons. A value of the wrong type throws Error, after the default has
    // been set.
    void readAtStart();
    // Sets a font on the buttons and, with store, keeps it in the settings
    // key. It does not change the base font: its caller sets that first. A
    // family that is not installed is shown in the one that stands in for it
    // (settings/fontfamily.h); the chosen family is what is stored.
    void setbtnfont(const ButtonFont& font, bool store);
    // The font command: the font dialog on the base font, saying which
    // family stands in when the base font's is not installed, then the
    // colour dialog for the text colour. Cancelling the font dialog changes
    // nothing; cancelling the colour step keeps the colour and takes the
    // font. The chosen style (bold, italic, ...) is neither shown nor kept.
    void choose();

signals:
    // The buttons are to show this font, scaled to the window; its family
    // is one that is installed.
    void buttonFontSet(const tafelton::ButtonFont& font);

private:
    SettingsStore& m_store;
    DialogService& m_dialogs;
    const LanguageLines& m_lines;
    QWidget* m_dialogParent;
    ButtonFont m_base;
};

}  // namespace tafelton

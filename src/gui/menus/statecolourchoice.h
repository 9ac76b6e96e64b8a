#pragma once

#include <QObject>

class QColor;
class QFont;

namespace tafelton {

class CartWall;
class DialogService;
class LanguageLines;
class SettingsStore;
class ButtonColourChooser;

// The Button colours command: the chooser on the wall's state colours,
// shown on samples in the buttons' face; OK recolours the wall at once and
// keeps the colours in the settings. GUI thread only.
class StateColourChoice : public QObject {
    Q_OBJECT

public:
    StateColourChoice(CartWall& wall, SettingsStore& store, const LanguageLines& lines, DialogService& dialogs,
                      QObject* parent = nullptr);

    // The dialog, once it has been created.
    void setChooser(ButtonColourChooser* chooser) { m_chooser = chooser; }

    // sampleFont, sampleText: the face the slot buttons show now.
    void choose(const QFont& sampleFont, const QColor& sampleText);

private:
    CartWall& m_wall;
    SettingsStore& m_store;
    const LanguageLines& m_lines;
    DialogService& m_dialogs;
    ButtonColourChooser* m_chooser = nullptr;
};

}  // namespace tafelton

#pragma once

#include "wall/statecolors.h"

#include <QDialog>
#include <array>

class QColor;
class QFont;
class QLabel;
class QPushButton;

namespace tafelton {

class SlotButton;

// Chooses the four state colours on four sample buttons, empty, ready,
// playing and played from the top, drawn as the slots are. Each sample asks
// the colour dialog for its own colour; "Standard" puts the standard set on
// all four. Beside a sample whose caption is hard to read on its colour
// (below 3:1) a warning says so. Nothing outside the dialog changes until its
// caller takes the colours after OK.
class ButtonColourChooser : public QDialog {
    Q_OBJECT
public:
    explicit ButtonColourChooser(QWidget* parent = nullptr);

    // Before each showing: the state colours in use, slot 1's font as shown
    // with its text colour, the state names (language lines 52 to 55) and
    // the warning shown beside a sample that is hard to read.
    void setSamples(const StateColors& colors, const QFont& font, const QColor& textColor,
                    const std::array<QString, 4>& stateNames, const QString& contrastWarning);
    // The samples' colours.
    StateColors colors() const { return m_colors; }

public slots:
    // Sample n (1 to 4) was clicked.
    void chooseSampleColour(int sample);
    // "Standard".
    void useStandardColours();

private:
    void showColors();

    StateColors m_colors;
    std::array<SlotButton*, 4> m_samples{};
    std::array<QLabel*, 4> m_warnings{};
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_standardButton = nullptr;
};

}  // namespace tafelton

#pragma once

#include <QObject>

class QAction;
class QLabel;

namespace tafelton {

class LanguageLines;
class PreListen;
class PreListenOutput;

// The window's pre-listen items: the switch that makes every press a
// pre-listen and Stop pre-listen (each in the Options menu and on the tool
// bar), and the pre-listen output's indicator. Without a pre-listen output
// the items are off and their tips say why. GUI thread only.
class PreListenItems : public QObject {
    Q_OBJECT

public:
    struct Items {
        QAction* everyPressItem = nullptr;
        QAction* everyPressButton = nullptr;
        QAction* stopItem = nullptr;
        QAction* stopButton = nullptr;
        QLabel* indicator = nullptr;
    };

    PreListenItems(PreListen& preListen, PreListenOutput& output, const LanguageLines& lines, const Items& items,
                   QObject* parent = nullptr);

    // The items as pre-listen stands now, their tips in the language in use.
    void showState();
    // The indicator as the pre-listen output reads now.
    void showIndicator();

private:
    PreListen& m_preListen;
    PreListenOutput& m_output;
    const LanguageLines& m_lines;
    Items m_items;
};

}  // namespace tafelton

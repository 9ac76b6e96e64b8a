#pragma once

class QAction;
class QComboBox;
class QLabel;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;

namespace tafelton {

// The main window's menu bar and tool strip as designed: every item with
// its name, picture and shortcut, and its built-in caption until a language
// replaces it. Nothing is connected here; the window hands each item to its
// command.
struct MainMenus {
    // Tool strip.
    QWidget* toolStrip = nullptr;
    QToolBar* toolBar = nullptr;
    QAction* newCartButton = nullptr;  // New
    QAction* openButton = nullptr;
    QAction* saveButton = nullptr;
    QComboBox* favouritesList = nullptr;
    QAction* addFavouriteButton = nullptr;     // add favourite
    QAction* deleteFavouriteButton = nullptr;  // delete favourite
    // At the strip's right end, shown only while sound reaches no output.
    QLabel* soundIndicator = nullptr;
    QLabel* asRunLogIndicator = nullptr;  // while the as-run log is off
    QAction* stopAllButton = nullptr;
    QAction* talkOverButton = nullptr;  // latches; checked while talk-over is on
    // Pre-listen: the switch that makes every press a pre-listen, Stop
    // pre-listen, and the indicator of the pre-listen output, shown only
    // while it has something to tell.
    QAction* everyPressPreListensButton = nullptr;
    QAction* stopPreListenButton = nullptr;
    QLabel* preListenIndicator = nullptr;
    QLabel* midiLearnLabel = nullptr;  // what MIDI learn waits for; hidden otherwise
    // File menu.
    QMenu* fileMenu = nullptr;
    QAction* newCartItem = nullptr;
    QAction* openItem = nullptr;
    QAction* saveItem = nullptr;
    QAction* saveAsItem = nullptr;
    QAction* quitItem = nullptr;
    // Favourites menu; the favourites themselves follow its separator.
    QMenu* favouritesMenu = nullptr;
    QAction* addFavouriteItem = nullptr;
    QAction* editFavouritesItem = nullptr;
    // Options menu.
    QMenu* optionsMenu = nullptr;
    QAction* autostopItem = nullptr;
    QAction* stayOnTopItem = nullptr;
    QMenu* languagesMenu = nullptr;  // one item per installed language
    QAction* buttonFontItem = nullptr;
    QAction* buttonColoursItem = nullptr;
    QAction* audioOutputItem = nullptr;
    QAction* evenLoudnessItem = nullptr;  // a check mark
    QAction* stopAllItem = nullptr;       // Escape
    QAction* fadeOnStopItem = nullptr;
    QAction* talkOverItem = nullptr;  // as the talk-over button
    QAction* midiLearnItem = nullptr;
    QAction* liveControlItem = nullptr;
    QAction* everyPressPreListensItem = nullptr;
    QAction* stopPreListenItem = nullptr;
    QAction* asRunLogItem = nullptr;
    // "?" menu.
    QMenu* helpMenu = nullptr;
    QAction* manualItem = nullptr;
    QAction* aboutItem = nullptr;
};

// Builds the menus into the window's menu bar and the tool strip across the
// top of client, the window's central widget.
MainMenus buildMainMenus(QMainWindow& window, QWidget* client);

}  // namespace tafelton

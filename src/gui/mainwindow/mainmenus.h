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
    QWidget* ToolStrip = nullptr;
    QToolBar* ToolBar = nullptr;
    QAction* NewCartButton = nullptr;  // New
    QAction* OpenButton = nullptr;
    QAction* SaveButton = nullptr;
    QComboBox* FavouritesList = nullptr;
    QAction* AddFavouriteButton = nullptr;     // add favourite
    QAction* DeleteFavouriteButton = nullptr;  // delete favourite
    // At the strip's right end, shown only while sound reaches no output.
    QLabel* SoundIndicator = nullptr;
    QAction* StopAllButton = nullptr;
    QLabel* MidiLearnLabel = nullptr;  // what MIDI learn waits for; hidden otherwise
    // File menu.
    QMenu* FileMenu = nullptr;
    QAction* NewCartItem = nullptr;
    QAction* OpenItem = nullptr;
    QAction* SaveItem = nullptr;
    QAction* SaveAsItem = nullptr;
    QAction* QuitItem = nullptr;
    // Favourites menu; the favourites themselves follow its separator.
    QMenu* FavouritesMenu = nullptr;
    QAction* AddFavouriteItem = nullptr;
    QAction* EditFavouritesItem = nullptr;
    // Options menu.
    QMenu* OptionsMenu = nullptr;
    QAction* AutostopItem = nullptr;
    QAction* StayOnTopItem = nullptr;
    QMenu* LanguagesMenu = nullptr;  // one item per installed language
    QAction* ButtonFontItem = nullptr;
    QAction* ButtonColoursItem = nullptr;
    QAction* AudioOutputItem = nullptr;
    QAction* StopAllItem = nullptr;  // Escape
    QAction* FadeOnStopItem = nullptr;
    QAction* MidiLearnItem = nullptr;
    QAction* LiveControlItem = nullptr;
    // "?" menu.
    QMenu* HelpMenu = nullptr;
    QAction* ManualItem = nullptr;
    QAction* AboutItem = nullptr;
};

// Builds the menus into the window's menu bar and the tool strip across the
// top of client, the window's central widget.
MainMenus buildMainMenus(QMainWindow& window, QWidget* client);

}  // namespace tafelton

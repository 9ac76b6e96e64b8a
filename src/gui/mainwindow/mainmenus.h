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
    QWidget* CoolBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* ToolButton1 = nullptr;  // New
    QAction* OpenButton = nullptr;
    QAction* SaveButton = nullptr;
    QComboBox* FavouritesList = nullptr;
    QAction* ToolButton7 = nullptr;  // add favourite
    QAction* ToolButton8 = nullptr;  // delete favourite
    // At the strip's right end, shown only while sound reaches no output.
    QLabel* SoundIndicator = nullptr;
    QAction* StopAllButton = nullptr;
    QLabel* MidiLearnLabel = nullptr;  // what MIDI learn waits for; hidden otherwise
    // File menu.
    QMenu* MenuDatei = nullptr;
    QAction* NewCartItem = nullptr;
    QAction* MenuOpen = nullptr;
    QAction* MenuSave = nullptr;
    QAction* MenuSaveAs = nullptr;
    QAction* MenuQuit = nullptr;
    // Favourites menu; the favourites themselves follow its separator.
    QMenu* FavouritesMenu = nullptr;
    QAction* AddFavouriteItem = nullptr;
    QAction* EditFavouritesItem = nullptr;
    // Options menu.
    QMenu* MenuOptionen = nullptr;
    QAction* MenuAutostop = nullptr;
    QAction* StayOnTopItem = nullptr;
    QMenu* Sprache1 = nullptr;  // one item per installed language
    QAction* ButtonZeichensatz1 = nullptr;
    QAction* ButtonFarbe1 = nullptr;
    QAction* MenuAudioOutput = nullptr;
    QAction* MenuStopAll = nullptr;  // Escape
    QAction* MenuFadeOnStop = nullptr;
    QAction* MenuMidiLearn = nullptr;
    QAction* MenuLiveControl = nullptr;
    // "?" menu.
    QMenu* MenuQuestMark = nullptr;
    QAction* MenuHilfe = nullptr;
    QAction* MenuAbout = nullptr;
};

// Builds the menus into the window's menu bar and the tool strip across the
// top of client, the window's central widget.
MainMenus buildMainMenus(QMainWindow& window, QWidget* client);

}  // namespace tafelton

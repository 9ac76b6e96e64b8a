#pragma once

#include "gui/mainwindow/mainmenus.h"
#include "gui/mainwindow/slotgrid.h"
#include "gui/mainwindow/windowplacer.h"
#include "gui/menus/favouritescontrols.h"
#include "models/appearance/buttonfontchoice.h"
#include "models/asrun/asrunlog.h"
#include "models/documents/cartdocument.h"
#include "models/documents/opendialog.h"
#include "models/favourites/favourites.h"
#include "models/i18n/languages.h"
#include "models/i18n/manual.h"
#include "models/loudness/evenloudness.h"
#include "models/prelisten/prelisten.h"
#include "models/remote/livecontrol.h"
#include "models/settings/livesettings.h"
#include "models/settings/settingsstore.h"
#include "models/settings/settingsswitches.h"
#include "models/slots/slotdrops.h"
#include "models/slots/slotpresses.h"
#include "models/soundoutput/prelistenoutput.h"
#include "models/soundoutput/soundoutputstatus.h"
#include "models/talkover/talkover.h"
#include "models/talkover/talkoverkey.h"
#include "models/talkover/talkoverlowering.h"
#include "models/webremote/webremote.h"
#include "models/webremote/webremotesettings.h"
#include "wall/cartwall.h"

#include <QMainWindow>
#include <QString>

class QTimer;

namespace tafelton {

class HelpCommands;
class LiveItems;
class PreListenItems;
class SlotButton;
class SoundOutputControls;
class StateColourChoice;
class TalkOverItems;
class SlotContextMenu;
class AddFavouriteDialog;
class AboutBox;
class RenameDialog;
class FavouritesEditor;
class ButtonColourChooser;
class AudioOutputDialog;
class LiveControlDialog;
class AsRunLogItems;
class AsRunLogWindow;

// The cart wall's one window. It builds the menus, the tool strip and the
// grid of slot buttons, hands every command to the subsystem that runs it
// and shows what they report; the logic lives in those subsystems. Its
// controls are named after their commands (OpenItem, StopAllButton), by
// which the language table and the tests find them. GUI thread only.
class WallWindow : public QMainWindow {
    Q_OBJECT

public:
    // configRoot: where the settings key lives (empty: the user's folder).
    explicit WallWindow(AudioOutputKind output = AudioOutputKind::Automatic, const QString& configRoot = QString(),
                        QWidget* parent = nullptr);
    // The engine's output as given, on the device and latency stored in the
    // settings (output.choice is replaced by them).
    WallWindow(const AudioEngine::Options& output, const QString& configRoot, QWidget* parent = nullptr);
    ~WallWindow() override;

    // The five dialogs, created once after the main window, in this order,
    // and then the Audio output, Live control and As-run log windows.
    void createDialogs();
    // Shown for the first time: centred on its screen, with the frame at its
    // designed outer size.
    void setVisible(bool visible) override;
    // The start-up sequence, run once before the window is first shown.
    // False when it ended in an exit: the window is then to be closed.
    bool runStartup(const QStringList& arguments = {});

    // The subsystems behind the window.
    CartWall& wall() { return m_wall; }
    AudioEngine& engine() { return m_engine; }
    CartDocument& document() { return m_document; }
    AsRunLog& asRunLog() { return m_asRunLog; }
    AsRunLogWindow* asRunLogWindow() const { return m_asRunLogWindow; }
    Favourites& favourites() { return m_favourites; }
    Languages& languages() { return m_languages; }
    LanguageLines& languageLines() { return m_languages.lines(); }
    SettingsStore& settings() { return m_settings; }
    SettingsSwitches& switches() { return m_switches; }
    EvenLoudness& evenLoudness() { return m_evenLoudness; }
    LiveSettings& liveSettings() { return m_liveSettings; }
    LiveControl& live() { return m_live; }
    TalkOver& talkOver() { return m_talkOver; }
    TalkOverKey& talkOverKey() { return m_talkOverKey; }
    WebRemoteSettings& webRemoteSettings() { return m_webRemoteSettings; }
    WebRemote& webRemote() { return m_webRemote; }
    SlotContextMenu& contextMenu() { return *m_contextMenu; }
    SoundOutputStatus& soundOutput() { return m_soundOutput; }
    PreListenOutput& preListenOutput() { return m_preListenOutput; }
    PreListen& preListen() { return m_preListen; }
    const ButtonFont& baseFont() const { return m_buttonFont.base(); }
    // Slot n's button, as it shows the slot.
    SlotButton* slotButton(int slot) const { return m_grid->button(slot); }
    // The folder that holds "lang" and "docs" (app/datafolder.h).
    void setProgramFolder(const QString& folder)
    {
        m_languages.setProgramFolder(folder);
        m_webRemote.setProgramFolder(folder);
    }

public slots:
    // A click on slot n's button, or its key (mainwindow/slotpresses.h).
    void pressSlot(int slot) { m_presses.pressSlot(slot); }
    // Ctrl+click or a middle click on slot n's button (models/prelisten/prelisten.h).
    void preListenSlot(int slot) { m_presses.preListenSlot(slot); }
    void pressKey(char32_t key) { m_presses.pressKey(key); }
    // Into or out of the topmost band of windows, keeping place and size
    // (mainwindow/windowplacer.h).
    void setStaysOnTop(bool flag) { m_placer->setStaysOnTop(flag); }
    // New, Open, Save (tool button, menu item), Save as, Quit
    // (documents/cartdocument.h). Quit closes the window as its close box
    // does.
    void newCart() { m_document.newCart(); }
    void chooseAndOpenCart() { m_document.open(); }
    void saveCart() { m_document.save(); }
    void saveCartAs() { m_document.saveAs(); }
    void quit() { close(); }
    // Favourites (favourites/favourites.h): add (tool button, menu item),
    // delete (tool button), manage. A choice in the drop-down list or the
    // menu goes straight to favourites/favouritescontrols.h.
    void addFavourite() { m_favouritesControls->addFavourite(); }
    void deleteFavourite() { m_favourites.deleteFavourite(); }
    void editFavourites() { m_favouritesControls->editFavourites(); }
    // The button font and the state colours of the Options menu
    // (settings/buttonfontchoice.h, settings/statecolourchoice.h).
    void chooseButtonFont() { m_buttonFont.choose(); }
    void chooseButtonColours();
    // Stop all (menu, tool button, Escape).
    void stopAll() { m_presses.stopAll(); }
    // The Options switches, Audio output, the "?" menu and the live items
    // connect their menu items themselves: settings/switchitems.h,
    // mainwindow/soundoutputcontrols.h, settings/helpcommands.h,
    // remote/liveitems.h. The slot context menu's commands:
    // mainwindow/slotcontextmenu.h.
    // applyLines, chooseLanguage: i18n/languages.h.

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWindow();
    void closeDown();
    void fitToSize();
    void connectMenus();
    void connectSubsystems();
    void showModified(bool modified);
    void showBusy(bool busy);

    // Before the wall: the engine opens its output as the wall is built,
    // on the device stored here.
    SettingsStore m_settings;
    // The as-run log's database: the user's data folder, or beside the
    // settings of a window given a folder of its own (one per test).
    QString m_asRunLogPath;
    AudioEngine m_engine;
    CartWall m_wall;
    SettingsSwitches m_switches;
    Languages m_languages;
    OpenDialog m_openDialog;
    CartDocument m_document;
    // Hears the wall's plays; goes before the wall, which it unhooks from.
    AsRunLog m_asRunLog;
    Favourites m_favourites;
    // Before the presses, which take the fade time and MIDI learn from them.
    LiveSettings m_liveSettings;
    // Before the controllers that hold it.
    TalkOver m_talkOver;
    TalkOverLowering m_talkOverLowering;
    TalkOverKey m_talkOverKey;
    LiveControl m_live;
    // The pre-listen output's engine is its own, beside the main one; the
    // pre-listen reads the wall's records and never writes them.
    PreListenOutput m_preListenOutput;
    PreListen m_preListen;
    SlotPresses m_presses;
    WebRemoteSettings m_webRemoteSettings;
    WebRemote m_webRemote;
    SlotDrops m_drops;
    ButtonFontChoice m_buttonFont;
    Manual m_manual;
    SoundOutputStatus m_soundOutput;
    EvenLoudness m_evenLoudness;
    SlotContextMenu* m_contextMenu = nullptr;
    FavouritesControls* m_favouritesControls = nullptr;
    StateColourChoice* m_colours = nullptr;
    SoundOutputControls* m_soundOutputControls = nullptr;
    LiveItems* m_liveItems = nullptr;
    TalkOverItems* m_talkOverItems = nullptr;
    PreListenItems* m_preListenItems = nullptr;
    HelpCommands* m_help = nullptr;
    AsRunLogItems* m_asRunLogItems = nullptr;

    QWidget* m_client = nullptr;
    MainMenus m_menus;
    SlotGrid* m_grid = nullptr;
    QTimer* m_countdownTimer = nullptr;
    WindowPlacer* m_placer = nullptr;

    // The five dialogs.
    AddFavouriteDialog* m_addFavouriteDialog = nullptr;
    AboutBox* m_aboutBox = nullptr;
    RenameDialog* m_renameDialog = nullptr;
    FavouritesEditor* m_favouritesEditor = nullptr;
    ButtonColourChooser* m_colourChooser = nullptr;
    AudioOutputDialog* m_audioOutputDialog = nullptr;
    LiveControlDialog* m_liveControlDialog = nullptr;
    AsRunLogWindow* m_asRunLogWindow = nullptr;
};

}  // namespace tafelton

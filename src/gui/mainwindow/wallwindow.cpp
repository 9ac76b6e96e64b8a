/*
 * Wires one window to the subsystems it owns and runs them from start-up to close. The constructor
 * builds engine, wall and models, then buildWindow makes the controls, connects them and reads the
 * stored settings. createDialogs and runStartup follow from outside: the first gives the command
 * objects their dialogs, the second chooses the language, opens the log, loads the cart and starts
 * the remotes. Clicks, keys, controllers and the web remote all end in m_presses, while changes of
 * state come back as signals. Closing asks about unsaved changes, then stops the subsystems in a
 * fixed order.
 */
#include "gui/mainwindow/wallwindow.h"
#include "gui/base/desktopdocuments.h"
#include "gui/base/qtdialogs.h"

#include "gui/base/application.h"
#include "gui/dialogs/aboutbox.h"
#include "gui/dialogs/addfavouritedialog.h"
#include "gui/dialogs/asrunlogwindow.h"
#include "gui/dialogs/audiooutputdialog.h"
#include "gui/dialogs/buttoncolourchooser.h"
#include "gui/dialogs/favouriteseditor.h"
#include "gui/dialogs/livecontroldialog.h"
#include "gui/dialogs/renamedialog.h"
#include "gui/mainwindow/slotcontextmenu.h"
#include "gui/mainwindow/slotdroptarget.h"
#include "gui/mainwindow/slotgrid.h"
#include "gui/mainwindow/slotloudnesstips.h"
#include "gui/menus/asrunlogitems.h"
#include "gui/menus/evenloudnessitem.h"
#include "gui/menus/helpcommands.h"
#include "gui/menus/languagemenu.h"
#include "gui/menus/liveitems.h"
#include "gui/menus/prelistenitems.h"
#include "gui/menus/soundoutputcontrols.h"
#include "gui/menus/statecolourchoice.h"
#include "gui/menus/switchitems.h"
#include "gui/menus/talkoveritems.h"
#include "gui/widgets/slotbutton.h"
#include "models/base/dialogservice.h"
#include "models/base/documentservice.h"
#include "models/settings/storedsettings.h"
#include "models/soundoutput/outputsettings.h"
#include "models/soundoutput/startoutput.h"
#include "models/window/gridlayout.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QTimer>

namespace tafelton {

// Turns the kind of output into engine options and leaves all the building to the other
// constructor.
WallWindow::WallWindow(AudioOutputKind output, const QString& configRoot, QWidget* parent)
    : WallWindow(engineOptions(output), configRoot, parent)
{}

// Members are built in the order the class declares them, whatever order is written here, and many
// take references to earlier ones, so a member moved in the header can receive one that is not
// built yet. m_engine and m_talkOver are missing from the list because they are
// default-constructed, each before its first user. With a configRoot of "/tmp/a" the log's
// database is "/tmp/a/tafelton.db".
WallWindow::WallWindow(const AudioEngine::Options& output, const QString& configRoot, QWidget* parent)
    : QMainWindow(parent),
      m_settings(configRoot),
      m_asRunLogPath(configRoot.isEmpty() ? AsRunLog::defaultPath() : configRoot + QStringLiteral("/tafelton.db")),
      // The stored device goes in at the start, or another one would be
      // opened first.
      m_wall(startEngineForWall(m_engine, withStoredOutputChoice(output, m_settings))),
      m_switches(m_settings),
      m_languages(m_settings, dialogs(), this, this),
      m_openDialog(dialogs(), this, m_languages.lines()),
      m_document(m_wall, m_languages.lines(), m_openDialog, dialogs(), this),
      m_asRunLog(
          m_wall, [this] { return m_document.currentCartFile(); }, m_languages.lines(), dialogs(), this),
      m_favourites(m_document, m_languages.lines(), dialogs(), this),
      m_liveSettings(m_settings),
      m_talkOverLowering(m_talkOver, m_liveSettings, m_engine),
      m_talkOverKey(m_talkOver),
      m_live(m_liveSettings, m_wall, m_talkOver, m_languages.lines(), dialogs(), this),
      m_preListenOutput(output, m_settings, m_languages.lines()),
      m_preListen(m_wall, m_preListenOutput),
      m_presses(m_wall, m_document, m_openDialog, m_languages.lines(), m_switches, m_liveSettings, m_live.learn()),
      m_webRemoteSettings(m_settings),
      m_webRemote(m_webRemoteSettings,
                  {m_wall, m_document, m_favourites, m_switches, m_languages.lines(), dialogs(), this}),
      m_drops(m_wall, m_document, m_presses, m_languages.lines(), dialogs(), this),
      m_buttonFont(m_settings, dialogs(), m_languages.lines(), this),
      m_manual(m_languages, documentService(), dialogs(), this),
      m_soundOutput(m_engine, m_wall, m_settings, m_languages.lines(), dialogs(), this),
      m_evenLoudness(m_settings)
{
    setObjectName(QStringLiteral("WallWindow"));
    setWindowTitle(QStringLiteral("Tafelton"));
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    // Made before anything can show the window, because setVisible and setStaysOnTop use m_placer
    // without a null check.
    m_placer = new WindowPlacer(*this);
    // Once the wall is on screen, so that the box is not all there is.
    connect(m_placer, &WindowPlacer::shown, &m_soundOutput, &SoundOutputStatus::announceAtStart, Qt::QueuedConnection);
    setAcceptDrops(true);
    buildWindow();
}

// Members go in reverse order of declaration, so those that hold references go before what they
// refer to. Child widgets such as m_client are deleted later still, by the QWidget base, when the
// wall and the other members are gone: their destructors must not reach into a subsystem.
WallWindow::~WallWindow() = default;

// Runs once, from the constructor, and its order matters: menus, then the objects that use them,
// then the grid, then the connections, and the stored settings last, so that a change signalled
// while they are read already finds its listeners.
void WallWindow::buildWindow()
{
    m_menus = buildMainMenus(*this, m_client);
    m_favouritesControls = new FavouritesControls(m_favourites, m_document, dialogs(), m_menus.favouritesList,
                                                  m_menus.favouritesMenu, this);
    // Has to come before connectSubsystems, which connects to the PreListenItems, LiveItems and
    // AsRunLogItems made in here. Qt refuses a connection to a null receiver with no more than a
    // warning, and those items would then miss every change of language.
    connectMenus();
    m_contextMenu = new SlotContextMenu(m_wall, m_document, m_presses, dialogs(), this);
    m_contextMenu->setPreListen(&m_preListen, &languageLines());
    m_presses.setPreListen(&m_preListen);
    m_grid = new SlotGrid(m_wall, m_client);
    new SlotLoudnessTips(m_wall, *m_grid, m_languages, this);
    m_grid->showPreListen(m_preListen);
    connect(m_grid, &SlotGrid::slotClicked, this, &WallWindow::pressSlot);
    connect(m_grid, &SlotGrid::slotPreListenRequested, this, &WallWindow::preListenSlot);
    connect(m_grid, &SlotGrid::slotContextMenuRequested, m_contextMenu, &SlotContextMenu::openFor);
    new SlotDropTarget(*this, *m_grid, m_drops);
    connectSubsystems();
    // Sets the first state by hand, through the same method that modifiedChanged drives
    // afterwards.
    showModified(false);

    // A settings value of the wrong type is shown and ends only the reading
    // of its own group: the other groups are still read.
    runGuarded([this] { m_wall.setColors(readStateColors(m_settings)); });
    runGuarded([this] { m_switches.readAtStart(); });
    // Read once more only to report a damaged value: the engine has started
    // on what could be read.
    runGuarded([this] { readOutputChoice(m_settings); });
    runGuarded([this] { readPreListenDevice(m_settings); });
    m_soundOutputControls->showIndicator();
    runGuarded([this] { m_live.readAtStart(); });
    runGuarded([this] { m_evenLoudness.readAtStart(); });
    runGuarded([this] { m_webRemoteSettings.readAtStart(); });
    // Slots count from 1, not 0. This has to follow setColors above, as it gives each slot the
    // wall's current colour for an empty one.
    for (int n = 1; n <= kSlotCount; ++n)
        m_wall.setColor(n, m_wall.colors().empty);  // repaints through slotChanged

    // One timer steps both countdowns, so the wall and the pre-listen move on in the same tick. It
    // runs from here on, whether or not anything plays.
    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setObjectName(QStringLiteral("CountdownTimer"));
    m_countdownTimer->setInterval(1000);
    connect(m_countdownTimer, &QTimer::timeout, &m_wall, &CartWall::countdownTick);
    connect(m_countdownTimer, &QTimer::timeout, &m_preListen, &PreListen::countdownTick);
    m_countdownTimer->start();
    // Without a frame yet; the first show gives the frame this size.
    resize(kInitialOuterSize);
}

// Called once, after the menus, the grid and the context menu exist; a second call would double
// most connections, and one key would then press its slot twice. On one thread Qt calls the
// receivers of a signal in the order they were connected, so the order of the languageApplied
// lines is also the order in which the texts are renewed.
void WallWindow::connectSubsystems()
{
    connect(&m_wall, &CartWall::measuring, this, &WallWindow::showBusy);
    connect(&m_document, &CartDocument::modifiedChanged, this, &WallWindow::showModified);
    connect(&m_document, &CartDocument::captionChanged, this, &QWidget::setWindowTitle);
    // A change of Autostop, either way, ends every loop after its current pass.
    connect(&m_switches, &SettingsSwitches::autostopChanged, &m_wall, &CartWall::endLoopsAfterPass);
    connect(&m_switches, &SettingsSwitches::alwaysOnTopChanged, this, &WallWindow::setStaysOnTop);
    connect(&m_evenLoudness, &EvenLoudness::changed, &m_wall, &CartWall::setEvenLoudness);
    connect(&m_buttonFont, &ButtonFontChoice::buttonFontSet, m_grid, &SlotGrid::showFont);
    connect(&m_languages, &Languages::languageApplied, &m_document, &CartDocument::showCaption);
    connect(&m_languages, &Languages::languageApplied, &m_soundOutput, &SoundOutputStatus::refresh);
    connect(&m_languages, &Languages::languageApplied, &m_preListenOutput, &PreListenOutput::refresh);
    connect(&m_languages, &Languages::languageApplied, m_preListenItems, &PreListenItems::showState);
    // Slots that end with a lost output show the failure in the language in use.
    connect(&m_languages, &Languages::languageApplied, this,
            [this] { m_wall.setFailureText(languageLines()[LanguageLine::Missing]); });
    // Controllers press as a click does.
    connect(&m_live, &LiveControl::command, this, [this](const RemoteCommand& command) { m_presses.remote(command); });
    connect(&m_languages, &Languages::languageApplied, m_liveItems, &LiveItems::showMidiLearn);
    connect(&m_languages, &Languages::languageApplied, m_asRunLogItems, &AsRunLogItems::showState);
    // The web remote presses as a click does too.
    connect(&m_webRemote, &WebRemote::command, this,
            [this](const RemoteCommand& command) { m_presses.remote(command); });
    connect(&m_languages, &Languages::languageApplied, &m_webRemote, &WebRemote::showTexts);
    // Remotes see and switch talk-over, and see which slot is pre-listened.
    m_webRemote.setTalkOver(&m_talkOver);
    m_webRemote.setPreListen(&m_preListen);
    // Keys, Escape and the talk-over key come from the application object. Under a plain
    // QApplication the cast gives null and the window works without these three.
    if (auto* app = qobject_cast<TafeltonApplication*>(QCoreApplication::instance())) {
        // The signal names the window that had the key, and other windows are ignored, so that
        // typing in a dialog does not press slots.
        connect(app, &TafeltonApplication::keyPreview, this, [this](QWidget* window, const QString& text) {
            if (window != this)
                return;
            // Goes by whole code points, not by QChar: "ab" presses a and then b, while a
            // character stored as a surrogate pair is one press and not two halves.
            for (char32_t c : text.toUcs4())
                pressKey(c);
        });
        connect(app, &TafeltonApplication::escapeLeftMenuBar, this, [this](QWidget* window) {
            if (window == this)
                stopAll();
        });
        // A release counts wherever it went: a dialog opened meanwhile
        // must not keep the wall lowered.
        connect(app, &TafeltonApplication::talkOverKey, this,
                [this](QWidget* window, bool down, quint64 timestamp, bool autoRepeat) {
                    // A press in another window matches neither branch and is dropped. If the key
                    // goes down here and comes up over a dialog, down is false and the second
                    // branch still releases it.
                    if (down && window == this)
                        m_talkOverKey.press(timestamp, autoRepeat);
                    else if (!down)
                        m_talkOverKey.release(timestamp, autoRepeat);
                });
        // Once the keyboard has left, the release may go elsewhere and not arrive here, so a held
        // key is cleared at that moment.
        connect(app, &TafeltonApplication::keyboardLeft, &m_talkOverKey, &TalkOverKey::clear);
    }
}

// Needs m_menus and m_favouritesControls, both set just before the call. The command objects made
// here have no dialogs yet; createDialogs hands those over later.
void WallWindow::connectMenus()
{
    const MainMenus& m = m_menus;
    // A tool button and its menu item lead to the same method, so the two cannot drift apart in
    // what they do.
    connect(m.newCartButton, &QAction::triggered, this, &WallWindow::newCart);
    connect(m.openButton, &QAction::triggered, this, &WallWindow::chooseAndOpenCart);
    connect(m.saveButton, &QAction::triggered, this, &WallWindow::saveCart);
    connect(m.newCartItem, &QAction::triggered, this, &WallWindow::newCart);
    connect(m.openItem, &QAction::triggered, this, &WallWindow::chooseAndOpenCart);
    connect(m.saveItem, &QAction::triggered, this, &WallWindow::saveCart);
    connect(m.saveAsItem, &QAction::triggered, this, &WallWindow::saveCartAs);
    connect(m.quitItem, &QAction::triggered, this, &WallWindow::quit);
    connect(m.addFavouriteButton, &QAction::triggered, this, &WallWindow::addFavourite);
    connect(m.addFavouriteItem, &QAction::triggered, this, &WallWindow::addFavourite);
    connect(m.deleteFavouriteButton, &QAction::triggered, this, &WallWindow::deleteFavourite);
    connect(m.editFavouritesItem, &QAction::triggered, this, &WallWindow::editFavourites);
    connect(m.stopAllItem, &QAction::triggered, this, &WallWindow::stopAll);
    connect(m.stopAllButton, &QAction::triggered, this, &WallWindow::stopAll);
    // The Options and "?" menus: each command object connects its own items.
    new SwitchItems(m_switches, m.autostopItem, m.stayOnTopItem, this);
    new LanguageMenu(m_languages, m.languagesMenu);
    connect(m.buttonFontItem, &QAction::triggered, this, &WallWindow::chooseButtonFont);
    m_colours = new StateColourChoice(m_wall, m_settings, languageLines(), dialogs(), this);
    connect(m.buttonColoursItem, &QAction::triggered, this, &WallWindow::chooseButtonColours);
    m_soundOutputControls = new SoundOutputControls(m_soundOutput, dialogs(), m.soundIndicator, this);
    connect(m.audioOutputItem, &QAction::triggered, m_soundOutputControls, &SoundOutputControls::chooseOutput);
    m_soundOutputControls->setEvenLoudness(&m_evenLoudness);
    new EvenLoudnessItem(m_evenLoudness, m.evenLoudnessItem, this);
    m_soundOutputControls->setPreListenOutput(&m_preListenOutput);
    m_preListenItems = new PreListenItems(m_preListen, m_preListenOutput, languageLines(),
                                          {m.everyPressPreListensItem, m.everyPressPreListensButton,
                                           m.stopPreListenItem, m.stopPreListenButton, m.preListenIndicator},
                                          this);
    m_liveItems = new LiveItems(m_liveSettings, m_live, languageLines(), dialogs(),
                                {m.fadeOnStopItem, m.midiLearnItem, m.midiLearnLabel, m.liveControlItem}, this);
    m_talkOverItems = new TalkOverItems(m_talkOver, m_live, m.talkOverButton, m.talkOverItem, this);
    m_asRunLogItems = new AsRunLogItems(m_asRunLog, languageLines(), m.asRunLogItem, m.asRunLogIndicator, this);
    m_help = new HelpCommands(m_manual, m_languages, dialogs(), this);
    connect(m.manualItem, &QAction::triggered, m_help, &HelpCommands::showManual);
    connect(m.aboutItem, &QAction::triggered, m_help, &HelpCommands::showAbout);
}

void WallWindow::createDialogs()
{
    // The first dialog made stands for all of them: once it is set, a further call returns before
    // it can build a second set or connect the log window again.
    if (m_addFavouriteDialog)
        return;
    m_addFavouriteDialog = new AddFavouriteDialog(this);
    m_aboutBox = new AboutBox(this);
    m_renameDialog = new RenameDialog(this);
    m_favouritesEditor = new FavouritesEditor(this);
    m_colourChooser = new ButtonColourChooser(this);
    m_audioOutputDialog = new AudioOutputDialog(this);
    m_liveControlDialog = new LiveControlDialog(this);
    m_asRunLogWindow = new AsRunLogWindow(m_asRunLog, languageLines(), dialogs(), this);
    // From here to setWindow, each command object made in buildWindow or connectMenus gets the
    // dialog it opens. A new dialog needs its hand-over here too.
    m_contextMenu->setRenameDialog(m_renameDialog);
    m_favouritesControls->setDialogs(m_addFavouriteDialog, m_favouritesEditor);
    m_help->setAboutBox(m_aboutBox);
    m_colours->setChooser(m_colourChooser);
    m_soundOutputControls->setDialog(m_audioOutputDialog);
    m_liveItems->setDialog(m_liveControlDialog);
    m_asRunLogItems->setWindow(m_asRunLogWindow);
    // Connected here and not with the other languageApplied receivers, because the log window does
    // not exist when connectSubsystems runs.
    connect(&m_languages, &Languages::languageApplied, m_asRunLogWindow, &AsRunLogWindow::showLanguage);
    m_liveControlDialog->setWebRemote(&m_webRemoteSettings, &m_webRemote);
}

// Expects a fully built window. The order is language, font and favourites, empty slots, log,
// cart, and the remotes last.
bool WallWindow::runStartup(const QStringList& arguments)
{
    // On false nothing below has run: the log is not open, no cart is loaded and no remote
    // listens.
    if (!m_languages.start())
        return false;
    // Each later step reports its own failure and ends only itself: a
    // damaged font setting or favourites file must not take the cart or
    // remote control down with it.
    runGuarded([this] { m_buttonFont.readAtStart(); });
    runGuarded([this] { m_favourites.loadAtStart(); });
    // Done before the cart is loaded, since emptying the slots afterwards would wipe what it had
    // put there.
    m_wall.emptyAllSlots();
    // Before the cart: a play fired as soon as it is loaded is logged too.
    // A damaged retention setting is said, and the standard one kept.
    int retentionDays = AsRunWriter::kDefaultRetentionDays;
    // The assignment happens only after the read has returned, so a read that throws leaves
    // retentionDays at the default set above.
    runGuarded([&] { retentionDays = AsRunLog::readRetentionDays(m_settings); });
    m_asRunLog.keepMeasurementsOf(m_engine);
    m_asRunLog.start(m_asRunLogPath, retentionDays);
    // value(0) gives an empty string when there are no arguments, where at(0) would be out of
    // range; the call is made either way.
    runGuarded([&] { m_document.loadCommandLineCart(arguments.value(0)); });
    // Controllers are listened to once the wall is there to play.
    runGuarded([this] { m_live.start(); });
    runGuarded([this] { m_webRemote.start(); });
    m_liveItems->offerMidiLearn();
    return true;
}

// Quit comes through here as well, since it calls close().
void WallWindow::closeEvent(QCloseEvent* event)
{
    // Unsaved changes are not lost without a question.
    if (!m_document.confirmDiscard()) {
        // An ignored event makes Qt keep the window open, and as closeDown has not run yet,
        // everything plays on as before.
        event->ignore();
        return;
    }
    closeDown();
    event->accept();
}

// Also runs when start-up ended early and the window is closed, so each call here must cope with a
// subsystem that was never started.
void WallWindow::closeDown()
{
    m_preListen.stop();
    // Stopped before the wall, so that no press from the web remote can start a slot again after
    // stopAll.
    m_webRemote.stop();
    m_wall.stopAll();
    // After the wall's last ends, which it writes before it closes.
    m_asRunLog.stop();
    m_favourites.release();
    m_languages.release();
}

void WallWindow::setVisible(bool visible)
{
    // Told before the base class acts, while the window is still in its old state; after the call
    // below it would already be on screen.
    m_placer->aboutToBecomeVisible(visible);
    QMainWindow::setVisible(visible);
}

void WallWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // fitToSize uses m_grid unchecked. The resize in buildWindow does no harm, because Qt holds
    // back the resize event of a hidden widget until it is shown.
    fitToSize();
}

// Corrects the size first and lays out only once it is right. size() leaves out the frame, so the
// difference between the outer sizes is added to it: with a client of 984 by 661 in a frame of
// 1000 by 700 and a corrected outer size of 1000 by 720, the client becomes 984 by 681.
// correctedOuterSize must return its own results unchanged, or each resize would ask for another.
void WallWindow::fitToSize()
{
    const QSize outer = outerSize(*this);
    const QSize corrected = correctedOuterSize(outer);
    if (corrected != outer) {
        // The new size comes back as another resize, which lays the grid out.
        resize(size() + (corrected - outer));
        return;
    }
    // The strip is in no layout, so its width has to be set again at every resize.
    if (m_menus.toolStrip)
        m_menus.toolStrip->setGeometry(0, 0, m_client->width(), 33);
    // Takes the outer size, frame included, and not that of m_client, together with the size of
    // the base font.
    m_grid->layOut(outer, m_buttonFont.base().size);
}

// Qt keeps override cursors on a stack, so each true needs its own false: after two true and one
// false the wait cursor still stands.
void WallWindow::showBusy(bool busy)
{
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

// The button and the menu item change together. Save as is left alone and stays available for an
// unchanged cart.
void WallWindow::showModified(bool modified)
{
    // Save is offered only when there is something to save.
    m_menus.saveButton->setEnabled(modified);
    m_menus.saveItem->setEnabled(modified);
}

// Slot 1 lends its font and text colour to the chooser as a sample for all slots. Its button is
// used unchecked, so the grid must exist.
void WallWindow::chooseButtonColours()
{
    const SlotButton* first = slotButton(1);
    m_colours->choose(first->font(), first->palette().color(QPalette::ButtonText));
}

}  // namespace tafelton

#include "gui/mainwindow/mainmenus.h"

#include "gui/widgets/icons.h"
#include "gui/widgets/menuitem.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace tafelton {

namespace {

void buildMenuBar(QMainWindow& window, MainMenus& m)
{
    auto menu = [&window](const char* name, const QString& text) {
        QMenu* created = window.menuBar()->addMenu(text);
        created->setObjectName(QString::fromLatin1(name));
        return created;
    };

    m.fileMenu = menu("FileMenu", QStringLiteral("Datei"));
    m.newCartItem =
        addMenuItem(m.fileMenu, "NewCartItem", QStringLiteral("Neue Belegung"), 0, QKeySequence(Qt::CTRL | Qt::Key_N));
    m.openItem = addMenuItem(m.fileMenu, "OpenItem", QStringLiteral("Öffnen"), 1, QKeySequence(Qt::CTRL | Qt::Key_O));
    m.fileMenu->addSeparator();
    m.saveItem =
        addMenuItem(m.fileMenu, "SaveItem", QStringLiteral("Speichern"), 2, QKeySequence(Qt::CTRL | Qt::Key_S));
    m.saveAsItem = addMenuItem(m.fileMenu, "SaveAsItem", QStringLiteral("Speichern unter..."), 5);
    m.fileMenu->addSeparator();
    m.quitItem = addMenuItem(m.fileMenu, "QuitItem", QStringLiteral("Ende"), -1, QKeySequence(Qt::CTRL | Qt::Key_Q));

    m.favouritesMenu = menu("FavouritesMenu", QStringLiteral("Favoriten"));
    m.addFavouriteItem = addMenuItem(m.favouritesMenu, "AddFavouriteItem", QStringLiteral("Belegung hinzufügen"), 4,
                                     QKeySequence(Qt::CTRL | Qt::Key_B));
    m.editFavouritesItem = addMenuItem(m.favouritesMenu, "EditFavouritesItem", QStringLiteral("Verwalten"), -1,
                                       QKeySequence(Qt::CTRL | Qt::Key_E));
    m.favouritesMenu->addSeparator();

    m.optionsMenu = menu("OptionsMenu", QStringLiteral("Optionen"));
    m.autostopItem = addMenuItem(m.optionsMenu, "AutostopItem", QStringLiteral("Autostop"));
    m.autostopItem->setCheckable(true);
    m.stayOnTopItem = addMenuItem(m.optionsMenu, "StayOnTopItem", QStringLiteral("Immer im Vordergrund"));
    m.stayOnTopItem->setCheckable(true);
    m.languagesMenu = m.optionsMenu->addMenu(QStringLiteral("Sprache"));
    m.languagesMenu->setObjectName(QStringLiteral("LanguagesMenu"));
    m.buttonFontItem = addMenuItem(m.optionsMenu, "ButtonFontItem", QStringLiteral("Button-Zeichensatz"));
    m.buttonColoursItem = addMenuItem(m.optionsMenu, "ButtonColoursItem", QStringLiteral("Button-Farbe"));
    m.optionsMenu->addSeparator();
    m.audioOutputItem = addMenuItem(m.optionsMenu, "AudioOutputItem", QStringLiteral("Audioausgabe..."));
    m.evenLoudnessItem = addMenuItem(m.optionsMenu, "EvenLoudnessItem", QStringLiteral("Even loudness"));
    m.evenLoudnessItem->setCheckable(true);
    // Playing live. Escape types no character, so it never clashes with a key map.
    m.optionsMenu->addSeparator();
    m.stopAllItem = addMenuItem(m.optionsMenu, "StopAllItem", QStringLiteral("Stop all"), kPictureStopAll,
                                QKeySequence(Qt::Key_Escape));
    m.fadeOnStopItem = addMenuItem(m.optionsMenu, "FadeOnStopItem", QStringLiteral("Fade out on stop"));
    m.fadeOnStopItem->setCheckable(true);
    // Held with the space bar, which no key map holds: see TalkOverKey.
    m.talkOverItem = addMenuItem(m.optionsMenu, "TalkOverItem", QStringLiteral("Talk-over"), kPictureTalkOver);
    m.talkOverItem->setCheckable(true);
    m.midiLearnItem = addMenuItem(m.optionsMenu, "MidiLearnItem", QStringLiteral("MIDI learn"));
    m.midiLearnItem->setCheckable(true);
    m.liveControlItem = addMenuItem(m.optionsMenu, "LiveControlItem", QStringLiteral("Live control..."));
    m.optionsMenu->addSeparator();
    // Off until a pre-listen output is chosen; the tips say so.
    m.optionsMenu->setToolTipsVisible(true);
    m.everyPressPreListensItem = addMenuItem(m.optionsMenu, "EveryPressPreListensItem",
                                             QStringLiteral("Every press is a pre-listen"), kPicturePreListen);
    m.everyPressPreListensItem->setCheckable(true);
    m.stopPreListenItem =
        addMenuItem(m.optionsMenu, "StopPreListenItem", QStringLiteral("Stop pre-listen"), kPictureStopPreListen);
    m.asRunLogItem = addMenuItem(m.optionsMenu, "AsRunLogItem", QStringLiteral("As-run log..."));

    m.helpMenu = menu("HelpMenu", QStringLiteral("?"));
    m.manualItem = addMenuItem(m.helpMenu, "ManualItem", QStringLiteral("Hilfe"), -1, QKeySequence(Qt::Key_F1));
    m.aboutItem = addMenuItem(m.helpMenu, "AboutItem", QStringLiteral("Über"));
}

void buildToolStrip(const QMainWindow& window, QWidget* client, MainMenus& m)
{
    // Across the top of the client area, above the grid; the window keeps it
    // as wide as itself.
    m.toolStrip = new QWidget(client);
    m.toolStrip->setObjectName(QStringLiteral("ToolStrip"));
    m.toolStrip->setGeometry(0, 0, window.width(), 33);
    auto* layout = new QHBoxLayout(m.toolStrip);
    layout->setContentsMargins(2, 0, 2, 0);
    QToolBar* bar = m.toolBar = new QToolBar(m.toolStrip);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    bar->setFloatable(false);
    layout->addWidget(bar);
    layout->addStretch();

    auto button = [bar](const char* name, int picture) {
        QAction* action = bar->addAction(pictureIcon(picture), QString());
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    auto gap = [bar] {
        auto* spacer = new QWidget(bar);
        spacer->setFixedWidth(8);
        bar->addWidget(spacer);
    };
    m.newCartButton = button("NewCartButton", 0);
    gap();
    m.openButton = button("OpenButton", 1);
    m.saveButton = button("SaveButton", 2);
    gap();
    m.favouritesList = new QComboBox(bar);
    m.favouritesList->setObjectName(QStringLiteral("FavouritesList"));
    m.favouritesList->setEditable(false);
    m.favouritesList->setFixedSize(180, 21);
    m.favouritesList->setMaxVisibleItems(20);
    bar->addWidget(m.favouritesList);
    m.addFavouriteButton = button("AddFavouriteButton", 4);
    m.deleteFavouriteButton = button("DeleteFavouriteButton", 3);
    gap();
    m.stopAllButton = button("StopAllButton", kPictureStopAll);
    m.talkOverButton = button("TalkOverButton", kPictureTalkOver);
    m.talkOverButton->setCheckable(true);
    // On air the wall is lowered: that must show at a glance, not only as
    // a pressed-in button.
    if (QWidget* talkOverWidget = bar->widgetForAction(m.talkOverButton))
        talkOverWidget->setStyleSheet(
            QStringLiteral("QToolButton:checked { background: #ffb000; border: 1px solid #805800; }"));
    gap();
    m.everyPressPreListensButton = button("EveryPressPreListensButton", kPicturePreListen);
    m.everyPressPreListensButton->setCheckable(true);
    m.stopPreListenButton = button("StopPreListenButton", kPictureStopPreListen);

    m.midiLearnLabel = new QLabel(m.toolStrip);
    m.midiLearnLabel->setObjectName(QStringLiteral("MidiLearnLabel"));
    m.midiLearnLabel->setTextFormat(Qt::PlainText);
    m.midiLearnLabel->setStyleSheet(QStringLiteral("QLabel { background: #fff3b0; color: black; padding: 0px 6px; }"));
    m.midiLearnLabel->hide();
    // Takes what room the tool bar leaves, in two lines where it must, and
    // never squeezes it: the favourites list and Stop all stay in reach.
    m.midiLearnLabel->setWordWrap(true);
    m.midiLearnLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m.midiLearnLabel, 1);

    // Where the eye goes on air, clear of the grid: a warning in the wall's
    // own strip rather than a status line that would take rows away.
    m.soundIndicator = new QLabel(m.toolStrip);
    m.soundIndicator->setObjectName(QStringLiteral("SoundIndicator"));
    m.soundIndicator->setTextFormat(Qt::PlainText);
    m.soundIndicator->setStyleSheet(
        QStringLiteral("QLabel { background: #c00000; color: white; font-weight: bold; padding: 0px 8px; }"));
    // A band across the rest of the strip; in a narrow window its text
    // takes two lines rather than pushing tool buttons out of sight.
    m.soundIndicator->setWordWrap(true);
    m.soundIndicator->setAlignment(Qt::AlignCenter);
    m.soundIndicator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m.soundIndicator->hide();
    // The pre-listen output's own band: its loss is not the main output's,
    // so it never borrows the red of "no sound output".
    m.preListenIndicator = new QLabel(m.toolStrip);
    m.preListenIndicator->setObjectName(QStringLiteral("PreListenIndicator"));
    m.preListenIndicator->setTextFormat(Qt::PlainText);
    m.preListenIndicator->setStyleSheet(
        QStringLiteral("QLabel { background: #7a1fd0; color: white; font-weight: bold; padding: 0px 8px; }"));
    m.preListenIndicator->setWordWrap(true);
    m.preListenIndicator->setAlignment(Qt::AlignCenter);
    m.preListenIndicator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m.preListenIndicator->hide();
    // Beside it, as plain: a log that is off is a fault of the station's
    // records, not of what goes on air.
    m.asRunLogIndicator = new QLabel(m.toolStrip);
    m.asRunLogIndicator->setObjectName(QStringLiteral("AsRunLogIndicator"));
    m.asRunLogIndicator->setTextFormat(Qt::PlainText);
    m.asRunLogIndicator->setStyleSheet(
        QStringLiteral("QLabel { background: #e07000; color: white; font-weight: bold; padding: 0px 8px; }"));
    m.asRunLogIndicator->setAlignment(Qt::AlignCenter);
    m.asRunLogIndicator->hide();
    layout->addWidget(m.asRunLogIndicator);
    bar->setMinimumWidth(bar->sizeHint().width());
    layout->addWidget(m.preListenIndicator, 1);
    layout->addWidget(m.soundIndicator, 1);
}

}  // namespace

MainMenus buildMainMenus(QMainWindow& window, QWidget* client)
{
    MainMenus menus;
    // Both builders fill the same struct but set different members, so neither depends on what the
    // other has stored.
    buildMenuBar(window, menus);
    buildToolStrip(window, client, menus);
    return menus;
}

}  // namespace tafelton

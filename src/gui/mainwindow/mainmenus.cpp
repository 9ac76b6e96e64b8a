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

    m.MenuDatei = menu("MenuDatei", QStringLiteral("Datei"));
    m.NewCartItem = addMenuItem(m.MenuDatei, "NewCartItem", QStringLiteral("Neue Belegung"), 0, QKeySequence(Qt::CTRL | Qt::Key_N));
    m.MenuOpen = addMenuItem(m.MenuDatei, "MenuOpen", QStringLiteral("Öffnen"), 1, QKeySequence(Qt::CTRL | Qt::Key_O));
    m.MenuDatei->addSeparator();
    m.MenuSave = addMenuItem(m.MenuDatei, "MenuSave", QStringLiteral("Speichern"), 2, QKeySequence(Qt::CTRL | Qt::Key_S));
    m.MenuSaveAs = addMenuItem(m.MenuDatei, "MenuSaveAs", QStringLiteral("Speichern unter..."), 5);
    m.MenuDatei->addSeparator();
    m.MenuQuit = addMenuItem(m.MenuDatei, "MenuQuit", QStringLiteral("Ende"), -1, QKeySequence(Qt::CTRL | Qt::Key_Q));

    m.FavouritesMenu = menu("FavouritesMenu", QStringLiteral("Favoriten"));
    m.AddFavouriteItem = addMenuItem(m.FavouritesMenu, "AddFavouriteItem", QStringLiteral("Belegung hinzufügen"), 4, QKeySequence(Qt::CTRL | Qt::Key_B));
    m.EditFavouritesItem = addMenuItem(m.FavouritesMenu, "EditFavouritesItem", QStringLiteral("Verwalten"), -1, QKeySequence(Qt::CTRL | Qt::Key_E));
    m.FavouritesMenu->addSeparator();

    m.MenuOptionen = menu("MenuOptionen", QStringLiteral("Optionen"));
    m.MenuAutostop = addMenuItem(m.MenuOptionen, "MenuAutostop", QStringLiteral("Autostop"));
    m.MenuAutostop->setCheckable(true);
    m.StayOnTopItem = addMenuItem(m.MenuOptionen, "StayOnTopItem", QStringLiteral("Immer im Vordergrund"));
    m.StayOnTopItem->setCheckable(true);
    m.Sprache1 = m.MenuOptionen->addMenu(QStringLiteral("Sprache"));
    m.Sprache1->setObjectName(QStringLiteral("Sprache1"));
    m.ButtonZeichensatz1 = addMenuItem(m.MenuOptionen, "ButtonZeichensatz1", QStringLiteral("Button-Zeichensatz"));
    m.ButtonFarbe1 = addMenuItem(m.MenuOptionen, "ButtonFarbe1", QStringLiteral("Button-Farbe"));
    m.MenuOptionen->addSeparator();
    m.MenuAudioOutput = addMenuItem(m.MenuOptionen, "MenuAudioOutput", QStringLiteral("Audioausgabe..."));
    // Playing live. Escape types no character, so it never clashes with a key map.
    m.MenuOptionen->addSeparator();
    m.MenuStopAll = addMenuItem(m.MenuOptionen, "MenuStopAll", QStringLiteral("Stop all"), kPictureStopAll,
                                QKeySequence(Qt::Key_Escape));
    m.MenuFadeOnStop = addMenuItem(m.MenuOptionen, "MenuFadeOnStop", QStringLiteral("Fade out on stop"));
    m.MenuFadeOnStop->setCheckable(true);
    m.MenuMidiLearn = addMenuItem(m.MenuOptionen, "MenuMidiLearn", QStringLiteral("MIDI learn"));
    m.MenuMidiLearn->setCheckable(true);
    m.MenuLiveControl = addMenuItem(m.MenuOptionen, "MenuLiveControl", QStringLiteral("Live control..."));

    m.MenuQuestMark = menu("MenuQuestMark", QStringLiteral("?"));
    m.MenuHilfe = addMenuItem(m.MenuQuestMark, "MenuHilfe", QStringLiteral("Hilfe"), -1, QKeySequence(Qt::Key_F1));
    m.MenuAbout = addMenuItem(m.MenuQuestMark, "MenuAbout", QStringLiteral("Über"));
}

void buildToolStrip(const QMainWindow& window, QWidget* client, MainMenus& m)
{
    // Across the top of the client area, above the grid; the window keeps it
    // as wide as itself.
    m.CoolBar1 = new QWidget(client);
    m.CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    m.CoolBar1->setGeometry(0, 0, window.width(), 33);
    auto* layout = new QHBoxLayout(m.CoolBar1);
    layout->setContentsMargins(2, 0, 2, 0);
    QToolBar* bar = m.ToolBar1 = new QToolBar(m.CoolBar1);
    bar->setObjectName(QStringLiteral("ToolBar1"));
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
    m.ToolButton1 = button("NewCartButton", 0);
    gap();
    m.OpenButton = button("OpenButton", 1);
    m.SaveButton = button("SaveButton", 2);
    gap();
    m.FavouritesList = new QComboBox(bar);
    m.FavouritesList->setObjectName(QStringLiteral("FavouritesList"));
    m.FavouritesList->setEditable(false);
    m.FavouritesList->setFixedSize(180, 21);
    m.FavouritesList->setMaxVisibleItems(20);
    bar->addWidget(m.FavouritesList);
    m.ToolButton7 = button("AddFavouriteButton", 4);
    m.ToolButton8 = button("DeleteFavouriteButton", 3);
    gap();
    m.StopAllButton = button("StopAllButton", kPictureStopAll);

    m.MidiLearnLabel = new QLabel(m.CoolBar1);
    m.MidiLearnLabel->setObjectName(QStringLiteral("MidiLearnLabel"));
    m.MidiLearnLabel->setTextFormat(Qt::PlainText);
    m.MidiLearnLabel->setStyleSheet(QStringLiteral("QLabel { background: #fff3b0; color: black; padding: 0px 6px; }"));
    m.MidiLearnLabel->hide();
    // Takes what room the tool bar leaves, in two lines where it must, and
    // never squeezes it: the favourites list and Stop all stay in reach.
    m.MidiLearnLabel->setWordWrap(true);
    m.MidiLearnLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m.MidiLearnLabel, 1);

    // Where the eye goes on air, clear of the grid: a warning in the wall's
    // own strip rather than a status line that would take rows away.
    m.SoundIndicator = new QLabel(m.CoolBar1);
    m.SoundIndicator->setObjectName(QStringLiteral("SoundIndicator"));
    m.SoundIndicator->setTextFormat(Qt::PlainText);
    m.SoundIndicator->setStyleSheet(
        QStringLiteral("QLabel { background: #c00000; color: white; font-weight: bold; padding: 0px 8px; }"));
    // A band across the rest of the strip; in a narrow window its text
    // takes two lines rather than pushing tool buttons out of sight.
    m.SoundIndicator->setWordWrap(true);
    m.SoundIndicator->setAlignment(Qt::AlignCenter);
    m.SoundIndicator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m.SoundIndicator->hide();
    bar->setMinimumWidth(bar->sizeHint().width());
    layout->addWidget(m.SoundIndicator, 1);
}

}  // namespace

MainMenus buildMainMenus(QMainWindow& window, QWidget* client)
{
    MainMenus menus;
    buildMenuBar(window, menus);
    buildToolStrip(window, client, menus);
    return menus;
}

}  // namespace tafelton

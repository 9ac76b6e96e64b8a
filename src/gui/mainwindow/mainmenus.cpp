/*
 * Creates the menu bar and then the tool strip, noting each widget and action in one MainMenus,
 * which is returned by value. The struct only points: the objects belong to their Qt parents,
 * under the window's menu bar and under client, and the pointers are good only as long as those
 * live. A command found in both places, such as saving or stopping all, has two separate actions,
 * so connecting, enabling or renaming one does nothing to the other.
 */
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
    // Menus appear in the bar in the order of these calls. The object name is set apart from the
    // caption, so it stays the same when the caption is translated.
    auto menu = [&window](const char* name, const QString& text) {
        QMenu* created = window.menuBar()->addMenu(text);
        created->setObjectName(QString::fromLatin1(name));
        return created;
    };

    m.FileMenu = menu("FileMenu", QStringLiteral("Datei"));
    // The picture numbers are those of the strip's buttons: 0 for new, 1 for open, 2 for save and
    // 4 for adding a favourite. A changed picture must be changed in both places.
    m.NewCartItem =
        addMenuItem(m.FileMenu, "NewCartItem", QStringLiteral("Neue Belegung"), 0, QKeySequence(Qt::CTRL | Qt::Key_N));
    m.OpenItem = addMenuItem(m.FileMenu, "OpenItem", QStringLiteral("Öffnen"), 1, QKeySequence(Qt::CTRL | Qt::Key_O));
    m.FileMenu->addSeparator();
    m.SaveItem =
        addMenuItem(m.FileMenu, "SaveItem", QStringLiteral("Speichern"), 2, QKeySequence(Qt::CTRL | Qt::Key_S));
    m.SaveAsItem = addMenuItem(m.FileMenu, "SaveAsItem", QStringLiteral("Speichern unter..."), 5);
    m.FileMenu->addSeparator();
    m.QuitItem = addMenuItem(m.FileMenu, "QuitItem", QStringLiteral("Ende"), -1, QKeySequence(Qt::CTRL | Qt::Key_Q));

    m.FavouritesMenu = menu("FavouritesMenu", QStringLiteral("Favoriten"));
    m.AddFavouriteItem = addMenuItem(m.FavouritesMenu, "AddFavouriteItem", QStringLiteral("Belegung hinzufügen"), 4,
                                     QKeySequence(Qt::CTRL | Qt::Key_B));
    m.EditFavouritesItem = addMenuItem(m.FavouritesMenu, "EditFavouritesItem", QStringLiteral("Verwalten"), -1,
                                       QKeySequence(Qt::CTRL | Qt::Key_E));
    m.FavouritesMenu->addSeparator();

    m.OptionsMenu = menu("OptionsMenu", QStringLiteral("Optionen"));
    m.AutostopItem = addMenuItem(m.OptionsMenu, "AutostopItem", QStringLiteral("Autostop"));
    // Qt flips the tick of a checkable item itself before triggered is sent, so a handler finds
    // the new state and must not flip it again.
    m.AutostopItem->setCheckable(true);
    m.StayOnTopItem = addMenuItem(m.OptionsMenu, "StayOnTopItem", QStringLiteral("Immer im Vordergrund"));
    m.StayOnTopItem->setCheckable(true);
    // A submenu is not made by addMenuItem(), so its object name is set by hand. It is left empty
    // here.
    m.LanguagesMenu = m.OptionsMenu->addMenu(QStringLiteral("Sprache"));
    m.LanguagesMenu->setObjectName(QStringLiteral("LanguagesMenu"));
    m.ButtonFontItem = addMenuItem(m.OptionsMenu, "ButtonFontItem", QStringLiteral("Button-Zeichensatz"));
    m.ButtonColoursItem = addMenuItem(m.OptionsMenu, "ButtonColoursItem", QStringLiteral("Button-Farbe"));
    m.OptionsMenu->addSeparator();
    m.AudioOutputItem = addMenuItem(m.OptionsMenu, "AudioOutputItem", QStringLiteral("Audioausgabe..."));
    // Playing live. Escape types no character, so it never clashes with a key map.
    m.OptionsMenu->addSeparator();
    m.StopAllItem = addMenuItem(m.OptionsMenu, "StopAllItem", QStringLiteral("Stop all"), kPictureStopAll,
                                QKeySequence(Qt::Key_Escape));
    m.FadeOnStopItem = addMenuItem(m.OptionsMenu, "FadeOnStopItem", QStringLiteral("Fade out on stop"));
    m.FadeOnStopItem->setCheckable(true);
    m.MidiLearnItem = addMenuItem(m.OptionsMenu, "MidiLearnItem", QStringLiteral("MIDI learn"));
    m.MidiLearnItem->setCheckable(true);
    m.LiveControlItem = addMenuItem(m.OptionsMenu, "LiveControlItem", QStringLiteral("Live control..."));

    m.HelpMenu = menu("HelpMenu", QStringLiteral("?"));
    m.ManualItem = addMenuItem(m.HelpMenu, "ManualItem", QStringLiteral("Hilfe"), -1, QKeySequence(Qt::Key_F1));
    m.AboutItem = addMenuItem(m.HelpMenu, "AboutItem", QStringLiteral("Über"));
}

// The window is only asked for its present width; the strip and everything on it are children of
// client.
void buildToolStrip(const QMainWindow& window, QWidget* client, MainMenus& m)
{
    // Across the top of the client area, above the grid; the window keeps it
    // as wide as itself.
    m.ToolStrip = new QWidget(client);
    m.ToolStrip->setObjectName(QStringLiteral("ToolStrip"));
    m.ToolStrip->setGeometry(0, 0, window.width(), 33);
    auto* layout = new QHBoxLayout(m.ToolStrip);
    layout->setContentsMargins(2, 0, 2, 0);
    QToolBar* bar = m.ToolBar = new QToolBar(m.ToolStrip);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    bar->setFloatable(false);
    layout->addWidget(bar);
    // This stretch has factor 0 and the two labels added later have factor 1. With both labels
    // hidden it takes the spare room and holds the tool bar at the left; once a label shows, the
    // room goes to that label instead.
    layout->addStretch();

    // These actions carry no shortcut. The keys belong to the menu items alone, because Qt treats
    // a key held by two enabled actions in one window as ambiguous and triggers neither.
    auto button = [bar](const char* name, int picture) {
        QAction* action = bar->addAction(pictureIcon(picture), QString());
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    // A tool bar has no plain spacing between chosen items, and a separator may be drawn as a
    // line, so an empty widget of 8 pixels makes the gap.
    auto gap = [bar] {
        auto* spacer = new QWidget(bar);
        spacer->setFixedWidth(8);
        bar->addWidget(spacer);
    };
    m.NewCartButton = button("NewCartButton", 0);
    gap();
    m.OpenButton = button("OpenButton", 1);
    m.SaveButton = button("SaveButton", 2);
    gap();
    m.FavouritesList = new QComboBox(bar);
    m.FavouritesList->setObjectName(QStringLiteral("FavouritesList"));
    m.FavouritesList->setEditable(false);
    // The size is fixed so that a long favourite name cannot widen the tool bar, whose minimum
    // width is measured below.
    m.FavouritesList->setFixedSize(180, 21);
    m.FavouritesList->setMaxVisibleItems(20);
    bar->addWidget(m.FavouritesList);
    m.AddFavouriteButton = button("AddFavouriteButton", 4);
    m.DeleteFavouriteButton = button("DeleteFavouriteButton", 3);
    gap();
    m.StopAllButton = button("StopAllButton", kPictureStopAll);

    m.MidiLearnLabel = new QLabel(m.ToolStrip);
    m.MidiLearnLabel->setObjectName(QStringLiteral("MidiLearnLabel"));
    m.MidiLearnLabel->setTextFormat(Qt::PlainText);
    m.MidiLearnLabel->setStyleSheet(QStringLiteral("QLabel { background: #fff3b0; color: black; padding: 0px 6px; }"));
    // Hidden explicitly, so it does not appear along with the strip when that is shown.
    m.MidiLearnLabel->hide();
    // Takes what room the tool bar leaves, in two lines where it must, and
    // never squeezes it: the favourites list and Stop all stay in reach.
    m.MidiLearnLabel->setWordWrap(true);
    // With the Ignored policy the layout disregards the label's own width, so a long prompt claims
    // no room and wraps within what is left.
    m.MidiLearnLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m.MidiLearnLabel, 1);

    // Where the eye goes on air, clear of the grid: a warning in the wall's
    // own strip rather than a status line that would take rows away.
    m.SoundIndicator = new QLabel(m.ToolStrip);
    m.SoundIndicator->setObjectName(QStringLiteral("SoundIndicator"));
    m.SoundIndicator->setTextFormat(Qt::PlainText);
    m.SoundIndicator->setStyleSheet(
        QStringLiteral("QLabel { background: #c00000; color: white; font-weight: bold; padding: 0px 8px; }"));
    // A band across the rest of the strip; in a narrow window its text
    // takes two lines rather than pushing tool buttons out of sight.
    m.SoundIndicator->setWordWrap(true);
    m.SoundIndicator->setAlignment(Qt::AlignCenter);
    // Unlike the MIDI learn label, this one has its own width taken into account. If both are
    // visible, their equal stretch factors share out the spare room.
    m.SoundIndicator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m.SoundIndicator->hide();
    // Must follow the last item added to the bar, because the size hint covers only what is there
    // by now. The minimum keeps the layout from narrowing the bar until buttons vanish into its
    // overflow menu; a new button belongs above this line.
    bar->setMinimumWidth(bar->sizeHint().width());
    layout->addWidget(m.SoundIndicator, 1);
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

/*
 * Runs the main window: it builds the menus and the slot grid, connects them to the wall,
 * document, switches and languages, and handles resizing and closing. Clicks and keys go out to
 * those objects, and their change signals come back to the show functions, which update the
 * widgets. The constructor runs FormCreate(), whose steps depend on one another; FormShow() then
 * starts the languages and loads the cart. Each resize goes through FormResize(), which first
 * corrects the window's size and then places the buttons.
 */
#include "mainwindow/mainform.h"

#include "app/application.h"
#include "app/dialogservice.h"
#include "favourites/favoritenedit.h"
#include "favourites/newcartform.h"
#include "i18n/menutext.h"
#include "mainwindow/gridlayout.h"
#include "mainwindow/renameform.h"
#include "mainwindow/slotbutton.h"
#include "mainwindow/slotcontextmenu.h"
#include "settings/aboutbox.h"
#include "settings/buttoncolorchooser.h"
#include "settings/storedsettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QTimer>

namespace tafelton {

TMainForm::TMainForm(AudioOutputKind output, const QString& configRoot, QWidget* parent)
    : QMainWindow(parent), m_wall(output), m_settings(configRoot), m_switches(m_settings),
      m_languages(m_settings, dialogs(), this, this), m_openDialog(dialogs(), this, m_languages.lines()),
      m_document(m_wall, m_languages.lines(), m_openDialog, dialogs(), this),
      m_presses(m_wall, m_document, m_openDialog, m_languages.lines(), m_switches)
{
    // The language table finds this window by this name; with another one its TMainForm rows would
    // not resolve.
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Tafelton"));
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    m_menus = buildMainMenus(*this, m_client);
    connectMenus();
    // Must exist before createGrid(), which connects every button to it.
    m_contextMenu = new SlotContextMenu(m_wall, m_document, m_presses, dialogs(), this);
    createGrid();
    // Follows createGrid() because showSlot() uses the buttons, and precedes the settings and
    // colours below so that their change signals reach the widgets.
    connectSubsystems();
    showModified(false);

    // Settings errors (a value of the wrong type) are shown and the window
    // comes up with what was read before.
    runGuarded([this] {
        m_wall.setColors(readStateColors(m_settings));
        m_switches.readAtStart();
    });
    for (int n = 1; n <= kSlotCount; ++n)
        m_wall.setColor(n, m_wall.colors().empty);  // repaints through slotChanged

    TimerSlow = new QTimer(this);
    TimerSlow->setObjectName(QStringLiteral("TimerSlow"));
    TimerSlow->setInterval(1000);
    connect(TimerSlow, &QTimer::timeout, &m_wall, &CartWall::TimerSlowTimer);
    TimerSlow->start();
    resize(708, 578);
}

void TMainForm::connectSubsystems()
{
    connect(&m_wall, &CartWall::slotChanged, this, &TMainForm::showSlot);
    connect(&m_document, &CartDocument::modifiedChanged, this, &TMainForm::showModified);
    connect(&m_document, &CartDocument::captionChanged, this, &QWidget::setWindowTitle);
    // setChecked() does not emit triggered(), so showing the switch does not set it a second time.
    connect(&m_switches, &SettingsSwitches::autostopChanged, m_menus.MenuAutostop, &QAction::setChecked);
    // A change of Autostop, either way, ends every loop after its current pass.
    connect(&m_switches, &SettingsSwitches::autostopChanged, &m_wall, &CartWall::endLoopsAfterPass);
    connect(&m_switches, &SettingsSwitches::alwaysOnTopChanged, this, &TMainForm::showAlwaysOnTop);
    connect(&m_languages, &Languages::catalogueRead, this, &TMainForm::createLanguageItems);
    connect(&m_languages, &Languages::tickChanged, this, &TMainForm::tickLanguageItem);
    connect(&m_languages, &Languages::languageApplied, &m_document, &CartDocument::showCaption);
    if (auto* app = qobject_cast<TafeltonApplication*>(QCoreApplication::instance())) {
        // The signal names the window the key was meant for; keys for other windows, such as
        // dialogs, are left alone.
        connect(app, &TafeltonApplication::keyPreview, this, [this](QWidget* window, const QString& text) {
            if (window != this)
                return;
            // Converted to code points first, so a character stored as a surrogate pair arrives as
            // one key and not two.
            for (char32_t c : text.toUcs4())
                FormKeyPress(c);
        });
    }
}

void TMainForm::connectMenus()
{
    const MainMenus& m = m_menus;
    connect(m.ToolButton1, &QAction::triggered, this, &TMainForm::ToolButton1Click);
    connect(m.OpenButton, &QAction::triggered, this, &TMainForm::LblLoadClick);
    connect(m.SaveButton, &QAction::triggered, this, &TMainForm::SaveButtonClick);
    connect(m.MenuNeueBelegung, &QAction::triggered, this, &TMainForm::ToolButton1Click);
    connect(m.MenuOpen, &QAction::triggered, this, &TMainForm::LblLoadClick);
    connect(m.MenuSave, &QAction::triggered, this, &TMainForm::MenuSaveClick);
    connect(m.MenuSaveAs, &QAction::triggered, this, &TMainForm::LblSaveClick);
    connect(m.MenuQuit, &QAction::triggered, this, &TMainForm::MenuQuitClick);
    connect(m.MenuAutostop, &QAction::triggered, this, &TMainForm::LblAutostopClick);
    connect(m.MenuVordergrund, &QAction::triggered, this, &TMainForm::MenuVordergrundClick);
}

void TMainForm::createGrid()
{
    // As designed; the first layout pass puts every button in its place.
    for (int n = 1; n <= kSlotCount; ++n) {
        auto* button = new SlotButton(n, m_client);
        // Slots run down the columns, ten to each. Slot 23 gets column 2 and row 2, which puts it
        // at x = 8 + 464 = 472 and y = 40 + 80 = 120.
        const int column = (n - 1) / 10;
        const int row = (n - 1) % 10;
        button->setGeometry(8 + 232 * column, 40 + 40 * row, 225, 33);
        QFont font(n == 1 ? QStringLiteral("Arial") : QStringLiteral("VAG Round"));
        font.setPixelSize(16);
        button->setFont(font);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, toQColor(m_baseFont.color));
        button->setPalette(palette);
        connect(button, &SlotButton::slotClicked, this, &TMainForm::OnButton);
        connect(button, &SlotButton::slotContextMenuRequested, m_contextMenu, &SlotContextMenu::OnRightclick);
        // Slots count from 1 and the array from 0.
        SlotLabels[static_cast<std::size_t>(n - 1)] = button;
    }
}

void TMainForm::createDialogs()
{
    // The first dialog stands for all of them, so a repeated call creates nothing. The dialogs
    // have this window as parent, which deletes them with itself.
    if (newcartform)
        return;
    newcartform = new Tnewcartform(this);
    AboutBox = new TAboutBox(this);
    RenameForm = new TRenameForm(this);
    FavoritenEdit = new TFavoritenEdit(this);
    buttoncolorchooser = new Tbuttoncolorchooser(this);
    // The context menu is built in FormCreate(), before this form exists, and so gets it here.
    m_contextMenu->setRenameForm(RenameForm);
}

bool TMainForm::FormShow(const QStringList& arguments)
{
    // When the languages do not start, false is returned before the wall is reset or a cart is
    // loaded.
    if (!m_languages.start())
        return false;
    m_wall.ResetCart();
    // value(0) gives an empty string when there are no arguments, where at(0) would require one.
    m_document.loadCommandLineCart(arguments.value(0));
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Unsaved changes are not lost without a question.
    if (!m_document.confirmDiscard()) {
        // Ignoring the event keeps the window open, with the sound and the document untouched.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMainForm::FormClose()
{
    m_wall.stopAll();
    m_languages.release();
}

void TMainForm::createLanguageItems()
{
    const std::vector<TSprachenElement>& list = m_languages.LanguageList();
    for (std::size_t k = 0; k < list.size(); ++k) {
        QAction* item = m_menus.Sprache1->addAction(literalMenuText(list[k].MenuCaption));
        item->setCheckable(true);
        // k is captured by value, so each item keeps its own catalogue index after the loop has
        // moved on.
        connect(item, &QAction::triggered, &m_languages, [this, k] { m_languages.OnLangClick(static_cast<int>(k)); });
        // Appended in catalogue order, because tickLanguageItem() compares positions in this list
        // with the item number.
        m_languageItems.push_back(item);
    }
}

void TMainForm::tickLanguageItem(int item)
{
    // Every item is set, not just the new one, so the previous tick goes. A number outside the
    // list clears them all.
    for (std::size_t k = 0; k < m_languageItems.size(); ++k)
        m_languageItems[k]->setChecked(static_cast<int>(k) == item);
}

QSize TMainForm::outerSize() const
{
    // The frame's size; without a window manager frame and client coincide.
    const QSize frame = frameGeometry().size();
    return frame.isValid() && frame.width() >= width() ? frame : size();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize()
{
    const QSize outer = outerSize();
    const QSize corrected = correctedOuterSize(outer);
    // Sizes are corrected with the frame included, but resize() takes the size without it, so only
    // the difference is applied. With an outer width of 600, an inner width of 592 and a corrected
    // width of 640, the window is resized to 592 + 40 = 632.
    if (corrected != outer) {
        // The new size comes back as another resize, which lays the grid out.
        resize(size() + (corrected - outer));
        return;
    }
    if (m_menus.CoolBar1)
        m_menus.CoolBar1->setGeometry(0, 0, m_client->width(), 33);
    const GridLayout layout = computeGridLayout(outer, m_baseFont.size);
    for (int n = 1; n <= kSlotCount; ++n) {
        SlotButton* button = slotButton(n);
        button->setGeometry(layout.buttons[static_cast<std::size_t>(n - 1)]);
        QFont font = button->font();
        // Qt accepts only point sizes above 0; otherwise the button keeps the font size it has.
        if (layout.fontSize > 0)
            font.setPointSize(layout.fontSize);
        button->setFont(font);
    }
}

void TMainForm::showSlot(int slot)
{
    SlotButton* button = slotButton(slot);
    button->setCaption(m_wall.caption(slot));
    button->setFillColor(toQColor(m_wall.color(slot)));
}

void TMainForm::showModified(bool modified)
{
    // Save is offered only when there is something to save.
    m_menus.SaveButton->setEnabled(modified);
    m_menus.MenuSave->setEnabled(modified);
}

void TMainForm::LblAutostopClick()
{
    // Qt flips a checkable item before it emits triggered(), so this is already the new state.
    m_switches.setAutostop(m_menus.MenuAutostop->isChecked());
}

void TMainForm::MenuVordergrundClick()
{
    m_switches.setAlwaysOnTop(m_menus.MenuVordergrund->isChecked());
}

void TMainForm::showAlwaysOnTop(bool on)
{
    // Also needed when the switch was not changed by a click, as the item would then still show
    // the old state.
    m_menus.MenuVordergrund->setChecked(on);
    ChangeOnTop(on);
}

void TMainForm::ChangeOnTop(bool flag)
{
    // Without this test, setting the flag to the value it already has would still re-create the
    // window.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == flag)
        return;
    // Changing a window flag re-creates the native window: keep where and
    // how large it is, and show it again if it was shown.
    const QRect geometry = this->geometry();
    // Read beforehand, because setWindowFlag() hides the window and isVisible() would then be
    // false.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, flag);
    setGeometry(geometry);
    if (visible)
        show();
}

}  // namespace tafelton

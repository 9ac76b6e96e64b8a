#include "mainwindow/mainform.h"

#include "app/application.h"
#include "app/dialogservice.h"
#include "favourites/favoritenedit.h"
#include "favourites/newcartform.h"
#include "mainwindow/gridlayout.h"
#include "mainwindow/icons.h"
#include "mainwindow/renameform.h"
#include "mainwindow/slotbutton.h"
#include "settings/aboutbox.h"
#include "settings/buttoncolorchooser.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTimer>
#include <QToolBar>

namespace tafelton {

namespace {
const QString kAutostop = QStringLiteral("autostop");
const QString kAlwaysOnTop = QStringLiteral("alwaysontop");
}  // namespace

QColor toQColor(StoredColor color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

TMainForm::TMainForm(AudioOutputKind output, const QString& configRoot, QWidget* parent)
    : QMainWindow(parent), m_wall(output), m_settings(configRoot)
{
    setObjectName(QStringLiteral("TMainForm"));
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    createMenus();
    createToolBar();
    for (int n = 1; n <= kSlotCount; ++n) {
        auto* button = new SlotButton(n, m_client);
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
        SlotLabels[static_cast<std::size_t>(n - 1)] = button;
    }
    connect(&m_wall, &CartWall::slotChanged, this, &TMainForm::showSlot);
    setSaveEnabled(false);

    // Settings errors (a value of the wrong type) are shown and the window
    // comes up with what was read before.
    runGuarded([this] { readWindowSettings(); });
    for (int n = 1; n <= kSlotCount; ++n) {
        m_wall.setColor(n, m_wall.colors().empty);
        showSlot(n);
    }

    TimerSlow = new QTimer(this);
    TimerSlow->setObjectName(QStringLiteral("TimerSlow"));
    TimerSlow->setInterval(1000);
    connect(TimerSlow, &QTimer::timeout, &m_wall, &CartWall::TimerSlowTimer);
    TimerSlow->start();

    if (auto* app = qobject_cast<TafeltonApplication*>(QCoreApplication::instance())) {
        connect(app, &TafeltonApplication::keyPreview, this, [this](QWidget* window, const QString& text) {
            if (window != this)
                return;
            for (char32_t c : text.toUcs4())
                FormKeyPress(c);
        });
    }
    resize(708, 578);
}

void TMainForm::readWindowSettings()
{
    m_wall.setColors(readStateColors(m_settings));
    if (const std::optional<bool> onTop = readSwitch(m_settings, kAlwaysOnTop)) {
        MenuVordergrund->setChecked(*onTop);
        ChangeOnTop(*onTop);
    }
    if (const std::optional<bool> on = readSwitch(m_settings, kAutostop))
        MenuAutostop->setChecked(*on);
}

void TMainForm::createMenus()
{
    auto item = [this](QMenu* menu, const char* name, const QString& text, int picture = -1,
                       const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        if (picture >= 0)
            action->setIcon(pictureIcon(picture));
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        return action;
    };
    auto menu = [this](const char* name, const QString& text) {
        QMenu* m = menuBar()->addMenu(text);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    // The designed captions; a language replaces them.
    MenuDatei = menu("MenuDatei", tr("&File"));
    MenuNeueBelegung = item(MenuDatei, "MenuNeueBelegung", tr("&New"), 0, QKeySequence(Qt::CTRL | Qt::Key_N));
    MenuOpen = item(MenuDatei, "MenuOpen", tr("&Open..."), 1, QKeySequence(Qt::CTRL | Qt::Key_O));
    MenuDatei->addSeparator();
    MenuSave = item(MenuDatei, "MenuSave", tr("&Save"), 2, QKeySequence(Qt::CTRL | Qt::Key_S));
    MenuSaveAs = item(MenuDatei, "MenuSaveAs", tr("Save &as..."), 5);
    MenuDatei->addSeparator();
    MenuQuit = item(MenuDatei, "MenuQuit", tr("&Quit"));

    MenuFavoriten = menu("MenuFavoriten", tr("F&avourites"));
    MenuBelegungAdd = item(MenuFavoriten, "MenuBelegungAdd", tr("&Add..."), 4, QKeySequence(Qt::CTRL | Qt::Key_B));
    MenuBelegungEdit = item(MenuFavoriten, "MenuBelegungEdit", tr("&Edit..."), -1, QKeySequence(Qt::CTRL | Qt::Key_E));
    MenuFavoriten->addSeparator();

    MenuOptionen = menu("MenuOptionen", tr("&Options"));
    MenuAutostop = item(MenuOptionen, "MenuAutostop", tr("A&utostop"));
    MenuAutostop->setCheckable(true);
    MenuVordergrund = item(MenuOptionen, "MenuVordergrund", tr("Always on &top"));
    MenuVordergrund->setCheckable(true);
    Sprache1 = MenuOptionen->addMenu(tr("&Language"));
    Sprache1->setObjectName(QStringLiteral("Sprache1"));
    ButtonZeichensatz1 = item(MenuOptionen, "ButtonZeichensatz1", tr("Button &font..."));
    ButtonFarbe1 = item(MenuOptionen, "ButtonFarbe1", tr("Button &colours..."));

    MenuQuestMark = menu("MenuQuestMark", tr("&?"));
    MenuHilfe = item(MenuQuestMark, "MenuHilfe", tr("&Manual"), -1, QKeySequence(Qt::Key_F1));
    MenuAbout = item(MenuQuestMark, "MenuAbout", tr("&About..."));

    connect(MenuQuit, &QAction::triggered, this, &QWidget::close);
    connect(MenuAutostop, &QAction::triggered, this, &TMainForm::LblAutostopClick);
    connect(MenuVordergrund, &QAction::triggered, this, &TMainForm::MenuVordergrundClick);
}

void TMainForm::createToolBar()
{
    // The tool strip across the top of the client area, above the grid.
    CoolBar1 = new QWidget(m_client);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setGeometry(0, 0, width(), 33);
    auto* layout = new QHBoxLayout(CoolBar1);
    layout->setContentsMargins(2, 0, 2, 0);
    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    layout->addWidget(ToolBar1);
    layout->addStretch();

    auto button = [this](const char* name, int picture) {
        QAction* action = ToolBar1->addAction(pictureIcon(picture), QString());
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    auto gap = [this] {
        auto* spacer = new QWidget(ToolBar1);
        spacer->setFixedWidth(8);
        ToolBar1->addWidget(spacer);
    };
    ToolButton1 = button("ToolButton1", 0);
    gap();
    OpenButton = button("OpenButton", 1);
    SaveButton = button("SaveButton", 2);
    gap();
    FavoritenCombo = new QComboBox(ToolBar1);
    FavoritenCombo->setObjectName(QStringLiteral("FavoritenCombo"));
    FavoritenCombo->setEditable(false);
    FavoritenCombo->setFixedSize(180, 21);
    FavoritenCombo->setMaxVisibleItems(20);
    ToolBar1->addWidget(FavoritenCombo);
    ToolButton7 = button("ToolButton7", 4);
    ToolButton8 = button("ToolButton8", 3);
}

void TMainForm::createDialogs()
{
    if (newcartform)
        return;
    newcartform = new Tnewcartform(this);
    AboutBox = new TAboutBox(this);
    RenameForm = new TRenameForm(this);
    FavoritenEdit = new TFavoritenEdit(this);
    buttoncolorchooser = new Tbuttoncolorchooser(this);
}

bool TMainForm::FormShow(const QStringList& /*arguments*/)
{
    m_wall.ResetCart();
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TMainForm::FormClose()
{
    m_wall.stopAll();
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
    if (corrected != outer) {
        // The new size comes back as another resize, which lays the grid out.
        resize(size() + (corrected - outer));
        return;
    }
    if (CoolBar1)
        CoolBar1->setGeometry(0, 0, m_client->width(), 33);
    const GridLayout layout = computeGridLayout(outer, m_baseFont.size);
    for (int n = 1; n <= kSlotCount; ++n) {
        SlotButton* button = slotButton(n);
        button->setGeometry(layout.buttons[static_cast<std::size_t>(n - 1)]);
        QFont font = button->font();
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

bool TMainForm::saveEnabled() const
{
    return SaveButton->isEnabled();
}

void TMainForm::setSaveEnabled(bool enabled)
{
    SaveButton->setEnabled(enabled);
    MenuSave->setEnabled(enabled);
    emit saveEnabledChanged(enabled);
}

bool TMainForm::autostop() const
{
    return MenuAutostop->isChecked();
}

bool TMainForm::alwaysOnTop() const
{
    return MenuVordergrund->isChecked();
}

void TMainForm::OnButton(int slot)
{
    if (!SlotTable::isValidSlot(slot))
        return;
    if (!m_wall.items()[slot].isAssigned()) {
        const QString path =
            dialogs().openFile(this, {LanguageLines_[29], LanguageLines_[23], m_openDialogFile});
        if (path.isEmpty())
            return;
        m_openDialogFile = path;
        if (m_wall.assignFile(slot, path))
            setSaveEnabled(true);
        return;
    }
    m_wall.press(slot, autostop(), LanguageLines_[24]);
}

void TMainForm::FormKeyPress(char32_t key)
{
    if (const int slot = slotForKey(LanguageLines_[50], key))
        OnButton(slot);
}

void TMainForm::LblAutostopClick()
{
    // The menu item has already switched its own check mark.
    storeInteger(m_settings, kAutostop, autostop() ? 1 : 0);
    m_wall.endLoopsAfterPass();
}

void TMainForm::MenuVordergrundClick()
{
    ChangeOnTop(alwaysOnTop());
    storeInteger(m_settings, kAlwaysOnTop, alwaysOnTop() ? 1 : 0);
}

void TMainForm::ChangeOnTop(bool flag)
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == flag)
        return;
    // Changing a window flag re-creates the native window: keep where and
    // how large it is, and show it again if it was shown.
    const QRect geometry = this->geometry();
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, flag);
    setGeometry(geometry);
    if (visible)
        show();
}

}  // namespace tafelton

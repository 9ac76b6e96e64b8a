#include "mainwindow/mainform.h"

#include "app/application.h"
#include "app/dialogservice.h"
#include "documents/cartfile.h"
#include "documents/documentnames.h"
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
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTimer>
#include <QToolBar>

namespace tafelton {

namespace {
const QString kAutostop = QStringLiteral("autostop");
const QString kAlwaysOnTop = QStringLiteral("alwaysontop");

QAction* item(QMenu* menu, const char* name, const QString& text, int picture = -1,
              const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    if (picture >= 0)
        action->setIcon(pictureIcon(picture));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    return action;
}
}  // namespace

QColor toQColor(StoredColor color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

TMainForm::TMainForm(AudioOutputKind output, const QString& configRoot, QWidget* parent)
    : QMainWindow(parent), m_wall(output), m_settings(configRoot),
      m_programFolder(QCoreApplication::applicationDirPath())
{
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
    createMenus();
    createToolBar();
    createContextMenu();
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
        connect(button, &SlotButton::slotContextMenuRequested, this, &TMainForm::OnRightclick);
        SlotLabels[static_cast<std::size_t>(n - 1)] = button;
    }
    connect(&m_wall, &CartWall::slotChanged, this, &TMainForm::showSlot);
    setSaveEnabled(false);

    // Settings errors (a value of the wrong type) are shown and the window
    // comes up with what was read before.
    runGuarded([this] { readWindowSettings(); });
    for (int n = 1; n <= kSlotCount; ++n)
        m_wall.setColor(n, m_wall.colors().empty);  // repaints through slotChanged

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
    auto menu = [this](const char* name, const QString& text) {
        QMenu* m = menuBar()->addMenu(text);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    // The built-in captions; every language replaces them.
    MenuDatei = menu("MenuDatei", QStringLiteral("Datei"));
    MenuNeueBelegung = item(MenuDatei, "MenuNeueBelegung", QStringLiteral("Neue Belegung"), 0, QKeySequence(Qt::CTRL | Qt::Key_N));
    MenuOpen = item(MenuDatei, "MenuOpen", QStringLiteral("Öffnen"), 1, QKeySequence(Qt::CTRL | Qt::Key_O));
    MenuDatei->addSeparator();
    MenuSave = item(MenuDatei, "MenuSave", QStringLiteral("Speichern"), 2, QKeySequence(Qt::CTRL | Qt::Key_S));
    MenuSaveAs = item(MenuDatei, "MenuSaveAs", QStringLiteral("Speichern unter..."), 5);
    MenuDatei->addSeparator();
    MenuQuit = item(MenuDatei, "MenuQuit", QStringLiteral("Ende"));

    MenuFavoriten = menu("MenuFavoriten", QStringLiteral("Favoriten"));
    MenuBelegungAdd = item(MenuFavoriten, "MenuBelegungAdd", QStringLiteral("Belegung hinzufügen"), 4, QKeySequence(Qt::CTRL | Qt::Key_B));
    MenuBelegungEdit = item(MenuFavoriten, "MenuBelegungEdit", QStringLiteral("Verwalten"), -1, QKeySequence(Qt::CTRL | Qt::Key_E));
    MenuFavoriten->addSeparator();

    MenuOptionen = menu("MenuOptionen", QStringLiteral("Optionen"));
    MenuAutostop = item(MenuOptionen, "MenuAutostop", QStringLiteral("Autostop"));
    MenuAutostop->setCheckable(true);
    MenuVordergrund = item(MenuOptionen, "MenuVordergrund", QStringLiteral("Immer im Vordergrund"));
    MenuVordergrund->setCheckable(true);
    Sprache1 = MenuOptionen->addMenu(QStringLiteral("Sprache"));
    Sprache1->setObjectName(QStringLiteral("Sprache1"));
    ButtonZeichensatz1 = item(MenuOptionen, "ButtonZeichensatz1", QStringLiteral("Button-Zeichensatz"));
    ButtonFarbe1 = item(MenuOptionen, "ButtonFarbe1", QStringLiteral("Button-Farbe"));

    MenuQuestMark = menu("MenuQuestMark", QStringLiteral("?"));
    MenuHilfe = item(MenuQuestMark, "MenuHilfe", QStringLiteral("Hilfe"), -1, QKeySequence(Qt::Key_F1));
    MenuAbout = item(MenuQuestMark, "MenuAbout", QStringLiteral("Über"));

    connect(MenuNeueBelegung, &QAction::triggered, this, &TMainForm::ToolButton1Click);
    connect(MenuOpen, &QAction::triggered, this, &TMainForm::LblLoadClick);
    connect(MenuSave, &QAction::triggered, this, &TMainForm::MenuSaveClick);
    connect(MenuSaveAs, &QAction::triggered, this, &TMainForm::LblSaveClick);
    connect(MenuQuit, &QAction::triggered, this, &TMainForm::MenuQuitClick);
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
    connect(ToolButton1, &QAction::triggered, this, &TMainForm::ToolButton1Click);
    connect(OpenButton, &QAction::triggered, this, &TMainForm::LblLoadClick);
    connect(SaveButton, &QAction::triggered, this, &TMainForm::SaveButtonClick);
}

void TMainForm::createContextMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Delete1 = item(PopupMenu1, "Delete1", QStringLiteral("Löschen"), 3);
    PopupMenu1->addSeparator();
    Belegen1 = item(PopupMenu1, "Belegen1", QStringLiteral("Neu belegen"), 0);
    Farbezurcksetzen1 = item(PopupMenu1, "Farbezurcksetzen1", QStringLiteral("Farbe zurücksetzen"));
    Umbenennen1 = item(PopupMenu1, "Umbenennen1", QStringLiteral("Umbenennen"));
    Loop1 = item(PopupMenu1, "Loop1", QStringLiteral("Loop"));
    Loop1->setCheckable(true);
    connect(Delete1, &QAction::triggered, this, &TMainForm::Delete1Click);
    connect(Belegen1, &QAction::triggered, this, &TMainForm::Belegen1Click);
    connect(Farbezurcksetzen1, &QAction::triggered, this, &TMainForm::Farbezurcksetzen1Click);
    connect(Umbenennen1, &QAction::triggered, this, &TMainForm::Umbenennen1Click);
    connect(Loop1, &QAction::triggered, this, &TMainForm::Loop1Click);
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

bool TMainForm::FormShow(const QStringList& arguments)
{
    if (!readLanguageCatalogueAtStart() || !chooseLanguageAtStart())
        return false;
    tickLanguage(CurrentLanguage);
    m_wall.ResetCart();
    loadCommandLineCart(arguments.value(0));
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Unsaved changes are not lost without a question.
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMainForm::FormClose()
{
    m_wall.stopAll();
    LanguageList.clear();
}

// --- Languages ---

namespace {
const QString kLanguageChoice = QStringLiteral("sprachid");

// Names the user or a catalogue gave are shown as they are, never as an
// accelerator.
QString literalMenuText(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A menu caption used where no accelerator applies (a grid header, a window
// title): its accelerator marker goes, a doubled "&" stays one.
QString withoutAccelerator(const QString& text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain.append(text[i]);
    }
    return plain;
}
}  // namespace

bool TMainForm::readLanguageCatalogueAtStart()
{
    const QString catalogue = m_programFolder + QStringLiteral("/lang/lang.ini");
    if (!QFileInfo(catalogue).isFile()) {
        dialogs().information(this, QStringLiteral("Could not find lang.ini, please re-install"));
        return false;
    }
    LanguageList = readLanguageCatalogue(catalogue);
    for (std::size_t k = 0; k < LanguageList.size(); ++k) {
        QAction* item = Sprache1->addAction(literalMenuText(LanguageList[k].MenuCaption));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, k] { OnLangClick(static_cast<int>(k)); });
        LanguageItems.push_back(item);
    }
    if (LanguageList.empty()) {
        dialogs().information(this, QStringLiteral("Could not find any language file, please re-install"));
        return false;
    }
    return true;
}

bool TMainForm::chooseLanguageAtStart()
{
    if (m_settings.OpenKey(kSettingsKey, true)) {
        if (m_settings.ValueExists(kLanguageChoice)) {
            CurrentLanguage = m_settings.ReadString(kLanguageChoice);
        } else {
            // Stored before it is tried, as the user's choice until they pick another.
            CurrentLanguage = GetSysLanguage(LanguageList);
            m_settings.WriteString(kLanguageChoice, CurrentLanguage);
        }
        m_settings.CloseKey();
    }
    if (loadlanguage(CurrentLanguage)) {
        setlanguage();
        return true;
    }
    CurrentLanguage = QStringLiteral("en");
    if (loadlanguage(CurrentLanguage)) {
        setlanguage();
        dialogs().information(this, QStringLiteral("Could not load configured language. Using ENGLISH instead."));
        return true;
    }
    dialogs().information(this, QStringLiteral("Cannot start without default language file (") + CurrentLanguage
                                    + QStringLiteral(".lang), closing program. Try re-installing this application "
                                                     "or language file"));
    return false;
}

void TMainForm::tickLanguage(const QString& id)
{
    for (QAction* item : LanguageItems)
        item->setChecked(false);
    for (std::size_t k = 0; k < LanguageList.size(); ++k) {
        if (LanguageList[k].LanguageId == id) {
            LanguageItems[k]->setChecked(true);
            return;
        }
    }
}

bool TMainForm::loadlanguage(const QString& id)
{
    const QString file = m_programFolder + QStringLiteral("/lang/") + id + QStringLiteral(".lang");
    if (!QFileInfo(file).isFile()) {
        dialogs().information(this, QStringLiteral("Could not find language file: ") + id + QStringLiteral(".lang"));
        return false;
    }
    readLanguageFile(file, LanguageLines_);
    return true;
}

void TMainForm::setlanguage()
{
    const LanguageLines& l = LanguageLines_;
    const std::pair<QAction*, int> menuItems[] = {
        {MenuDatei->menuAction(), 1},    {MenuNeueBelegung, 2},  {MenuOpen, 3},
        {MenuSave, 4},                   {MenuSaveAs, 5},        {MenuQuit, 6},
        {MenuFavoriten->menuAction(), 7}, {MenuBelegungAdd, 8},  {MenuBelegungEdit, 9},
        {MenuOptionen->menuAction(), 10}, {MenuAutostop, 11},    {Sprache1->menuAction(), 12},
        {MenuQuestMark->menuAction(), 14}, {MenuHilfe, 15},      {MenuAbout, 16},
    };
    for (const auto& [action, line] : menuItems)
        action->setText(l[line]);

    // A loaded cart keeps its name in the caption; only an untitled one
    // shows the untitled caption.
    if (CurrentCartFile.isEmpty())
        setUntitledCaption();
    else
        setFileNameCaption(CurrentCartFile);

    if (AboutBox) {
        AboutBox->OKButton->setText(l[30]);
        AboutBox->Button1->setText(l[32]);
        AboutBox->Button2->setText(l[33]);
        AboutBox->setWindowTitle(l[34]);
        AboutBox->Comments->setText(l[35]);
    }
    if (RenameForm) {
        RenameForm->setWindowTitle(l[36]);
        RenameForm->Button1->setText(l[30]);
        RenameForm->Button2->setText(l[31]);
        RenameForm->Label1->setText(l[37]);
        RenameForm->Label2->setText(l[38]);
    }
    if (newcartform) {
        newcartform->setWindowTitle(l[39]);
        newcartform->Button3->setText(l[31]);
        newcartform->Button2->setText(l[30]);
        newcartform->BtnSearch->setText(l[40]);
        newcartform->Label2->setText(l[41]);
        newcartform->openDialogTitle = l[28];
        newcartform->openDialogFilter = l[26];
    }
    Delete1->setText(l[42]);
    Belegen1->setText(l[43]);
    Farbezurcksetzen1->setText(l[44]);
    Umbenennen1->setText(l[45]);
    Loop1->setText(l[46]);
    if (FavoritenEdit) {
        FavoritenEdit->openDialogFilter = l[26];
        FavoritenEdit->openDialogTitle = l[28];
        FavoritenEdit->Button5->setText(l[30]);
        FavoritenEdit->Button6->setText(l[31]);
        FavoritenEdit->Button1->setText(l[48]);
        FavoritenEdit->setWindowTitle(l[47]);
        FavoritenEdit->StringGrid1->horizontalHeaderItem(0)->setText(withoutAccelerator(l[1]));
        FavoritenEdit->StringGrid1->horizontalHeaderItem(1)->setText(l[41]);
    }
    ButtonZeichensatz1->setText(l[49]);
    ButtonFarbe1->setText(l[51]);
    if (buttoncolorchooser) {
        buttoncolorchooser->setWindowTitle(withoutAccelerator(l[51]));
        buttoncolorchooser->OKBtn->setText(l[30]);
        buttoncolorchooser->CancelBtn->setText(l[31]);
    }
    MenuVordergrund->setText(l[57]);
}

void TMainForm::OnLangClick(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= LanguageList.size())
        return;
    const TSprachenElement entry = LanguageList[static_cast<std::size_t>(index)];
    if (!loadlanguage(entry.LanguageId)) {
        // The item has switched its own check mark; the tick stays where it was.
        tickLanguage(CurrentLanguage);
        return;
    }
    for (QAction* item : LanguageItems)
        item->setChecked(false);
    LanguageItems[static_cast<std::size_t>(index)]->setChecked(true);
    setlanguage();
    storeString(m_settings, kLanguageChoice, entry.LanguageId);
    CurrentLanguage = entry.LanguageId;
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

QString TMainForm::chooseAudioFile()
{
    const QString path = dialogs().openFile(this, {LanguageLines_[29], LanguageLines_[23], m_openDialogFile});
    if (!path.isEmpty())
        m_openDialogFile = path;
    return path;
}

void TMainForm::OnButton(int slot)
{
    if (!SlotTable::isValidSlot(slot))
        return;
    if (!m_wall.items()[slot].isAssigned()) {
        const QString path = chooseAudioFile();
        if (!path.isEmpty() && m_wall.assignFile(slot, path))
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

// --- Document commands ---

void TMainForm::setUntitledCaption()
{
    setWindowTitle(LanguageLines_[25] + TitleSuffix);
}

void TMainForm::setFileNameCaption(const QString& path)
{
    setWindowTitle(fileNamePart(path) + TitleSuffix);
}

bool TMainForm::confirmDiscard()
{
    return !saveEnabled() || dialogs().confirm(this, LanguageLines_[21]);
}

void TMainForm::ToolButton1Click()
{
    if (!confirmDiscard())
        return;
    m_wall.stopAll();
    m_wall.ResetCart();
    setSaveEnabled(false);
    CurrentCartFile.clear();
    setUntitledCaption();
}

void TMainForm::LblLoadClick()
{
    if (!confirmDiscard())
        return;
    LoadCartDialog();
}

void TMainForm::LoadCartDialog()
{
    const QString path = dialogs().openFile(this, {LanguageLines_[28], LanguageLines_[26], m_openDialogFile});
    if (path.isEmpty())
        return;
    m_openDialogFile = path;
    m_wall.stopAll();
    m_wall.ResetCart();
    LoadCart(path);
    CurrentCartFile = path;
    setFileNameCaption(path);
    setSaveEnabled(false);
}

void TMainForm::SaveButtonClick()
{
    MenuSaveClick();
}

void TMainForm::MenuSaveClick()
{
    if (CurrentCartFile.isEmpty()) {
        SaveCartDialog();
        return;
    }
    SaveCart(CurrentCartFile);
    setSaveEnabled(false);
}

void TMainForm::LblSaveClick()
{
    SaveCartDialog();
}

void TMainForm::SaveCartDialog()
{
    const QString entered = dialogs().saveFile(this, {LanguageLines_[27], LanguageLines_[26], m_saveDialogFile});
    if (entered.isEmpty())
        return;
    const QString path = completeCartPath(entered);
    m_saveDialogFile = path;
    // The dialog asked about the name as entered; a completed name that
    // exists gets its own question.
    if (path != entered && QFileInfo::exists(path)) {
        // The save dialog's own question, in the toolkit's words.
        const QString question =
            QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                .arg(fileNamePart(path));
        if (!dialogs().confirm(this, question))
            return;
    }
    SaveCart(path);
    setFileNameCaption(path);
    CurrentCartFile = path;
    setSaveEnabled(false);
}

void TMainForm::SaveCart(const QString& path)
{
    if (path.isEmpty()) {
        SaveCartDialog();
        return;
    }
    writeCartFile(path, m_wall.items());
}

void TMainForm::LoadCart(const QString& path)
{
    readCartFile(path, m_wall);
}

void TMainForm::MenuQuitClick()
{
    close();
}

void TMainForm::loadCommandLineCart(const QString& argument)
{
    if (argument.isEmpty())
        return;
    // Made absolute now: a file dialog may change the working folder before
    // a later Save writes to it.
    const QString path = QFileInfo(argument).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        dialogs().information(this, LanguageLines_[20]);
        return;
    }
    LoadCart(path);
    setFileNameCaption(path);
    m_openDialogFile = path;
    CurrentCartFile = path;
}

// --- Slot context menu ---

void TMainForm::OnRightclick(int slot, const QPoint& globalPos)
{
    ContextSlot = slot;
    PopupMenu1Popup();
    PopupMenu1->popup(globalPos);
}

void TMainForm::PopupMenu1Popup()
{
    if (!SlotTable::isValidSlot(ContextSlot))
        return;
    const TSlotItem& item = m_wall.items()[ContextSlot];
    const bool playing = m_wall.isPlaying(ContextSlot);
    const bool played = m_wall.color(ContextSlot) == m_wall.colors().played;
    if (!item.isAssigned()) {
        Delete1->setEnabled(false);
        Belegen1->setEnabled(true);  // assigns as a click on the empty slot does
        Farbezurcksetzen1->setEnabled(false);
        Umbenennen1->setEnabled(false);
        Loop1->setEnabled(false);
        return;
    }
    Delete1->setEnabled(!playing);
    Belegen1->setEnabled(!playing);
    Farbezurcksetzen1->setEnabled(played);
    Umbenennen1->setEnabled(true);
    Loop1->setEnabled(true);
    Loop1->setChecked(item.loops());
}

void TMainForm::delbutton()
{
    if (SlotTable::isValidSlot(ContextSlot) && m_wall.clearSlot(ContextSlot))
        setSaveEnabled(true);
}

void TMainForm::Delete1Click()
{
    delbutton();
    setSaveEnabled(true);
}

void TMainForm::Belegen1Click()
{
    const int slot = ContextSlot;
    if (!SlotTable::isValidSlot(slot))
        return;
    const QString path = chooseAudioFile();
    if (path.isEmpty())
        return;
    // A file that cannot be opened leaves the slot's old assignment in place.
    if (m_wall.assignFile(slot, path))
        setSaveEnabled(true);
}

void TMainForm::Farbezurcksetzen1Click()
{
    if (SlotTable::isValidSlot(ContextSlot))
        m_wall.setColor(ContextSlot, m_wall.colors().ready);
}

void TMainForm::Umbenennen1Click()
{
    const int slot = ContextSlot;
    if (!SlotTable::isValidSlot(slot) || !RenameForm)
        return;
    TSlotItem& item = m_wall.items()[slot];
    RenameForm->OldName->setText(item.Title);
    RenameForm->NewName->setText(item.Title);
    if (dialogs().exec(RenameForm) != QDialog::Accepted)
        return;
    item.Title = RenameForm->NewName->text();
    m_wall.setCaption(slot, idleCaption(item));
    setSaveEnabled(true);
}

void TMainForm::Loop1Click()
{
    const int slot = ContextSlot;
    if (!SlotTable::isValidSlot(slot))
        return;
    TSlotItem& item = m_wall.items()[slot];
    // The check mark as the menu showed it decides; the item has already
    // switched its own mark when it was triggered.
    const bool wasOn = !Loop1->isChecked();
    if (wasOn) {
        Loop1->setChecked(false);
        item.Loop = 0;
        setSaveEnabled(true);
        if (m_wall.isPlaying(slot))
            m_wall.applyLoopToStream(slot);  // ends after the current pass
        else
            m_wall.setCaption(slot, idleCaption(item));
    } else {
        Loop1->setChecked(true);
        item.Loop = -1;
        m_wall.setCaption(slot, m_wall.caption(slot) + kLoopSuffix);
        setSaveEnabled(true);
        m_wall.applyLoopToStream(slot);
    }
}

}  // namespace tafelton

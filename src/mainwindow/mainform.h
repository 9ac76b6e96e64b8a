#pragma once

#include "cartwall/cartwall.h"
#include "i18n/languagefiles.h"
#include "i18n/languagelines.h"
#include "settings/settingsstore.h"

#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QTimer;
class QToolBar;

namespace tafelton {

class SlotButton;
class Tnewcartform;
class TAboutBox;
class TRenameForm;
class TFavoritenEdit;
class Tbuttoncolorchooser;

// The base font of the slot buttons: name, unscaled size in points, colour.
struct ButtonFont {
    QString name = QStringLiteral("Arial");
    int size = 12;
    StoredColor color = 0xFFFFFF;
};

// The cart wall's one window. It wires the controls to the cart wall and
// shows its results; the logic lives in the core classes. GUI thread only.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // configRoot: where the settings key lives (empty: the user's folder).
    explicit TMainForm(AudioOutputKind output = AudioOutputKind::Automatic, const QString& configRoot = QString(),
                       QWidget* parent = nullptr);
    ~TMainForm() override;

    // The five dialogs, created once after the main window, in this order.
    void createDialogs();
    // The start-up sequence, run once before the window is first shown.
    // False when it ended in an exit: the window is then to be closed.
    bool FormShow(const QStringList& arguments = {});

    CartWall& wall() { return m_wall; }
    SlotButton* slotButton(int slot) const { return SlotLabels.at(static_cast<std::size_t>(slot - 1)); }
    LanguageLines& languageLines() { return LanguageLines_; }
    SettingsStore& settings() { return m_settings; }
    const ButtonFont& baseFont() const { return m_baseFont; }
    // The unsaved-changes state: the Save button and menu item, enabled together.
    bool saveEnabled() const;
    bool autostop() const;
    bool alwaysOnTop() const;

    // Slot button n is entry n-1.
    std::array<SlotButton*, kSlotCount> SlotLabels{};
    QTimer* TimerSlow = nullptr;
    const QString TitleSuffix = QStringLiteral(" - Venlos Tafelton 2.2 Beta");

    // Tool bar.
    QToolBar* ToolBar1 = nullptr;
    QAction* ToolButton1 = nullptr;
    QAction* OpenButton = nullptr;
    QAction* SaveButton = nullptr;
    QComboBox* FavoritenCombo = nullptr;
    QAction* ToolButton7 = nullptr;
    QAction* ToolButton8 = nullptr;
    // Menus.
    QMenu* MenuDatei = nullptr;
    QAction* MenuNeueBelegung = nullptr;
    QAction* MenuOpen = nullptr;
    QAction* MenuSave = nullptr;
    QAction* MenuSaveAs = nullptr;
    QAction* MenuQuit = nullptr;
    QMenu* MenuFavoriten = nullptr;
    QAction* MenuBelegungAdd = nullptr;
    QAction* MenuBelegungEdit = nullptr;
    QMenu* MenuOptionen = nullptr;
    QAction* MenuAutostop = nullptr;
    QAction* MenuVordergrund = nullptr;
    QMenu* Sprache1 = nullptr;
    QAction* ButtonZeichensatz1 = nullptr;
    QAction* ButtonFarbe1 = nullptr;
    QMenu* MenuQuestMark = nullptr;
    QAction* MenuHilfe = nullptr;
    QAction* MenuAbout = nullptr;

    // Slot context menu.
    QMenu* PopupMenu1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* Belegen1 = nullptr;
    QAction* Farbezurcksetzen1 = nullptr;
    QAction* Umbenennen1 = nullptr;
    QAction* Loop1 = nullptr;
    // The slot whose button last asked for the context menu; 0 before that.
    int ContextSlot = 0;

    // The cart file the wall was last read from or written to; empty for a new cart.
    QString CurrentCartFile;

    // The installed languages in catalogue order; item k of the Language
    // submenu is entry k.
    std::vector<TSprachenElement> LanguageList;
    std::vector<QAction*> LanguageItems;
    QString CurrentLanguage;
    // The folder that holds "lang" and "docs": the executable's own.
    QString programFolder() const { return m_programFolder; }
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

    Tnewcartform* newcartform = nullptr;
    TAboutBox* AboutBox = nullptr;
    TRenameForm* RenameForm = nullptr;
    TFavoritenEdit* FavoritenEdit = nullptr;
    Tbuttoncolorchooser* buttoncolorchooser = nullptr;

public slots:
    // Click on, or key for, slot n.
    void OnButton(int slot);
    // A typed character: fires the slot the key map gives it.
    void FormKeyPress(char32_t key);
    void LblAutostopClick();
    void MenuVordergrundClick();
    void ChangeOnTop(bool flag);

    // Document commands.
    void ToolButton1Click();
    void LblLoadClick();
    void SaveButtonClick();
    void MenuSaveClick();
    void LblSaveClick();
    void MenuQuitClick();
    void SaveCart(const QString& path);
    void LoadCart(const QString& path);

    // Languages.
    bool loadlanguage(const QString& id);
    void setlanguage();
    void OnLangClick(int index);

    // Slot context menu.
    void OnRightclick(int slot, const QPoint& globalPos);
    void PopupMenu1Popup();
    void Delete1Click();
    void Belegen1Click();
    void Farbezurcksetzen1Click();
    void Umbenennen1Click();
    void Loop1Click();
    void delbutton();

signals:
    void saveEnabledChanged(bool enabled);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void FormResize();
    void createMenus();
    void createToolBar();
    void createContextMenu();
    void LoadCartDialog();
    void SaveCartDialog();
    bool confirmDiscard();
    void setUntitledCaption();
    void setFileNameCaption(const QString& path);
    void loadCommandLineCart(const QString& argument);
    QString chooseAudioFile();
    bool readLanguageCatalogueAtStart();
    bool chooseLanguageAtStart();
    void tickLanguage(const QString& id);
    void readWindowSettings();
    void showSlot(int slot);
    void setSaveEnabled(bool enabled);
    QSize outerSize() const;

    CartWall m_wall;
    SettingsStore m_settings;
    LanguageLines LanguageLines_;
    ButtonFont m_baseFont;
    QWidget* m_client = nullptr;
    QWidget* CoolBar1 = nullptr;
    QString m_openDialogFile;  // the open dialog starts where it was left
    QString m_saveDialogFile;
    QString m_programFolder;
};

// A colour as the toolkit shows it.
QColor toQColor(StoredColor color);

}  // namespace tafelton

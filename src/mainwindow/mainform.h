#pragma once

#include "cartwall/cartwall.h"
#include "i18n/languagelines.h"

#include <QMainWindow>
#include <QString>
#include <array>

class QTimer;

namespace tafelton {

class SlotButton;
class Tnewcartform;
class TAboutBox;
class TRenameForm;
class TFavoritenEdit;
class Tbuttoncolorchooser;

// The cart wall's one window. It wires the controls to the cart wall and the
// documents and shows their results; the logic lives in those classes.
// GUI thread only.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(AudioOutputKind output = AudioOutputKind::Automatic, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The five dialogs, created once after the main window, in this order.
    void createDialogs();
    // The start-up sequence, run once before the window is first shown.
    // False when it ended in an exit: the window is then closed.
    bool FormShow(const QStringList& arguments = {});

    CartWall& wall() { return m_wall; }
    SlotButton* slotButton(int slot) const { return SlotLabels.at(static_cast<std::size_t>(slot - 1)); }
    LanguageLines& languageLines() { return LanguageLines_; }

    // Slot button n; entry n-1 for slot n.
    std::array<SlotButton*, kSlotCount> SlotLabels{};
    QTimer* TimerSlow = nullptr;
    const QString TitleSuffix = QStringLiteral(" - Venlos Tafelton 2.2 Beta");

    Tnewcartform* newcartform = nullptr;
    TAboutBox* AboutBox = nullptr;
    TRenameForm* RenameForm = nullptr;
    TFavoritenEdit* FavoritenEdit = nullptr;
    Tbuttoncolorchooser* buttoncolorchooser = nullptr;

public slots:
    // Click on, or key for, slot n.
    void OnButton(int slot);

signals:
    // The unsaved-changes state was set.
    void saveEnabledChanged(bool enabled);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void showSlot(int slot);
    bool autostop() const;
    void setSaveEnabled(bool enabled);

    CartWall m_wall;
    LanguageLines LanguageLines_;
    QWidget* m_client = nullptr;
    QString m_openDialogFile;  // the open dialog starts where it was left
    bool m_saveEnabled = false;
    bool m_autostop = false;
};

// A colour as the toolkit shows it.
QColor toQColor(StoredColor color);

}  // namespace tafelton

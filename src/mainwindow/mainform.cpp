#include "mainwindow/mainform.h"

#include "app/dialogservice.h"
#include "favourites/favoritenedit.h"
#include "favourites/newcartform.h"
#include "mainwindow/renameform.h"
#include "mainwindow/slotbutton.h"
#include "settings/aboutbox.h"
#include "settings/buttoncolorchooser.h"

#include <QCloseEvent>
#include <QTimer>

namespace tafelton {

QColor toQColor(StoredColor color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

TMainForm::TMainForm(AudioOutputKind output, QWidget* parent) : QMainWindow(parent), m_wall(output)
{
    setObjectName(QStringLiteral("TMainForm"));
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    resize(708, 578);
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    for (int n = 1; n <= kSlotCount; ++n) {
        auto* button = new SlotButton(n, m_client);
        const int column = (n - 1) / 10;
        const int row = (n - 1) % 10;
        button->setGeometry(8 + 232 * column, 40 + 40 * row, 225, 33);
        QFont font(n == 1 ? QStringLiteral("Arial") : QStringLiteral("VAG Round"));
        font.setPixelSize(16);
        button->setFont(font);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Qt::white);
        button->setPalette(palette);
        connect(button, &SlotButton::slotClicked, this, &TMainForm::OnButton);
        SlotLabels[static_cast<std::size_t>(n - 1)] = button;
        showSlot(n);
    }
    connect(&m_wall, &CartWall::slotChanged, this, &TMainForm::showSlot);
    setSaveEnabled(false);

    TimerSlow = new QTimer(this);
    TimerSlow->setObjectName(QStringLiteral("TimerSlow"));
    TimerSlow->setInterval(1000);
    connect(TimerSlow, &QTimer::timeout, &m_wall, &CartWall::TimerSlowTimer);
    TimerSlow->start();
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

void TMainForm::showSlot(int slot)
{
    SlotButton* button = slotButton(slot);
    button->setCaption(m_wall.caption(slot));
    button->setFillColor(toQColor(m_wall.color(slot)));
}

bool TMainForm::autostop() const
{
    return m_autostop;
}

void TMainForm::setSaveEnabled(bool enabled)
{
    m_saveEnabled = enabled;
    emit saveEnabledChanged(enabled);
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

}  // namespace tafelton

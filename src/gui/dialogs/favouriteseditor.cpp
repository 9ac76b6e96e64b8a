#include "gui/dialogs/favouriteseditor.h"

#include "models/base/dialogservice.h"
#include "gui/widgets/icons.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace tafelton {

namespace {

QPushButton* pictureButton(QWidget* parent, const char* name, int picture, int top)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(584, top, 41, 41);
    button->setIcon(pictureIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

FavouritesEditor::FavouritesEditor(QWidget* parent)
    : ProgramDialog(parent, QSize(653, 398))
{
    setObjectName(QStringLiteral("FavouritesEditor"));

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 8, 633, 337);

    // The header row is the grid's header: it never scrolls and is never an
    // entry.
    StringGrid1 = new QTableWidget(0, 2, GroupBox1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(8, 16, 569, 273);
    StringGrid1->setHorizontalHeaderItem(0, new QTableWidgetItem);
    StringGrid1->setHorizontalHeaderItem(1, new QTableWidgetItem);
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid1->horizontalHeader()->resizeSection(0, 261);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setWordWrap(false);
    StringGrid1->setTextElideMode(Qt::ElideMiddle);

    Button1 = new QPushButton(GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(8, 304, 129, 25);
    Button1->setAutoDefault(false);
    NameEdit = new QLineEdit(GroupBox1);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setGeometry(144, 304, 433, 21);
    NameEdit->setMaxLength(32767);
    BitBtn1 = pictureButton(GroupBox1, "BitBtn1", kPictureMoveUp, 16);
    BitBtn3 = pictureButton(GroupBox1, "BitBtn3", kPictureRemove, 104);
    BitBtn4 = pictureButton(GroupBox1, "BitBtn4", kPictureAdd, 160);
    BitBtn2 = pictureButton(GroupBox1, "BitBtn2", kPictureMoveDown, 248);

    Button5 = new QPushButton(this);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button5->setGeometry(560, 360, 75, 25);
    Button5->setDefault(true);
    Button6 = new QPushButton(this);
    Button6->setObjectName(QStringLiteral("Button6"));
    Button6->setGeometry(480, 360, 75, 25);
    Button6->setAutoDefault(false);

    connect(StringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                if (row != previousRow)
                    StringGrid1SelectCell(row);
            });
    // Every change the user makes, typed, pasted, cut or undone; not the
    // texts the dialog puts there itself.
    connect(NameEdit, &QLineEdit::textEdited, this, &FavouritesEditor::nameEdited);
    connect(Button1, &QPushButton::clicked, this, &FavouritesEditor::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &FavouritesEditor::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &FavouritesEditor::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &FavouritesEditor::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &FavouritesEditor::BitBtn4Click);
    connect(Button5, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
    RefreshUI();
}

QString FavouritesEditor::fileColumnHeader() const
{
    return StringGrid1->horizontalHeaderItem(0)->text();
}

void FavouritesEditor::setFileColumnHeader(const QString& text)
{
    StringGrid1->horizontalHeaderItem(0)->setText(text);
}

QString FavouritesEditor::nameColumnHeader() const
{
    return StringGrid1->horizontalHeaderItem(1)->text();
}

void FavouritesEditor::setNameColumnHeader(const QString& text)
{
    StringGrid1->horizontalHeaderItem(1)->setText(text);
}

void FavouritesEditor::setFavourites(const std::vector<Favourite>& list)
{
    m_model.open(list);
    RefreshUI();
}

void FavouritesEditor::RefreshUI()
{
    // What the dialog shows here is no choice of the user's.
    const QSignalBlocker blocker(StringGrid1);
    const std::vector<Favourite>& rows = m_model.rows();
    StringGrid1->setRowCount(m_model.rowCount());
    for (int r = 0; r < m_model.rowCount(); ++r) {
        const Favourite& entry = rows[static_cast<std::size_t>(r)];
        const QString texts[2] = {entry.FilePath, entry.Name};
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* item = StringGrid1->item(r, column);
            if (!item) {
                item = new QTableWidgetItem;
                StringGrid1->setItem(r, column, item);
            }
            if (item->text() != texts[column])
                item->setText(texts[column]);
        }
    }
    const int selected = m_model.SelectedRow();
    if (selected >= 1) {
        StringGrid1->setCurrentCell(selected - 1, 0);
        StringGrid1->scrollToItem(StringGrid1->item(selected - 1, 0));
    } else {
        StringGrid1->setCurrentCell(-1, -1);
        StringGrid1->clearSelection();
    }

    const FavouritesEditorControls controls = m_model.controls();
    // Set only when it differs, so that the cursor stays where the user types.
    if (NameEdit->text() != m_model.nameText())
        NameEdit->setText(m_model.nameText());
    NameEdit->setEnabled(controls.nameField);
    Button1->setEnabled(controls.repoint);
    BitBtn1->setEnabled(controls.up);
    BitBtn2->setEnabled(controls.down);
    BitBtn3->setEnabled(controls.remove);
    BitBtn4->setEnabled(controls.add);
}

void FavouritesEditor::StringGrid1SelectCell(int tableRow)
{
    m_model.StringGrid1SelectCell(tableRow + 1);
    RefreshUI();
}

void FavouritesEditor::nameEdited(const QString& text)
{
    m_model.rename(text);
    RefreshUI();
}

QString FavouritesEditor::chooseCartFile()
{
    const QString picked = dialogs().openFile(this, {m_openDialogTitle, m_openDialogFilter, m_chooserFile});
    if (!picked.isEmpty())
        m_chooserFile = picked;
    return picked;
}

void FavouritesEditor::Button1Click()
{
    const int selected = m_model.SelectedRow();
    if (selected < 1)
        return;
    // The chooser starts at the entry's own file.
    m_chooserFile = m_model.rows()[static_cast<std::size_t>(selected - 1)].FilePath;
    m_model.repoint(chooseCartFile());
    RefreshUI();
}

void FavouritesEditor::BitBtn1Click()
{
    m_model.moveUp();
    RefreshUI();
}

void FavouritesEditor::BitBtn2Click()
{
    m_model.moveDown();
    RefreshUI();
}

void FavouritesEditor::BitBtn3Click()
{
    m_model.remove();
    RefreshUI();
}

void FavouritesEditor::BitBtn4Click()
{
    // The chooser starts where its last use left it.
    m_model.add(chooseCartFile());
    RefreshUI();
}

void FavouritesEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Button5->setFocus();
}

}  // namespace tafelton

#include "gui/dialogs/favouriteseditor.h"
#include "gui/base/qtdialogs.h"

#include "gui/widgets/icons.h"
#include "models/base/dialogservice.h"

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

FavouritesEditor::FavouritesEditor(QWidget* parent) : ProgramDialog(parent, QSize(653, 398))
{
    setObjectName(QStringLiteral("FavouritesEditor"));

    FavouritesGroup = new QGroupBox(this);
    FavouritesGroup->setGeometry(8, 8, 633, 337);

    // The header row is the grid's header: it never scrolls and is never an
    // entry.
    FavouritesGrid = new QTableWidget(0, 2, FavouritesGroup);
    FavouritesGrid->setObjectName(QStringLiteral("FavouritesGrid"));
    FavouritesGrid->setGeometry(8, 16, 569, 273);
    FavouritesGrid->setHorizontalHeaderItem(0, new QTableWidgetItem);
    FavouritesGrid->setHorizontalHeaderItem(1, new QTableWidgetItem);
    FavouritesGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FavouritesGrid->horizontalHeader()->resizeSection(0, 261);
    FavouritesGrid->horizontalHeader()->setStretchLastSection(true);
    FavouritesGrid->verticalHeader()->hide();
    FavouritesGrid->verticalHeader()->setDefaultSectionSize(18);
    FavouritesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FavouritesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FavouritesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FavouritesGrid->setWordWrap(false);
    FavouritesGrid->setTextElideMode(Qt::ElideMiddle);

    RepointButton = new QPushButton(FavouritesGroup);
    RepointButton->setObjectName(QStringLiteral("RepointButton"));
    RepointButton->setGeometry(8, 304, 129, 25);
    RepointButton->setAutoDefault(false);
    NameEdit = new QLineEdit(FavouritesGroup);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setGeometry(144, 304, 433, 21);
    NameEdit->setMaxLength(32767);
    MoveUpButton = pictureButton(FavouritesGroup, "MoveUpButton", kPictureMoveUp, 16);
    DeleteButton = pictureButton(FavouritesGroup, "DeleteButton", kPictureRemove, 104);
    AddButton = pictureButton(FavouritesGroup, "AddButton", kPictureAdd, 160);
    MoveDownButton = pictureButton(FavouritesGroup, "MoveDownButton", kPictureMoveDown, 248);

    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(560, 360, 75, 25);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(480, 360, 75, 25);
    CancelButton->setAutoDefault(false);

    connect(FavouritesGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (row != previousRow)
            selectRow(row);
    });
    // Every change the user makes, typed, pasted, cut or undone; not the
    // texts the dialog puts there itself.
    connect(NameEdit, &QLineEdit::textEdited, this, &FavouritesEditor::nameEdited);
    connect(RepointButton, &QPushButton::clicked, this, &FavouritesEditor::repointFavourite);
    connect(MoveUpButton, &QPushButton::clicked, this, &FavouritesEditor::moveUp);
    connect(MoveDownButton, &QPushButton::clicked, this, &FavouritesEditor::moveDown);
    connect(DeleteButton, &QPushButton::clicked, this, &FavouritesEditor::deleteFavourite);
    connect(AddButton, &QPushButton::clicked, this, &FavouritesEditor::addFavourite);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    showModel();
}

QString FavouritesEditor::fileColumnHeader() const
{
    return FavouritesGrid->horizontalHeaderItem(0)->text();
}

void FavouritesEditor::setFileColumnHeader(const QString& text)
{
    FavouritesGrid->horizontalHeaderItem(0)->setText(text);
}

QString FavouritesEditor::nameColumnHeader() const
{
    return FavouritesGrid->horizontalHeaderItem(1)->text();
}

void FavouritesEditor::setNameColumnHeader(const QString& text)
{
    FavouritesGrid->horizontalHeaderItem(1)->setText(text);
}

void FavouritesEditor::setFavourites(const std::vector<Favourite>& list)
{
    m_model.open(list);
    showModel();
}

void FavouritesEditor::showModel()
{
    // What the dialog shows here is no choice of the user's.
    const QSignalBlocker blocker(FavouritesGrid);
    const std::vector<Favourite>& rows = m_model.rows();
    FavouritesGrid->setRowCount(m_model.rowCount());
    for (int r = 0; r < m_model.rowCount(); ++r) {
        const Favourite& entry = rows[static_cast<std::size_t>(r)];
        const QString texts[2] = {entry.filePath, entry.name};
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* item = FavouritesGrid->item(r, column);
            if (!item) {
                item = new QTableWidgetItem;
                FavouritesGrid->setItem(r, column, item);
            }
            if (item->text() != texts[column])
                item->setText(texts[column]);
        }
    }
    const int selected = m_model.selectedRow();
    if (selected >= 1) {
        FavouritesGrid->setCurrentCell(selected - 1, 0);
        FavouritesGrid->scrollToItem(FavouritesGrid->item(selected - 1, 0));
    } else {
        FavouritesGrid->setCurrentCell(-1, -1);
        FavouritesGrid->clearSelection();
    }

    const FavouritesEditorControls controls = m_model.controls();
    // Set only when it differs, so that the cursor stays where the user types.
    if (NameEdit->text() != m_model.nameText())
        NameEdit->setText(m_model.nameText());
    NameEdit->setEnabled(controls.nameField);
    RepointButton->setEnabled(controls.repoint);
    MoveUpButton->setEnabled(controls.up);
    MoveDownButton->setEnabled(controls.down);
    DeleteButton->setEnabled(controls.remove);
    AddButton->setEnabled(controls.add);
}

void FavouritesEditor::selectRow(int tableRow)
{
    m_model.selectRow(tableRow + 1);
    showModel();
}

void FavouritesEditor::nameEdited(const QString& text)
{
    m_model.rename(text);
    showModel();
}

QString FavouritesEditor::chooseCartFile()
{
    QString picked = dialogs().openFile(this, {m_openDialogTitle, m_openDialogFilter, m_chooserFile});
    if (!picked.isEmpty())
        m_chooserFile = picked;
    return picked;
}

void FavouritesEditor::repointFavourite()
{
    const int selected = m_model.selectedRow();
    if (selected < 1)
        return;
    // The chooser starts at the entry's own file.
    m_chooserFile = m_model.rows()[static_cast<std::size_t>(selected - 1)].filePath;
    m_model.repoint(chooseCartFile());
    showModel();
}

void FavouritesEditor::moveUp()
{
    m_model.moveUp();
    showModel();
}

void FavouritesEditor::moveDown()
{
    m_model.moveDown();
    showModel();
}

void FavouritesEditor::deleteFavourite()
{
    m_model.remove();
    showModel();
}

void FavouritesEditor::addFavourite()
{
    // The chooser starts where its last use left it.
    m_model.add(chooseCartFile());
    showModel();
}

void FavouritesEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    OKButton->setFocus();
}

}  // namespace tafelton

/*
 * Shows a list of favourites in a grid and lets the user rename, re-point, move, delete and add
 * entries, every change being made in m_model. The handlers share one path: they call the model,
 * then showModel, which redraws the grid, its selection, the name field and the button states. The
 * grid counts rows from 0 and the model's selection counts from 1, so the number is converted
 * wherever the two meet. setFavourites loads the list before a showing, and favourites() gives the
 * rows back afterwards.
 */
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

// The buttons stand in a column right of the grid, whose right edge is at 8 + 569 = 577. Their
// tops line up with it: the first starts at 16 like the grid, the last ends at 248 + 41 = 289, the
// grid's bottom edge.
QPushButton* pictureButton(QWidget* parent, const char* name, int picture, int top)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(584, top, 41, 41);
    button->setIcon(pictureIcon(picture));
    button->setIconSize(QSize(32, 32));
    // A push button in a dialog is auto-default unless told otherwise, and Enter would then press
    // it while it has the focus.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

FavouritesEditor::FavouritesEditor(QWidget* parent) : ProgramDialog(parent, QSize(653, 398))
{
    setObjectName(QStringLiteral("FavouritesEditor"));

    m_favouritesGroup = new QGroupBox(this);
    m_favouritesGroup->setGeometry(8, 8, 633, 337);

    // The header row is the grid's header: it never scrolls and is never an
    // entry.
    m_favouritesGrid = new QTableWidget(0, 2, m_favouritesGroup);
    m_favouritesGrid->setObjectName(QStringLiteral("FavouritesGrid"));
    m_favouritesGrid->setGeometry(8, 16, 569, 273);
    // A new table has no header items, and the column header accessors dereference them, so both
    // must exist before a header text is read or set.
    m_favouritesGrid->setHorizontalHeaderItem(0, new QTableWidgetItem);
    m_favouritesGrid->setHorizontalHeaderItem(1, new QTableWidgetItem);
    m_favouritesGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_favouritesGrid->horizontalHeader()->resizeSection(0, 261);
    m_favouritesGrid->horizontalHeader()->setStretchLastSection(true);
    m_favouritesGrid->verticalHeader()->hide();
    m_favouritesGrid->verticalHeader()->setDefaultSectionSize(18);
    m_favouritesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_favouritesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells only display. A name changes through the name field and so passes through the model
    // first.
    m_favouritesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_favouritesGrid->setWordWrap(false);
    // Cutting in the middle keeps both the start of a long path and its file name in sight.
    m_favouritesGrid->setTextElideMode(Qt::ElideMiddle);

    m_repointButton = new QPushButton(m_favouritesGroup);
    m_repointButton->setObjectName(QStringLiteral("RepointButton"));
    m_repointButton->setGeometry(8, 304, 129, 25);
    m_repointButton->setAutoDefault(false);
    m_nameEdit = new QLineEdit(m_favouritesGroup);
    m_nameEdit->setObjectName(QStringLiteral("NameEdit"));
    m_nameEdit->setGeometry(144, 304, 433, 21);
    m_nameEdit->setMaxLength(32767);
    m_moveUpButton = pictureButton(m_favouritesGroup, "MoveUpButton", kPictureMoveUp, 16);
    m_deleteButton = pictureButton(m_favouritesGroup, "DeleteButton", kPictureRemove, 104);
    m_addButton = pictureButton(m_favouritesGroup, "AddButton", kPictureAdd, 160);
    m_moveDownButton = pictureButton(m_favouritesGroup, "MoveDownButton", kPictureMoveDown, 248);

    m_okButton = new QPushButton(this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setGeometry(560, 360, 75, 25);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setGeometry(480, 360, 75, 25);
    m_cancelButton->setAutoDefault(false);

    // The signal also comes when only the column changes: going from column 0 to column 1 within
    // row 2 gives row == previousRow, and the model is left alone.
    connect(m_favouritesGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (row != previousRow)
            selectRow(row);
    });
    // Every change the user makes, typed, pasted, cut or undone; not the
    // texts the dialog puts there itself.
    connect(m_nameEdit, &QLineEdit::textEdited, this, &FavouritesEditor::nameEdited);
    connect(m_repointButton, &QPushButton::clicked, this, &FavouritesEditor::repointFavourite);
    connect(m_moveUpButton, &QPushButton::clicked, this, &FavouritesEditor::moveUp);
    connect(m_moveDownButton, &QPushButton::clicked, this, &FavouritesEditor::moveDown);
    connect(m_deleteButton, &QPushButton::clicked, this, &FavouritesEditor::deleteFavourite);
    connect(m_addButton, &QPushButton::clicked, this, &FavouritesEditor::addFavourite);
    // Both buttons just close the dialog with a result. The edited rows stay in m_model until the
    // next setFavourites, so it is the result that tells a caller whether to take them.
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    showModel();
}

QString FavouritesEditor::fileColumnHeader() const
{
    return m_favouritesGrid->horizontalHeaderItem(0)->text();
}

void FavouritesEditor::setFileColumnHeader(const QString& text)
{
    m_favouritesGrid->horizontalHeaderItem(0)->setText(text);
}

QString FavouritesEditor::nameColumnHeader() const
{
    return m_favouritesGrid->horizontalHeaderItem(1)->text();
}

void FavouritesEditor::setNameColumnHeader(const QString& text)
{
    m_favouritesGrid->horizontalHeaderItem(1)->setText(text);
}

void FavouritesEditor::setFavourites(const std::vector<Favourite>& list)
{
    m_model.open(list);
    showModel();
}

// Can be called after any change to the model. Without the blocker, setCurrentCell would emit
// currentCellChanged, which leads to selectRow and back into this method halfway through the
// redraw.
void FavouritesEditor::showModel()
{
    // What the dialog shows here is no choice of the user's.
    const QSignalBlocker blocker(m_favouritesGrid);
    const std::vector<Favourite>& rows = m_model.rows();
    m_favouritesGrid->setRowCount(m_model.rowCount());
    for (int r = 0; r < m_model.rowCount(); ++r) {
        const Favourite& entry = rows[static_cast<std::size_t>(r)];
        const QString texts[2] = {entry.filePath, entry.name};
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* item = m_favouritesGrid->item(r, column);
            // Rows added by setRowCount start without items. The table owns the items set here and
            // deletes them when their row goes.
            if (!item) {
                item = new QTableWidgetItem;
                m_favouritesGrid->setItem(r, column, item);
            }
            if (item->text() != texts[column])
                item->setText(texts[column]);
        }
    }
    // Counted from 1: selection 3 is grid row 2, and a value below 1 means that no entry is
    // selected.
    const int selected = m_model.selectedRow();
    if (selected >= 1) {
        m_favouritesGrid->setCurrentCell(selected - 1, 0);
        m_favouritesGrid->scrollToItem(m_favouritesGrid->item(selected - 1, 0));
    } else {
        // Qt keeps the current cell and the highlighted selection apart, so both are cleared.
        m_favouritesGrid->setCurrentCell(-1, -1);
        m_favouritesGrid->clearSelection();
    }

    const FavouritesEditorControls controls = m_model.controls();
    // Set only when it differs, so that the cursor stays where the user types.
    if (m_nameEdit->text() != m_model.nameText())
        m_nameEdit->setText(m_model.nameText());
    m_nameEdit->setEnabled(controls.nameField);
    m_repointButton->setEnabled(controls.repoint);
    m_moveUpButton->setEnabled(controls.up);
    m_moveDownButton->setEnabled(controls.down);
    m_deleteButton->setEnabled(controls.remove);
    m_addButton->setEnabled(controls.add);
}

// Grid row 0 becomes 1, and the -1 that the grid reports for no current cell becomes 0, which
// showModel reads as no selection.
void FavouritesEditor::selectRow(int tableRow)
{
    m_model.selectRow(tableRow + 1);
    showModel();
}

// Runs at every keystroke. The redraw copies the name into the grid, and touches the field itself
// only if the model holds a different text from the one typed.
void FavouritesEditor::nameEdited(const QString& text)
{
    m_model.rename(text);
    showModel();
}

// Returns an empty string when no file comes back; m_chooserFile then keeps its value, so the next
// chooser starts at the same place.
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
    // As a public slot this can be called whatever the button's state, and without a selection the
    // index below would be -1.
    if (selected < 1)
        return;
    // The chooser starts at the entry's own file.
    m_chooserFile = m_model.rows()[static_cast<std::size_t>(selected - 1)].filePath;
    // An empty choice is passed on too. m_chooserFile has moved to this entry's file even then, so
    // a following addFavourite starts there.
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
    // Done at each showing, so the focus starts on OK and not where it was when the dialog last
    // closed.
    m_okButton->setFocus();
}

}  // namespace tafelton

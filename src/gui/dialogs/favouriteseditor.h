#pragma once

#include "models/favourites/favouriteseditormodel.h"

#include "gui/base/programdialog.h"

#include <QString>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tafelton {

// Edits the whole list of favourites at once: a grid of cart file and name,
// with the selected entry's name field and buttons to re-point, move, delete
// and add. It works on a copy (FavouritesEditorModel); only OK hands it back.
// Its texts come from the language table by the components' object names and
// the properties.
class FavouritesEditor : public ProgramDialog {
    Q_OBJECT
    // Title and filter of its cart open dialog.
    Q_PROPERTY(QString openDialogTitle MEMBER m_openDialogTitle)
    Q_PROPERTY(QString openDialogFilter MEMBER m_openDialogFilter)
    // The grid's column headers: the cart file, the name.
    Q_PROPERTY(QString fileColumnHeader READ fileColumnHeader WRITE setFileColumnHeader)
    Q_PROPERTY(QString nameColumnHeader READ nameColumnHeader WRITE setNameColumnHeader)

public:
    explicit FavouritesEditor(QWidget* parent = nullptr);

    QString openDialogTitle() const { return m_openDialogTitle; }
    QString openDialogFilter() const { return m_openDialogFilter; }
    QString fileColumnHeader() const;
    void setFileColumnHeader(const QString& text);
    QString nameColumnHeader() const;
    void setNameColumnHeader(const QString& text);

    // Before each use: the grid holds the list, row 1 selected when there is
    // one.
    void setFavourites(const std::vector<Favourite>& list);
    // The grid's entries as the user left them.
    const std::vector<Favourite>& favourites() const { return m_model.rows(); }

public slots:
    void repointFavourite();  // re-point
    void moveUp();            // up
    void moveDown();          // down
    void deleteFavourite();   // delete
    void addFavourite();      // add

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString chooseCartFile();
    void selectRow(int tableRow);
    void nameEdited(const QString& text);
    // Shows the model: the grid, its selection, the name field, the buttons.
    void showModel();

    FavouritesEditorModel m_model;
    QGroupBox* m_favouritesGroup = nullptr;
    QTableWidget* m_favouritesGrid = nullptr;
    QPushButton* m_repointButton = nullptr;  // change the file of the selected favourite
    QLineEdit* m_nameEdit = nullptr;
    QPushButton* m_moveUpButton = nullptr;    // up
    QPushButton* m_moveDownButton = nullptr;  // down
    QPushButton* m_deleteButton = nullptr;    // delete
    QPushButton* m_addButton = nullptr;       // add
    QPushButton* m_okButton = nullptr;        // OK
    QPushButton* m_cancelButton = nullptr;    // Cancel
    QString m_openDialogTitle;
    QString m_openDialogFilter;
    QString m_chooserFile;  // where the cart chooser starts
};

}  // namespace tafelton

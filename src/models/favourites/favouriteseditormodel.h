#pragma once

#include "models/favourites/favouritesfile.h"

#include <QString>
#include <vector>

namespace tafelton {

// Which of the editor's controls are offered. Adding always is.
struct FavouritesEditorControls {
    bool nameField = false;
    bool repoint = false;
    bool remove = false;
    bool up = false;
    bool down = false;
    bool add = true;

    bool operator==(const FavouritesEditorControls&) const = default;
};

// The favourites editor's working copy: one grid row per favourite under a
// header row, the selected row, the name field's text and which controls
// apply. Rows count from 1 (row 0 is the header and never an entry);
// selectedRow 0 means none. Only the dialog's OK hands the rows back to the
// list. Free of widgets, so that a test drives it as the dialog does.
class FavouritesEditorModel {
public:
    // Fills the grid from the list and selects row 1 when there is one.
    void open(const std::vector<Favourite>& list);

    // Row r is entry r - 1.
    const std::vector<Favourite>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int selectedRow() const { return m_selectedRow; }
    // The name field: the selected row's name. With no row selected it keeps
    // what it showed last, disabled.
    QString nameText() const { return m_nameText; }
    FavouritesEditorControls controls() const;

    // The user selected a grid row; anything but an entry row is none.
    void selectRow(int row);
    // The name field's text as the user left it, at every change.
    void rename(const QString& name);
    // The selected row points to another cart file; its name stays.
    void repoint(const QString& path);
    // The selected row moves, and the selection with it.
    void moveUp();
    void moveDown();
    // Deletes the selected row, without a question. The row that took its
    // place is selected, else the new last row, else none.
    void remove();
    // Appends a row for a cart file, named after it, and selects it.
    void add(const QString& path);

private:
    void showModel();

    std::vector<Favourite> m_rows;
    int m_selectedRow = 0;
    QString m_nameText;
};

}  // namespace tafelton

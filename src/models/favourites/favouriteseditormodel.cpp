/*
 * Edits a private copy of the favourites through a one-based row selection, where row r is entry r
 * - 1 and 0 means no selection. Each operation that moves the selection finishes with showModel,
 * which brings the name text in line with the selected row. Nothing here touches the file or the
 * list the copy came from.
 */
#include "models/favourites/favouriteseditormodel.h"

#include "wall/slottable.h"

#include <algorithm>
#include <utility>

namespace tafelton {

void FavouritesEditorModel::open(const std::vector<Favourite>& list)
{
    m_rows = list;
    // A name left from the last use would be shown for nothing.
    m_nameText.clear();
    m_selectedRow = m_rows.empty() ? 0 : 1;
    showModel();
}

FavouritesEditorControls FavouritesEditorModel::controls() const
{
    FavouritesEditorControls c;
    const bool any = m_selectedRow >= 1;
    // With three rows and row 3 selected, up is offered and down is not; with row 0 all but add
    // are off.
    c.nameField = c.repoint = c.remove = any;
    c.up = any && m_selectedRow > 1;
    c.down = any && m_selectedRow < rowCount();
    return c;
}

void FavouritesEditorModel::showModel()
{
    // With no row selected the old text is left standing, which is why open clears it first.
    if (m_selectedRow >= 1)
        m_nameText = m_rows[static_cast<std::size_t>(m_selectedRow - 1)].name;
}

void FavouritesEditorModel::selectRow(int row)
{
    m_selectedRow = row >= 1 && row <= rowCount() ? row : 0;
    showModel();
}

void FavouritesEditorModel::rename(const QString& name)
{
    m_nameText = name;
    // With no row selected only the field's text changes.
    if (m_selectedRow >= 1)
        m_rows[static_cast<std::size_t>(m_selectedRow - 1)].name = name;
}

void FavouritesEditorModel::repoint(const QString& path)
{
    if (m_selectedRow < 1 || path.isEmpty())
        return;
    m_rows[static_cast<std::size_t>(m_selectedRow - 1)].filePath = path;
}

void FavouritesEditorModel::moveUp()
{
    const int s = m_selectedRow;
    if (s <= 1)
        return;
    // Row s is entry s - 1, so moving row 3 up swaps entries 1 and 2 and selects row 2.
    std::swap(m_rows[static_cast<std::size_t>(s - 2)], m_rows[static_cast<std::size_t>(s - 1)]);
    m_selectedRow = s - 1;
    showModel();
}

void FavouritesEditorModel::moveDown()
{
    const int s = m_selectedRow;
    if (s < 1 || s >= rowCount())
        return;
    std::swap(m_rows[static_cast<std::size_t>(s - 1)], m_rows[static_cast<std::size_t>(s)]);
    m_selectedRow = s + 1;
    showModel();
}

void FavouritesEditorModel::remove()
{
    const int s = m_selectedRow;
    if (s < 1)
        return;
    m_rows.erase(m_rows.begin() + (s - 1));
    // Deleting row 3 of 3 selects row 2, deleting row 1 of 3 keeps 1, and deleting the sole row
    // gives 0, the value for none.
    m_selectedRow = std::min(s, rowCount());
    showModel();
}

void FavouritesEditorModel::add(const QString& path)
{
    if (path.isEmpty())
        return;
    m_rows.push_back({BaseName(path), path});
    m_selectedRow = rowCount();
    showModel();
}

}  // namespace tafelton

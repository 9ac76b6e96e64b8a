/*
 * Keeps the list of favourites and the selected index, and opens a favourite's cart through the
 * document. Changes made by adding, deleting or replacing are announced with listChanged and then
 * written to the file at once. An index of -1 means nothing is selected.
 */
#include "favourites/favourites.h"

#include "app/dialogservice.h"
#include "documents/cartdocument.h"
#include "i18n/languagelines.h"
#include "settings/settingsstore.h"

#include <QDir>
#include <QFileInfo>

namespace tafelton {

Favourites::Favourites(CartDocument& document, const LanguageLines& lines, DialogService& dialogs,
                       QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_document(document), m_lines(lines), m_dialogs(dialogs), m_dialogParent(dialogParent)
{
}

QString Favourites::favouritesFolder() const
{
    if (!m_favouritesFolder.isEmpty())
        return m_favouritesFolder;
    return applicationDataFolder() + QStringLiteral("/Dravonel Software/Tafelton");
}

QString Favourites::filePath() const
{
    return favouritesFolder() + QStringLiteral("/fav.sav");
}

void Favourites::inform(int line)
{
    m_dialogs.information(m_dialogParent, m_lines[line]);
}

void Favourites::select(int index)
{
    m_selected = index;
    emit selectionChanged(index);
}

void Favourites::loadAtStart()
{
    const QString folder = favouritesFolder();
    // mkpath also succeeds when the folder already exists. After a failure the code still goes on
    // to look for the file.
    if (!QDir().mkpath(folder))
        inform(18);
    const QString file = filePath();
    if (!QFileInfo::exists(file)) {
        inform(19);
        return;
    }
    m_list = readFavouritesFile(file);
    m_selected = -1;
    emit listChanged();
}

void Favourites::savefavorites()
{
    writeFavouritesFile(filePath(), m_list);
}

void Favourites::FavoritenComboChange(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_list.size())
        return;
    // Kept so that a refused discard can put the selection back. The new index is announced before
    // the checks, so a missing or rejected file leaves it selected.
    const int previous = m_selected;
    select(index);
    const QString path = m_list[static_cast<std::size_t>(index)].FilePath;
    if (!QFileInfo::exists(path)) {
        inform(20);
        return;
    }
    // A folder, a pipe or a huge file of that name is no cart; nothing is
    // stopped for it.
    if (!m_document.checkCartFile(path))
        return;
    if (!m_document.confirmDiscard()) {
        select(previous);
        return;
    }
    m_document.openCartFile(path);
}

void Favourites::DelFavoritClick()
{
    if (m_selected < 0 || static_cast<std::size_t>(m_selected) >= m_list.size())
        return;
    // The bounds check above keeps the iterator valid; the index is reset before listeners hear of
    // the shorter list.
    m_list.erase(m_list.begin() + m_selected);
    m_selected = -1;
    emit listChanged();
    savefavorites();
}

void Favourites::addFavourite(const TFavoritElement& entry)
{
    m_list.push_back(entry);
    emit listChanged();
    savefavorites();
    // Selected only after listChanged, when listeners can already know the entry: the fourth
    // favourite gets index 3.
    select(static_cast<int>(m_list.size()) - 1);
}

void Favourites::replaceAll(const std::vector<TFavoritElement>& list)
{
    m_list = list;
    m_selected = -1;
    emit listChanged();
    savefavorites();
}

void Favourites::release()
{
    // Empties the memory only; the file keeps its entries.
    m_list.clear();
    m_selected = -1;
    emit listChanged();
}

}  // namespace tafelton

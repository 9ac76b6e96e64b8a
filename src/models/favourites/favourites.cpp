/*
 * Keeps the list of favourites and the selected index in memory and brings views, file and cart
 * document into step with them. A change of the list goes to memory first, then to the views
 * through listChanged, then to disk, so a failed write leaves views and memory agreeing. Choosing
 * runs the other way: the index is checked, the cart file looked at, and then the document opens
 * it. The interactive choice and the remote one differ in when they move the selection and in how
 * they report a refusal.
 */
#include "models/favourites/favourites.h"

#include "models/base/dialogservice.h"
#include "models/base/errors.h"
#include "models/documents/cartdocument.h"
#include "models/documents/cartfile.h"
#include "models/files/regularfile.h"
#include "models/i18n/languagelines.h"
#include "models/settings/settingsstore.h"

#include <QDir>
#include <QFileInfo>

namespace tafelton {

Favourites::Favourites(CartDocument& document, const LanguageLines& lines, DialogService& dialogs,
                       QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_document(document), m_lines(lines), m_dialogs(dialogs), m_dialogParent(dialogParent)
{}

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

void Favourites::inform(LanguageLine line)
{
    m_dialogs.information(m_dialogParent, m_lines[line]);
}

// Emits even when index equals the current selection, so a list widget that has moved on its own
// is set back as well.
void Favourites::select(int index)
{
    m_selected = index;
    emit selectionChanged(index);
}

void Favourites::loadAtStart()
{
    const QString folder = favouritesFolder();
    // mkpath also returns true when the folder already exists, so false means that there is no
    // folder to write into.
    const bool folderMade = QDir().mkpath(folder);
    if (!folderMade)
        inform(LanguageLine::FavouritesFolderNotCreated);
    const QString file = filePath();
    if (!QFileInfo::exists(file)) {
        inform(LanguageLine::NoFavouritesFile);
        // Said once: an empty list on file keeps the message from coming
        // back at every start, on air. Without a folder there is nowhere to
        // keep it, and line 18 has said so.
        if (folderMade)
            writeFavouritesFile(file, {});
        return;
    }
    // If reading throws, the assignment never happens: list and selection stay as they were and no
    // signal goes out.
    m_list = readFavouritesFile(file);
    m_selected = -1;
    emit listChanged();
}

void Favourites::writeFile()
{
    writeFavouritesFile(filePath(), m_list);
}

void Favourites::chooseFavourite(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_list.size())
        return;
    // Kept for the Cancel path below. The selection moves before any check, so a missing or
    // refused cart file stays selected; only a refused discard restores the old entry. With entry
    // 2 shown and 5 chosen, Cancel emits 5 and then 2.
    const int previous = m_selected;
    select(index);
    const QString path = m_list[static_cast<std::size_t>(index)].filePath;
    if (!QFileInfo::exists(path)) {
        inform(LanguageLine::CartFileNotFound);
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

// Checks run before the selection moves, so a refusal from them leaves the views alone. Once
// select has run, a failed open is still reported as a refusal, but the new entry stays selected.
Favourites::QuietChoice Favourites::chooseWithoutAsking(int index)
{
    using Refusal = QuietChoice::Refusal;
    if (index < 0 || static_cast<std::size_t>(index) >= m_list.size())
        return {Refusal::NoSuchFavourite, {}};
    // Tested before the file is looked at, so with unsaved changes the answer is UnsavedChanges
    // even when the cart is missing.
    if (m_document.isModified())
        return {Refusal::UnsavedChanges, {}};
    const QString path = m_list[static_cast<std::size_t>(index)].filePath;
    const FileRefusal refusal = regularFileRefusal(path, kMaxCartFileBytes);
    if (refusal != FileRefusal::None) {
        const QString why = refusal == FileRefusal::Missing ? QStringLiteral("%1 is not there.")
            : refusal == FileRefusal::TooLarge              ? QStringLiteral("%1 is too large for a cart.")
                                                            : QStringLiteral("%1 is not a file.");
        return {Refusal::CartNotReadable, why.arg(QDir::toNativeSeparators(path))};
    }
    select(index);
    try {
        if (!m_document.openCartFile(path))
            return {Refusal::CartNotReadable,
                    QStringLiteral("%1 could not be opened.").arg(QDir::toNativeSeparators(path))};
    } catch (const Error& e) {
        return {Refusal::LoadFailed, e.message()};
    }
    return {};
}

void Favourites::deleteFavourite()
{
    if (m_selected < 0 || static_cast<std::size_t>(m_selected) >= m_list.size())
        return;
    // The button sits right beside the list: one slip of the mouse must not
    // cost a favourite.
    QString question = m_lines[LanguageLine::DeleteFavouriteQuestion];
    // An empty language line falls back to English, so the question is never blank.
    if (question.isEmpty())
        question = QStringLiteral("Delete the favourite \"%1\"?");
    if (!m_dialogs.confirm(m_dialogParent, question.replace(QStringLiteral("%1"), m_list[m_selected].name)))
        return;
    m_list.erase(m_list.begin() + m_selected);
    // Reset before listChanged, because views rebuild from selected() while the signal runs and
    // the old index may now be past the end.
    m_selected = -1;
    emit listChanged();
    writeFile();
}

void Favourites::addFavourite(const Favourite& entry)
{
    m_list.push_back(entry);
    emit listChanged();
    writeFile();
    // Reached only when the write succeeded. Three entries become four, and index 3 is selected.
    select(static_cast<int>(m_list.size()) - 1);
}

void Favourites::replaceAll(const std::vector<Favourite>& list)
{
    m_list = list;
    m_selected = -1;
    emit listChanged();
    writeFile();
}

void Favourites::release()
{
    m_list.clear();
    m_selected = -1;
    emit listChanged();
}

}  // namespace tafelton

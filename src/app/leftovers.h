#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tafelton {

// What a killed save of ours can leave behind, and where to look for it.
struct LeftoverPlaces {
    // Folders of carts: "<name>.cart.XXXXXX" beside an existing "<name>.cart".
    QStringList cartFolders;
    // Files the program keeps for itself (favourites, settings): their
    // "<file>.XXXXXX" beside them.
    QStringList ownFiles;
    // Lock files of the settings writer ("<pid>\n<program>\n<host>..."):
    // removed when the process named in them is gone.
    QStringList lockFiles;
};

// Who we are: only files of this user, last changed before this process
// started, are taken for ours.
struct LeftoverOwner {
    unsigned userId = 0;
    QDateTime processStart;
    qint64 processId = 0;
};

// Removes the leftovers that are provably ours: our name pattern, a plain
// file (no link), our user, older than this process. Call it only while no
// other wall runs (this start holds the wall's lock), so that no save of
// another is under way. Returns what it removed. GUI thread, at start.
QStringList removeLeftovers(const LeftoverPlaces& places, const LeftoverOwner& owner);

}  // namespace tafelton

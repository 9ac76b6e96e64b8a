#include "app/leftovers.h"

#include "models/files/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace tafelton {

namespace {

// A folder with more names than this is not searched further: a start
// must not hang on a huge shared folder.
constexpr int kMostNamesPerFolder = 2000;

// A plain file of ours, last changed before we started. lstat: a link is
// never followed, so nothing outside the folder is touched.
bool isOursAndOld(const QString& path, const LeftoverOwner& owner)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode) || info.st_uid != owner.userId)
        return false;
    const QDateTime changed =
        QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
    return changed < owner.processStart;
}

bool removeIfOurs(const QString& path, const LeftoverOwner& owner, QStringList& removed)
{
    if (!isOursAndOld(path, owner) || !QFile::remove(path))
        return false;
    removed << path;
    return true;
}

bool isCart(const QString& name)
{
    return name.endsWith(QStringLiteral(".cart"), Qt::CaseInsensitive) && name.size() > 5;
}

// Temporary copies in folder whose target passes the test and exists.
void removeTemporaries(const QString& folder, const QString& nameFilter, bool (*isTarget)(const QString&),
                       const QString& onlyTarget, const LeftoverOwner& owner, QStringList& removed)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({nameFilter}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    int looked = 0;
    for (const QString& name : names) {
        if (++looked > kMostNamesPerFolder)
            return;
        const QString target = atomicWriteTarget(name);
        if (target.isEmpty() || (isTarget && !isTarget(target)) || (!onlyTarget.isEmpty() && target != onlyTarget))
            continue;
        if (!QFileInfo(dir.filePath(target)).isFile())
            continue;
        removeIfOurs(dir.filePath(name), owner, removed);
    }
}

// The process the lock names is gone (or is this one, whose number a dead
// holder happened to have): the lock is stale.
bool holderIsGone(const QString& lockPath, const LeftoverOwner& owner)
{
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program))
        return false;  // unreadable: not provably stale
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return false;  // held on another machine sharing the folder
    if (pid == owner.processId)
        return true;
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

QStringList removeLeftovers(const LeftoverPlaces& places, const LeftoverOwner& owner)
{
    QStringList removed;
    QSet<QString> searched;
    for (const QString& folder : places.cartFolders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || searched.contains(canonical))
            continue;
        searched.insert(canonical);
        removeTemporaries(canonical, QStringLiteral("*.??????"), isCart, {}, owner, removed);
    }
    for (const QString& file : places.ownFiles) {
        const QFileInfo info(file);
        removeTemporaries(info.absolutePath(), info.fileName() + QStringLiteral(".??????"), nullptr, info.fileName(),
                          owner, removed);
    }
    for (const QString& lock : places.lockFiles)
        if (holderIsGone(lock, owner))
            removeIfOurs(lock, owner, removed);
    return removed;
}

}  // namespace tafelton

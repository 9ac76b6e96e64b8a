// What a killed save left behind, removed at start only when it is
// provably ours: the writer's name pattern beside the file it stands for, a
// plain file of this user's, older than this process; a settings lock only
// when the process named in it is gone.

#include "app/leftovers.h"
#include "models/files/atomicfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tafelton;

namespace {

TEST(AtomicWriteTarget, KnowsTheWritersTemporaryNamesOnly)
{
    const struct {
        const char* name;
        const char* target;
    } cases[] = {
        {"show.cart.k3XbQ9", "show.cart"}, {"fav.sav.AAAAAA", "fav.sav"}, {"show.cart.k3XbQ", ""},  // five
        {"show.cart.k3XbQ9Z", ""},  // seven: the dot is not where it belongs
        {"show.cart.k3-bQ9", ""},          {"show.cart.k3XbQü", ""},      {".k3XbQ9", ""},         {"show.cart", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(atomicWriteTarget(QString::fromUtf8(c.name)), QString::fromUtf8(c.target)) << c.name;
}

class Leftovers : public ::testing::Test {
protected:
    QTemporaryDir carts;
    QTemporaryDir config;
    // A second back: the file system stamps a new file with a clock that
    // runs up to a tick behind, so a file made right after a start taken
    // now could look older than the process.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    const LeftoverOwner owner{unsigned(::getuid()), start, qint64(::getpid())};

    QString make(const QTemporaryDir& dir, const QString& name, int secondsOld = 3600)
    {
        const QString path = dir.filePath(name);
        tafelton::test::writeBytes(path, "12\r\nBed\r\n");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(start.addSecs(-secondsOld), QFileDevice::FileModificationTime));
        return path;
    }
};

TEST_F(Leftovers, OnlyCompleteCopiesOfOursBesideTheirCartGo)
{
    make(carts, QStringLiteral("show.cart"));
    make(carts, QStringLiteral("notes.txt"));
    const QString copy = make(carts, QStringLiteral("show.cart.k3XbQ9"));
    const QString second = make(carts, QStringLiteral("show.cart.Zz0099"));
    const QStringList kept = {
        make(carts, QStringLiteral("gone.cart.k3XbQ9")),       // its cart is not there
        make(carts, QStringLiteral("show.cart.k3XbQ")),        // not the pattern
        make(carts, QStringLiteral("notes.txt.k3XbQ9")),       // not a cart
        make(carts, QStringLiteral("show.cart.NeW123"), -60),  // newer than this process
    };
    // A link with the pattern's name is not followed, nor removed.
    const QString link = carts.filePath(QStringLiteral("show.cart.L1nk00"));
    ASSERT_TRUE(QFile::link(carts.filePath(QStringLiteral("notes.txt")), link));

    // A folder named twice (through another spelling) is searched once.
    const QStringList removed = removeLeftovers({{carts.path(), carts.path() + QStringLiteral("/.")}, {}, {}}, owner);
    EXPECT_EQ(QSet<QString>(removed.begin(), removed.end()), (QSet<QString>{copy, second}));
    EXPECT_FALSE(QFile::exists(copy));
    for (const QString& path : kept)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(carts.filePath(QStringLiteral("show.cart"))));

    // Another user's file with our name is not ours.
    const QString foreign = make(carts, QStringLiteral("show.cart.F0r31g"));
    if (::chown(QFile::encodeName(foreign).constData(), owner.userId + 1, gid_t(-1)) == 0) {
        EXPECT_TRUE(removeLeftovers({{carts.path()}, {}, {}}, owner).isEmpty());
        EXPECT_TRUE(QFile::exists(foreign));
    }
}

TEST_F(Leftovers, OwnFilesLoseTheirCopiesAndAStaleSettingsLockGoes)
{
    const QString settings = make(config, QStringLiteral("tafelton2.conf"));
    const QString copy = make(config, QStringLiteral("tafelton2.conf.q1W2e3"));
    const QString other = make(config, QStringLiteral("other.conf.q1W2e3"));
    make(config, QStringLiteral("other.conf"));

    // A lock whose holder was killed: the lock file stays behind.
    const QString lockPath = settings + QStringLiteral(".lock");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(lockPath);
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFile::exists(lockPath));

    // Not yet older than this process: kept.
    EXPECT_FALSE(removeLeftovers({{}, {}, {lockPath}}, owner).contains(lockPath));
    QFile lockFile(lockPath);
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lockFile.setFileTime(start.addSecs(-60), QFileDevice::FileModificationTime));
    lockFile.close();

    const QStringList removed = removeLeftovers({{}, {settings}, {lockPath}}, owner);
    EXPECT_EQ(removed, (QStringList{copy, lockPath}));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(settings));

    // A lock held by a process that lives stays.
    QLockFile live(lockPath);
    ASSERT_TRUE(live.tryLock(0));
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lockFile.setFileTime(start.addSecs(-60), QFileDevice::FileModificationTime));
    lockFile.close();
    const LeftoverOwner another{owner.userId, owner.processStart, owner.processId + 100000};
    EXPECT_TRUE(removeLeftovers({{}, {}, {lockPath}}, another).isEmpty());
    EXPECT_TRUE(QFile::exists(lockPath));
}

}  // namespace

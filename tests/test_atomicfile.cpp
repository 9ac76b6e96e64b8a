// The one writer of the program's files, where the disk or the rights say no.
// Each case runs in a child process: a file-size limit or a user switched to
// must not outlive the case, and a signal that kills the writer kills only
// the child.

#include "models/base/errors.h"
#include "models/files/atomicfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tafelton;

namespace {

const QByteArray kOld = "the cart as it was\r\n";

// In the child: writes, prints the outcome to stderr for the parent's
// pattern, and exits 0 when the write succeeded, 3 when it threw.
[[noreturn]] void writeAndExit(const QString& path, const QByteArray& bytes)
{
    try {
        writeFileAtomically(path, bytes);
        std::cerr << "written" << std::endl;
        std::_Exit(0);
    } catch (const Error& e) {
        std::cerr << e.message().toStdString() << std::endl;
        std::_Exit(3);
    }
}

// Rights stop root only after it has become someone else.
[[noreturn]] void writeUnprivileged(const QString& path, const QByteArray& bytes)
{
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
        std::cerr << "cannot leave root" << std::endl;
        std::_Exit(4);
    }
    writeAndExit(path, bytes);
}

// As the program runs: the signal the limit raises is handled at start.
[[noreturn]] void writeWithFileSizeLimit(rlim_t bytesAllowed, const QString& path, const QByteArray& bytes)
{
    ignoreFileSizeSignal();
    const rlimit limit{bytesAllowed, bytesAllowed};
    setrlimit(RLIMIT_FSIZE, &limit);
    writeAndExit(path, bytes);
}

class AtomicFileDeathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkdir(folder));
        target = folder + QStringLiteral("/show.cart");
        test::writeBytes(target, kOld);
    }
    void TearDown() override
    {
        // Back to rights the clean-up can work with.
        chmod(QFile::encodeName(folder).constData(), 0755);
    }

    // The file's mode is set when it exists.
    void setModes(mode_t folderMode, mode_t fileMode)
    {
        // The unprivileged user must reach the folder at all.
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0755), 0);
        if (QFile::exists(target)) {
            ASSERT_EQ(chmod(QFile::encodeName(target).constData(), fileMode), 0);
        }
        ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), folderMode), 0);
    }

    QStringList strayFiles() const
    {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("show.cart"));
        return names;
    }

    QTemporaryDir dir;
    QString folder;
    QString target;
};

}  // namespace

TEST_F(AtomicFileDeathTest, FileSizeLimitFailsTheSaveWithItsReasonKeepsTheOldFileAndTheProgramRuns)
{
    // The first 4 KiB go through, the next write fails: the reason used to
    // be lost on that path ("Unknown error"), and the signal the limit
    // raises used to kill the program.
    const QByteArray big(10000, 'x');
    EXPECT_EXIT(writeWithFileSizeLimit(4096, target, big), ::testing::ExitedWithCode(3),
                "Cannot write .*show\\.cart: File too large");
    EXPECT_EQ(test::fileBytes(target), kOld);
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(' ').toStdString();
}

TEST_F(AtomicFileDeathTest, ReadOnlyFolderWithAWritableFileIsWrittenInPlace)
{
    setModes(0555, 0666);
    EXPECT_EXIT(writeUnprivileged(target, "new content\r\n"), ::testing::ExitedWithCode(0), "written");
    EXPECT_EQ(test::fileBytes(target), QByteArray("new content\r\n"));
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(' ').toStdString();
}

TEST_F(AtomicFileDeathTest, WhereNeitherFolderNorFileMayBeWrittenTheReasonIsGivenAndTheFileKept)
{
    struct Case {
        const char* name;
        bool fileExists;
        const char* reason;
    };
    const Case cases[] = {
        {"read-only file", true, "Existing file .*show\\.cart is not writable"},
        {"no file to write in place", false, "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.fileExists) {
            ASSERT_TRUE(QFile::remove(target));
        }
        setModes(0555, 0444);
        EXPECT_EXIT(writeUnprivileged(target, "new content\r\n"), ::testing::ExitedWithCode(3),
                    std::string("Cannot create .*show\\.cart: ") + c.reason);
        EXPECT_EQ(QFile::exists(target), c.fileExists);
        if (c.fileExists) {
            EXPECT_EQ(test::fileBytes(target), kOld);
        }
        EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(' ').toStdString();
    }
}

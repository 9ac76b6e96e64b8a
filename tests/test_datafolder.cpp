#include "models/base/datafolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tafelton;

namespace {

// A program folder bin/ inside a prefix, with lang/ made where a case says.
struct Layout {
    const char* name;
    bool langBeside;
    bool langInShare;
    bool langBesideIsAFile;  // a stray file named "lang" is no data folder
    const char* expected;    // "bin", "share" (the installed data folder)
};

const Layout kLayouts[] = {
    {"build tree or copied folder", true, false, false, "bin"},
    {"installed", false, true, false, "share"},
    {"both: the copy beside the program wins", true, true, false, "bin"},
    {"neither: beside, where the missing catalogue is reported", false, false, false, "bin"},
    {"a file named lang beside", false, true, true, "share"},
};

TEST(DataFolder, FoundBesideTheProgramElseInTheInstalledShareFolder)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        QTemporaryDir prefix;
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        const QString share = QDir::cleanPath(bin + QStringLiteral("/" TAFELTON_DATA_FROM_BIN));
        ASSERT_TRUE(QDir().mkpath(bin));
        if (layout.langBeside) {
            ASSERT_TRUE(QDir().mkpath(bin + QStringLiteral("/lang")));
        }
        if (layout.langBesideIsAFile) {
            QFile stray(bin + QStringLiteral("/lang"));
            ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
        }
        if (layout.langInShare) {
            ASSERT_TRUE(QDir().mkpath(share + QStringLiteral("/lang")));
        }

        const QString expected = QString::fromLatin1(layout.expected) == QLatin1String("bin") ? bin : share;
        EXPECT_EQ(dataFolderFor(bin).toStdString(), expected.toStdString());
        // The program's folder as the system may give it: with a trailing
        // separator or a detour.
        EXPECT_EQ(dataFolderFor(bin + QStringLiteral("/")).toStdString(), expected.toStdString());
        EXPECT_EQ(dataFolderFor(bin + QStringLiteral("/../bin")).toStdString(), expected.toStdString());
    }
}

}  // namespace

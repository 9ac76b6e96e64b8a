#include "models/base/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef TAFELTON_DATA_FROM_BIN
#define TAFELTON_DATA_FROM_BIN "../share/tafelton"
#endif

namespace tafelton {

namespace {
bool holdsData(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("/lang")).isDir();
}
}  // namespace

QString dataFolderFor(const QString& executableFolder)
{
    QString beside = QDir::cleanPath(executableFolder);
    if (holdsData(beside))
        return beside;
    // The relative way from the installed program to its data is fixed when
    // the build is configured, so a package can be moved to another prefix.
    QString installed = QDir::cleanPath(beside + QLatin1Char('/') + QStringLiteral(TAFELTON_DATA_FROM_BIN));
    if (holdsData(installed))
        return installed;
    return beside;
}

QString dataFolder()
{
    return dataFolderFor(QCoreApplication::applicationDirPath());
}

}  // namespace tafelton

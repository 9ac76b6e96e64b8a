#pragma once

#include <QString>

namespace tafelton {

// Where the program's data files (the folders "lang" and "docs") are, for
// an executable in executableFolder: beside it when it has them there (the
// build tree, a folder copied as a whole), else the installed share folder
// relative to it (bin/../share/tafelton). When neither holds them, the
// executable's folder, so that what is missing is reported there. No
// trailing separator. Any thread.
QString dataFolderFor(const QString& executableFolder);

// The same for the running program. Needs the application object.
QString dataFolder();

}  // namespace tafelton

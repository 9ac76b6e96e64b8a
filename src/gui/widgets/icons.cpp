#include "gui/widgets/icons.h"

#include "models/base/version.h"

#include <QDir>
#include <iterator>

namespace tafelton {

namespace {

// Named as in the freedesktop icon naming rules, which the built-in
// drawings follow too (pictures/ beside this file).
const char* const kThemeNames[] = {"document-new",
                                   "document-open",
                                   "document-save",
                                   "edit-delete",
                                   "bookmark-new",
                                   "document-save-as",
                                   "go-up",
                                   "go-down",
                                   "list-remove",
                                   "list-add",
                                   "media-playback-stop",
                                   "audio-input-microphone",
                                   "audio-headphones",
                                   "tafelton-prelisten-stop"};

QIcon builtInApplicationIcon()
{
    // The sizes made at build time (WxH.png) keep small icons crisp; the
    // drawing itself serves every other size.
    QIcon icon;
    const QDir folder(QStringLiteral(":/icon"));
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const int size = name.section(QLatin1Char('x'), 0, 0).toInt();
        icon.addFile(folder.filePath(name), QSize(size, size));
    }
    icon.addFile(folder.filePath(kApplicationId + QStringLiteral(".svg")));
    return icon;
}

}  // namespace

QIcon pictureIcon(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kThemeNames)))
        return {};
    const QString name = QString::fromLatin1(kThemeNames[index]);
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/pictures/") + name + QStringLiteral(".svg")));
}

QIcon applicationIcon()
{
    return QIcon::fromTheme(kApplicationId, builtInApplicationIcon());
}

}  // namespace tafelton

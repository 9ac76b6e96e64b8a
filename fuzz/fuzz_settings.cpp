// The settings key read from any bytes in its file, through every reader
// the program uses at start.

#include "inputfile.h"
#include "models/base/errors.h"
#include "models/settings/storedsettings.h"
#include "models/soundoutput/outputsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

using namespace tafelton;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString root = fuzz::scratchFolder() + QStringLiteral("/settings");
    SettingsStore store(root);
    const QString file = store.keyFile(kSettingsKey);
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)
            || out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size)
            || !out.flush())
            std::abort();
    }
    try {
        readStateColors(store);
    } catch (const Error&) {
    }
    for (const char* name : {"alwaysontop", "autostop"}) {
        try {
            readSwitch(store, QString::fromLatin1(name));
        } catch (const Error&) {
        }
    }
    try {
        readButtonFont(store);
    } catch (const Error&) {
    }
    try {
        readOutputChoice(store);
    } catch (const Error&) {
    }
    // The language choice is read by the language list, which needs dialogs
    // and a window: read here by hand.
    if (store.openKey(kSettingsKey, true)) {
        const QString value = QStringLiteral("sprachid");
        try {
            if (store.valueExists(value)) {
                store.readString(value);
                store.readInteger(value);
            }
        } catch (const Error&) {
        }
        store.closeKey();
    }
    return 0;
}

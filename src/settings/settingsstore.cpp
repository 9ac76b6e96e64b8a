/*
 * Keeps named integers and strings in one INI file per key path. OpenKey() turns the path into a
 * file and holds it as a QSettings; reads and writes work on that object until CloseKey() syncs
 * and drops it. With no key open, writes do nothing, ReadString() gives empty text and
 * ReadInteger() throws. A value's type is recorded by the group it is stored under.
 */
#include "settings/settingsstore.h"

#include "app/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <limits>

namespace tafelton {

namespace {

// One group per type: a value lives in exactly one of them.
const QString kIntegers = QStringLiteral("integer/");
const QString kStrings = QStringLiteral("string/");

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

}  // namespace

SettingsStore::SettingsStore(const QString& configRoot)
    : m_root(configRoot.isEmpty() ? configFolder() : configRoot)
{
}

SettingsStore::~SettingsStore()
{
    CloseKey();
}

// "Software\Maker\program\" becomes Maker/program.conf below the root. Empty parts from doubled or
// trailing separators are dropped; a path with nothing left gives an empty result, which OpenKey()
// refuses.
QString SettingsStore::keyFile(const QString& keyPath) const
{
    QString path = keyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Every per-user key lives below "Software"; the configuration folder
    // plays that part here.
    if (!parts.isEmpty() && parts.first().compare(QStringLiteral("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.isEmpty())
        return {};
    return m_root + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral(".conf");
}

// The key held before is closed first, so after a failed open no key is open at all. With create
// set only the folder is made here; QSettings writes the file itself once there are values to
// sync.
bool SettingsStore::OpenKey(const QString& keyPath, bool create)
{
    CloseKey();
    const QString file = keyFile(keyPath);
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    if (info.exists()) {
        if (!info.isFile() || !info.isReadable())
            return false;
    } else {
        if (!create || !QDir().mkpath(info.absolutePath()))
            return false;
    }
    m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (m_settings->status() != QSettings::NoError) {
        m_settings.reset();
        return false;
    }
    return true;
}

bool SettingsStore::ValueExists(const QString& name) const
{
    return m_settings && (m_settings->contains(kIntegers + name) || m_settings->contains(kStrings + name));
}

std::int32_t SettingsStore::ReadInteger(const QString& name) const
{
    if (!m_settings || !m_settings->contains(kIntegers + name)) {
        // The integer group has just been ruled out, so a name that exists here is a string.
        if (ValueExists(name))
            throw Error(QStringLiteral("The setting \"%1\" is not an integer.").arg(name));
        throw Error(QStringLiteral("The setting \"%1\" does not exist.").arg(name));
    }
    bool ok = false;
    // Parsed as 64 bits, so that 2147483648 is read whole and then refused by the range check
    // instead of being cut to 32 bits.
    const qlonglong value = m_settings->value(kIntegers + name).toString().trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw Error(QStringLiteral("The setting \"%1\" is not a valid integer.").arg(name));
    return static_cast<std::int32_t>(value);
}

QString SettingsStore::ReadString(const QString& name) const
{
    if (!m_settings)
        return {};
    if (m_settings->contains(kIntegers + name))
        throw Error(QStringLiteral("The setting \"%1\" is not a string.").arg(name));
    return m_settings->value(kStrings + name).toString();
}

void SettingsStore::WriteInteger(const QString& name, std::int32_t value)
{
    if (!m_settings)
        return;
    m_settings->remove(kStrings + name);
    m_settings->setValue(kIntegers + name, QString::number(value));
}

void SettingsStore::WriteString(const QString& name, const QString& value)
{
    if (!m_settings)
        return;
    // An integer left under the same name would make ReadString() throw although a string was just
    // written.
    m_settings->remove(kIntegers + name);
    m_settings->setValue(kStrings + name, value);
}

void SettingsStore::CloseKey()
{
    if (m_settings) {
        m_settings->sync();
        m_settings.reset();
    }
}

QString applicationDataFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The size check leaves a bare "/" as it is.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

}  // namespace tafelton

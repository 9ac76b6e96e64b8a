/*
 * Keeps typed values in a map between openKey, which reads the whole file, and closeKey, which
 * writes it back if a write took place. Reads and writes in between touch only the map, so nothing
 * reaches the disk before the key is closed. One key is open at a time. The type of a value is the
 * group its name is filed under, as in "integer/oscport".
 */
#include "models/settings/settingsstore.h"

#include "models/base/errors.h"
#include "models/files/atomicfile.h"
#include "models/files/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <limits>

namespace tafelton {

namespace {

// One group per type: a value lives in exactly one of them.
const QString kIntegers = QStringLiteral("integer/");
const QString kStrings = QStringLiteral("string/");

// Far above what the program stores (a MIDI map of a few KB at most); a
// larger file is not taken for the key.
constexpr qint64 kMaxKeyFileBytes = qint64{4} << 20;

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

}  // namespace

SettingsStore::SettingsStore(const QString& configRoot) : m_root(configRoot.isEmpty() ? configFolder() : configRoot) {}

SettingsStore::~SettingsStore()
{
    // Every user closes the key itself; one that did not has lost its chance
    // to hear of a failure.
    try {
        closeKey();
    } catch (const Error&) {
    }
}

// "Software\\Maker\\program\\" becomes Maker/program.conf below the root. The trailing separator
// leaves no empty part, and "Software" is dropped in any case of letters. A path with nothing
// beyond it gives empty text, which openKey refuses.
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

bool SettingsStore::openKey(const QString& keyPath, bool create)
{
    // Writes what an earlier key still holds, so an Error about that key's file can come out of
    // this call. When opening then fails, no key is open.
    closeKey();
    const QString file = keyFile(keyPath);
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    if (info.exists()) {
        if (!info.isFile() || !info.isReadable())
            return false;
    } else {
        // Makes only the folder; the file itself first appears when closeKey has a written value
        // to save.
        if (!create || !QDir().mkpath(info.absolutePath()))
            return false;
    }
    SettingsValues values;
    if (info.exists()) {
        try {
            const RegularFileBytes read = readRegularFile(file, kMaxKeyFileBytes);
            // A file that cannot be read must not pass for an empty key: closeKey writes the whole
            // map, and the next stored choice would wipe out all the others.
            if (read.refusal != FileRefusal::None)
                return false;
            values = parseSettingsFile(read.bytes);
        } catch (const Error&) {
            return false;
        }
    }
    // The members change only here, after every way to fail is past.
    m_file = file;
    m_values = std::move(values);
    m_changed = false;
    m_open = true;
    return true;
}

bool SettingsStore::valueExists(const QString& name) const
{
    return m_open && (m_values.contains(kIntegers + name) || m_values.contains(kStrings + name));
}

std::int32_t SettingsStore::readInteger(const QString& name) const
{
    if (!m_open || !m_values.contains(kIntegers + name)) {
        // Tells the two failures apart: a name that exists but not as an integer is a string. With
        // no key open, the value is said not to exist.
        if (valueExists(name))
            throw Error(QStringLiteral("The setting \"%1\" is not an integer.").arg(name));
        throw Error(QStringLiteral("The setting \"%1\" does not exist.").arg(name));
    }
    bool ok = false;
    // Parsed wider than the result, so 3000000000 is read correctly and then refused, not wrapped
    // into a negative number.
    const qlonglong value = m_values.value(kIntegers + name).trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw Error(QStringLiteral("The setting \"%1\" is not a valid integer.").arg(name));
    return static_cast<std::int32_t>(value);
}

QString SettingsStore::readString(const QString& name) const
{
    // With no key open this gives empty text, where readInteger throws.
    if (!m_open)
        return {};
    if (m_values.contains(kIntegers + name))
        throw Error(QStringLiteral("The setting \"%1\" is not a string.").arg(name));
    return m_values.value(kStrings + name);
}

void SettingsStore::writeInteger(const QString& name, std::int32_t value)
{
    if (!m_open)
        return;
    // The string of the same name must go, or the value would have two types and readString would
    // refuse it.
    m_values.remove(kStrings + name);
    m_values.insert(kIntegers + name, QString::number(value));
    // Set even when the value is the same as before, so the file is written again.
    m_changed = true;
}

void SettingsStore::writeString(const QString& name, const QString& value)
{
    if (!m_open)
        return;
    m_values.remove(kIntegers + name);
    m_values.insert(kStrings + name, value);
    m_changed = true;
}

void SettingsStore::closeKey()
{
    if (!m_open)
        return;
    const bool changed = m_changed;
    // The state is taken out and reset before the write. If that throws, the key is already
    // closed, the unsaved values are gone, and a second closeKey, such as the destructor's, does
    // nothing.
    const SettingsValues values = std::move(m_values);
    m_values.clear();
    m_open = false;
    m_changed = false;
    if (changed)
        writeFileAtomically(m_file, settingsFileBytes(values));
}

QString applicationDataFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Stops at one character, so the root folder "/" stays whole while "/data//" becomes "/data".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

}  // namespace tafelton

#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class QSettings;

namespace tafelton {

// The per-user key of the program's lasting choices.
inline const QString kSettingsKey = QStringLiteral("Software\\Dravonel Software\\tafelton2\\");

// A per-user key of named values, each a 32-bit integer or a string, kept in
// a file below the user's configuration folder. Every user opens the key,
// reads or writes its group of values and closes it again.
//
// A value keeps its type, so reading it as the other type is an error that
// names the value. GUI thread only.
class SettingsStore {
public:
    // configRoot: the folder that holds the key files; empty means the user's
    // configuration folder ($XDG_CONFIG_HOME, else ~/.config).
    explicit SettingsStore(const QString& configRoot = QString());
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // keyPath like "Software\\Maker\\program\\". False when the key cannot be
    // opened (or created, with create set).
    bool OpenKey(const QString& keyPath, bool create);
    bool ValueExists(const QString& name) const;
    // Throws Error when the value is missing or not an integer.
    std::int32_t ReadInteger(const QString& name) const;
    // Absent reads as empty text; throws Error when the value is an integer.
    QString ReadString(const QString& name) const;
    void WriteInteger(const QString& name, std::int32_t value);
    void WriteString(const QString& name, const QString& value);
    // Writes what changed; a key that cannot be written is left as it was.
    void CloseKey();

    // The file that holds a key.
    QString keyFile(const QString& keyPath) const;

private:
    QString m_root;
    std::unique_ptr<QSettings> m_settings;
};

// The user's application-data folder, without a trailing separator
// ($XDG_DATA_HOME, else ~/.local/share).
QString applicationDataFolder();

}  // namespace tafelton

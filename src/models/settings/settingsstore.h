#pragma once

#include "models/settings/settingsfile.h"

#include <QString>
#include <cstdint>

namespace tafelton {

// The per-user key of the program's lasting choices.
inline const QString kSettingsKey = QStringLiteral("Software\\Dravonel Software\\tafelton2\\");

// A per-user key of named values, each a 32-bit integer or a string, kept in
// a file below the user's configuration folder. Every user opens the key,
// reads or writes its group of values and closes it again.
//
// A value keeps its type, so reading it as the other type is an error that
// names the value. The file is read whole at openKey and written whole at
// closeKey. GUI thread only.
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
    bool openKey(const QString& keyPath, bool create);
    bool valueExists(const QString& name) const;
    // Throws Error when the value is missing or not an integer.
    std::int32_t readInteger(const QString& name) const;
    // Absent reads as empty text; throws Error when the value is an integer.
    QString readString(const QString& name) const;
    void writeInteger(const QString& name, std::int32_t value);
    void writeString(const QString& name, const QString& value);
    // Writes the key when a value was written, through the program's atomic
    // writer: on failure the file stays as it was and tafelton::Error names
    // it and the reason ("No space left on device"). Closed either way.
    void closeKey();

    // The file that holds a key.
    QString keyFile(const QString& keyPath) const;

private:
    QString m_root;
    bool m_open = false;
    bool m_changed = false;
    QString m_file;
    SettingsValues m_values;
};

// The user's application-data folder, without a trailing separator
// ($XDG_DATA_HOME, else ~/.local/share).
QString applicationDataFolder();

}  // namespace tafelton

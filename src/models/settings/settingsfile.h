#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace tafelton {

// The text of the settings key's file: INI sections of "name=value" lines,
// in the form the toolkit's own settings class reads and writes, so a file
// written by either reads the same in both. Values are texts; a key below a
// section is "section/name", one outside every section (the "General"
// section) is its bare name.
using SettingsValues = QMap<QString, QString>;

// Never fails: a line that is neither a section nor "name=value" is passed
// over. A value the toolkit would read as a list of texts ("a, b", written
// by hand) reads as its texts joined by ", ".
SettingsValues parseSettingsFile(const QByteArray& bytes);

// Every value, in sections, escaped so that it reads back exactly.
QByteArray settingsFileBytes(const SettingsValues& values);

}  // namespace tafelton

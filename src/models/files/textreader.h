#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace tafelton {

// Turns the bytes of one text field into a QString; a file kind with a rule
// of its own passes it.
using TextDecoder = std::function<QString(const QByteArray&)>;

// The rule of every text file the program reads: a field that is valid UTF-8
// is read as such, any other as Windows-1252, the code page that files
// written on Windows hold. Decided field by field, so a file that mixes both
// (an old cart with titles added here) loses nothing.
QString decodeUtf8OrWindows1252(const QByteArray& bytes);

// False when text holds a character TextReader would take as a line end, drop
// or take as the end of the file; a writer checks its text fields with it so
// what it writes reads back the same.
bool survivesTextReader(const QString& text);

// Reads the text files the program shares its rules with (cart files,
// favourites, language files): one value per line, read field by field.
//
// The whole file is read at construction, so the file is never held open
// while the caller works on the values. Lines end at LF, with or without a CR
// before it; a lone CR is not a line end and is dropped from texts; the first
// byte 26 (Ctrl-Z) ends the file, as older editors wrote it as an end marker.
class TextReader {
public:
    // Throws tafelton::Error naming the file when it cannot be opened or read.
    explicit TextReader(const QString& path, TextDecoder decode = decodeUtf8OrWindows1252);
    // Reads bytes the caller already took from the file path names.
    TextReader(const QString& path, const QByteArray& bytes, TextDecoder decode = decodeUtf8OrWindows1252);

    const QString& path() const { return m_path; }

    // True when nothing but the end of the file is left.
    bool atEnd() const { return m_pos >= m_data.size(); }

    // An integer field: control characters and blanks before it are passed
    // over, line ends included; the number is the run of up to 32 characters
    // above blank that follows, decimal or hexadecimal (prefix "$", "x", "X",
    // "0x" or "0X"), with an optional sign, in the signed 32-bit range. The
    // rest of its line is passed over. At the end of the file it reads as 0.
    // Throws tafelton::Error naming the file and fieldName for anything else.
    std::int32_t readInteger(const QString& fieldName);

    // A text field: the rest of the current line without its line end, blanks
    // kept; empty at the end of the file.
    QString readText();

private:
    void endAtMark();
    void skipToNextLine();
    int lineAt(qsizetype pos) const;

    QString m_path;
    TextDecoder m_decode;
    QByteArray m_data;
    qsizetype m_pos = 0;
};

}  // namespace tafelton

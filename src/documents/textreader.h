#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace tafelton {

// Turns the bytes of one text field into a QString. Text files are 8-bit and
// the 8-bit encoding on Linux is UTF-8, so that is the default; a file kind
// that needs another encoding, or a fallback, passes its own.
using TextDecoder = std::function<QString(const QByteArray&)>;

// QString::fromUtf8. Invalid sequences become U+FFFD, so a field holding them
// does not survive a read and a write byte for byte.
QString decodeUtf8(const QByteArray& bytes);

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
    explicit TextReader(const QString& path, TextDecoder decode = decodeUtf8);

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
    void skipToNextLine();
    int lineAt(qsizetype pos) const;

    QString m_path;
    TextDecoder m_decode;
    QByteArray m_data;
    qsizetype m_pos = 0;
};

}  // namespace tafelton

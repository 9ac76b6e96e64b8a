/*
 * Converts between the bytes of an INI file, in the form Qt's own settings use, and a flat map
 * from "section/name" keys to text. Parsing goes line by line, sending keys through unescapeKey()
 * and values through beforeComment() and then unescapeValue(); writing groups the keys by section
 * and applies escapeKey() and escapeValue(). Each escaping function and its counterpart must
 * change together, or a saved setting comes back under another key or with other text. Lines that
 * make no sense are skipped without an error.
 */
#include "models/settings/settingsfile.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace tafelton {

namespace {

const QString kGeneral = QStringLiteral("General");

bool isHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char16_t c)
{
    // The caller must have checked isHexDigit(). Setting bit 0x20 turns a capital into its small
    // letter: "B" is 0x42, becomes 0x62, and gives 11.
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// "%XX" and "%UXXXX" stand for the character of that code, "\" for "/".
QString unescapeKey(const QString& key)
{
    QString result;
    for (qsizetype i = 0; i < key.size();) {
        const QChar ch = key.at(i);
        if (ch == QLatin1Char('\\')) {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != QLatin1Char('%') || i + 1 >= key.size()) {
            result += ch;
            ++i;
            continue;
        }
        // "U" is no hex digit, so the two forms cannot be confused: "%20" is a blank and "%U20AC"
        // the euro sign.
        const bool wide = key.at(i + 1) == QLatin1Char('U');
        const qsizetype first = i + 1 + (wide ? 1 : 0);
        const int digits = wide ? 4 : 2;
        bool ok = first + digits <= key.size();
        const ushort code = ok ? key.mid(first, digits).toUShort(&ok, 16) : 0;
        // A code cut short or not in hex leaves the percent sign as plain text and moves on by one
        // character, so "50%zz" stays as it is.
        if (!ok) {
            result += ch;
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

QByteArray escapeKey(const QString& key)
{
    QByteArray result;
    for (const QChar qch : key) {
        const char16_t ch = qch.unicode();
        // A real backslash falls to the "%5C" form below, so a bare one in the file can only mean
        // a slash.
        if (ch == '/') {
            result += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            result += static_cast<char>(ch);
        } else if (ch <= 0xFF) {
            // Padded because the reader takes exactly two digits: a tab must be "%09", not "%9".
            // The wide form likewise needs its four, and a character outside the basic plane goes
            // out as two of them, one for each surrogate.
            result += '%' + QByteArray::number(ch, 16).rightJustified(2, '0').toUpper();
        } else {
            result += "%U" + QByteArray::number(ch, 16).rightJustified(4, '0').toUpper();
        }
    }
    return result;
}

void chopTrailingBlanks(QString& text, qsizetype limit)
{
    while (text.size() > limit && (text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\t'))))
        text.chop(1);
}

// The value part of a line up to a comment: a ";" outside quotes.
QString beforeComment(const QString& raw)
{
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar ch = raw.at(i);
        // Skips the character after a backslash, so an escaped quote does not open or close a
        // quoted part and an escaped ";" does not end the value.
        if (ch == QLatin1Char('\\'))
            ++i;
        else if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (ch == QLatin1Char(';') && !quoted)
            return raw.left(i);
    }
    return raw;
}

// A value as the toolkit reads it: blanks around it dropped unless quoted,
// backslash escapes, and commas outside quotes separating list items.
QString unescapeValue(const QString& raw)
{
    QStringList items;
    QString text;
    bool quoted = false;
    bool wasQuoted = false;
    bool list = false;
    // Trailing blanks are chopped down to this length and no further, which protects blanks that
    // were written as escapes: "a\t" followed by two plain blanks loses those two but keeps the
    // tab.
    qsizetype chopLimit = 0;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < raw.size() && (raw.at(i) == QLatin1Char(' ') || raw.at(i) == QLatin1Char('\t')))
            ++i;
        chopLimit = text.size();
    };
    skipBlanks();
    while (i < raw.size()) {
        const char16_t ch = raw.at(i).unicode();
        if (ch == '\\') {
            if (++i >= raw.size())
                break;
            const char16_t code = raw.at(i++).unicode();
            switch (code) {
            case 'a': text += QLatin1Char('\a'); break;
            case 'b': text += QLatin1Char('\b'); break;
            case 'f': text += QLatin1Char('\f'); break;
            case 'n': text += QLatin1Char('\n'); break;
            case 'r': text += QLatin1Char('\r'); break;
            case 't': text += QLatin1Char('\t'); break;
            case 'v': text += QLatin1Char('\v'); break;
            case '"':
            case '?':
            case '\'':
            case '\\': text += QChar(code); break;
            case 'x': {
                if (i >= raw.size() || !isHexDigit(raw.at(i).unicode()))
                    break;
                char16_t value = 0;
                // Takes as many hex digits as follow and keeps the low 16 bits. Because the length
                // is open, escapeValue() has to guard a hex digit that comes right after such a
                // code.
                while (i < raw.size() && isHexDigit(raw.at(i).unicode()))
                    value = static_cast<char16_t>((value << 4) + hexValue(raw.at(i++).unicode()));
                text += QChar(value);
                break;
            }
            default:
                if (code >= '0' && code <= '7') {
                    char16_t value = code - '0';
                    // Octal works the same way: "\101" is 64 + 1 = 65, the letter A.
                    while (i < raw.size() && raw.at(i) >= QLatin1Char('0') && raw.at(i) <= QLatin1Char('7'))
                        value = static_cast<char16_t>((value << 3) + (raw.at(i++).unicode() - '0'));
                    text += QChar(value);
                }
                break;  // any other escaped character is dropped
            }
            chopLimit = text.size();
        } else if (ch == '"') {
            ++i;
            wasQuoted = true;
            quoted = !quoted;
            // Blanks after the closing quote must go here, since wasQuoted turns off the chopping
            // at the end of the item.
            if (!quoted)
                skipBlanks();
        } else if (ch == ',' && !quoted) {
            if (!wasQuoted)
                chopTrailingBlanks(text, chopLimit);
            list = true;
            items << text;
            text.clear();
            wasQuoted = false;
            ++i;
            skipBlanks();
        } else {
            text += raw.at(i++);
        }
    }
    if (!wasQuoted)
        chopTrailingBlanks(text, chopLimit);
    // Undoes the "@" that escapeValue() puts in front: "@@home" becomes "@home".
    if (!list)
        return text.startsWith(QStringLiteral("@@")) ? text.mid(1) : text;
    items << text;
    // A list is flattened to one text: a,b is returned as "a, b". Saved again, that text is quoted
    // for its comma and then reads back unchanged.
    return items.join(QStringLiteral(", "));
}

QByteArray escapeValue(const QString& value)
{
    // The toolkit reads "@" at the start as the mark of a typed value.
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    QByteArray result;
    bool needsQuotes = false;
    bool escapeNextIfHexDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        // Inside quotes a ";" does not start a comment and a "," does not split the value when it
        // is read back.
        if (ch == ';' || ch == ',' || ch == '=' || ch == '#')
            needsQuotes = true;
        // A digit after "\x.." would be read as part of the code.
        if (escapeNextIfHexDigit && isHexDigit(ch)) {
            // The flag stays set, since this code is open-ended too: character 1 followed by "ab"
            // is written "\x1\x61\x62". The first character that is not a hex digit clears it.
            result += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (ch) {
        case '\a': result += "\\a"; break;
        case '\b': result += "\\b"; break;
        case '\f': result += "\\f"; break;
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '\t': result += "\\t"; break;
        case '\v': result += "\\v"; break;
        case '"': result += "\\\""; break;
        case '\\': result += "\\\\"; break;
        default:
            // Both halves must be converted together, as UTF-8 has a form for the whole character
            // alone; the extra step skips the second half.
            if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                result += text.mid(i, 2).toUtf8();
                ++i;
            } else if (ch <= 0x1F || ch == 0x7F || QChar::isSurrogate(ch)) {
                // Controls go as escapes, and so does half a surrogate pair,
                // which has no UTF-8 form.
                result += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfHexDigit = true;
            } else {
                result += QString(QChar(ch)).toUtf8();
            }
        }
    }
    // The reader drops plain blanks at either end unless they are quoted. Tabs need no test here,
    // having become "\t" above.
    if (needsQuotes || result.startsWith(' ') || result.endsWith(' '))
        return '"' + result + '"';
    return result;
}

}  // namespace

SettingsValues parseSettingsFile(const QByteArray& bytes)
{
    SettingsValues values;
    QString section;
    const QString text = QString::fromUtf8(bytes);
    // Splitting before unescaping is sound because the writer turns line breaks inside keys and
    // values into escapes, so an entry never spans two lines.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype end = trimmed.indexOf(QLatin1Char(']'));
            // Without a closing bracket the length is -1, which takes the rest of the line as the
            // name.
            const QString name = trimmed.mid(1, end < 0 ? -1 : end - 1).trimmed();
            // "[General]" holds the keys that have no section, so they get no prefix. A section
            // really called General is written "[%General]" and gets the prefix "General/".
            if (name.compare(kGeneral, Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare(QStringLiteral("%General"), Qt::CaseInsensitive) == 0)
                section = kGeneral + QLatin1Char('/');
            else
                section = unescapeKey(name) + QLatin1Char('/');
            continue;
        }
        // The first "=" divides the line, so a value may contain more of them; one inside a key is
        // written as "%3D".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = unescapeKey(line.left(equals).trimmed());
        if (key.isEmpty())
            continue;
        values.insert(section + key, unescapeValue(beforeComment(line.mid(equals + 1))));
    }
    return values;
}

QByteArray settingsFileBytes(const SettingsValues& values)
{
    // Sections in the order of their names, as the toolkit writes them.
    QMap<QString, QList<std::pair<QString, QString>>> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Only the first slash makes a section: "a/b/c" goes under [a] as "b\c". A file that has
        // "[a\b]" with the key c yields the same flat key, so its layout may change on saving but
        // its keys do not.
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        const QString name = slash < 0 ? it.key() : it.key().mid(slash + 1);
        sections[section].append({name, it.value()});
    }
    QByteArray bytes;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!bytes.isEmpty())
            bytes += '\n';
        // Keys without a section sort first, their section name being empty, and so [General]
        // leads the file. The "%" keeps a real General section apart; without it, its keys would
        // lose their prefix on the next read.
        const QByteArray name = it.key().isEmpty()                 ? kGeneral.toLatin1()
            : it.key().compare(kGeneral, Qt::CaseInsensitive) == 0 ? '%' + kGeneral.toLatin1()
                                                                   : escapeKey(it.key());
        bytes += '[' + name + "]\n";
        for (const auto& [key, value] : it.value())
            bytes += escapeKey(key) + '=' + escapeValue(value) + '\n';
    }
    return bytes;
}

}  // namespace tafelton

/*
 * Holds a whole text file as raw bytes and hands out its fields through one position, m_pos, that
 * only moves forward. Both constructors cut the data at the end mark, so afterwards the end of
 * m_data is the end of the file for every method. Each read leaves m_pos at the start of a line or
 * at the end, which lets number and text fields be mixed freely. Bytes are decoded per field,
 * after the line has been cut out.
 */
#include "models/files/textreader.h"

#include "models/base/errors.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace tafelton {

namespace {

constexpr char kEndOfFileMark = 26;
// Longer runs are cut here; what is left of the line is passed over like any
// other text after a number.
constexpr qsizetype kMaxNumberLength = 32;

bool isBlankOrControl(char c)
{
    // Where char is signed, bytes from 128 up are negative and would count as blank without the
    // cast.
    return static_cast<unsigned char>(c) <= 32;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

enum class NumberStatus { Ok, Invalid, OutOfRange };

// Takes sign, then prefix, then digits, and sets value only on Ok. "-$80000000" has the magnitude
// 2147483648, which is just within the negative limit; "$80000000" exceeds the positive limit of
// 2147483647 and is OutOfRange.
NumberStatus parseInteger(const QByteArray& token, std::int32_t& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < token.size() && (token[i] == '$' || token[i] == 'x' || token[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < token.size() && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it, such as "-" or "0x", is no number.
    if (i == token.size())
        return NumberStatus::Invalid;

    // The magnitude is checked against the limit of its sign, so both ends of
    // the range are reachable in either base and nothing wraps around.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t magnitude = 0;
    bool tooLarge = false;
    for (; i < token.size(); ++i) {
        const int digit = hexDigit(token[i]);
        if (digit < 0 || digit >= base)
            return NumberStatus::Invalid;
        // Adding stops once the limit is passed, so the 64-bit magnitude cannot overflow however
        // many digits follow; the loop goes on only to look for bad characters.
        if (!tooLarge) {
            magnitude = magnitude * base + digit;
            tooLarge = magnitude > limit;
        }
    }
    // A bad character anywhere in the run says more than the range does.
    if (tooLarge)
        return NumberStatus::OutOfRange;
    // Negated while still 64 bits wide, since 2147483648 has no positive 32-bit form.
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return NumberStatus::Ok;
}

}  // namespace

QString decodeUtf8OrWindows1252(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the field count as an error, instead of
    // being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder windows1252("Windows-1252", QStringDecoder::Flag::Stateless);
    // A Qt built without ICU knows no Windows-1252; Latin-1 still keeps every
    // byte apart, so the text survives a save.
    if (!windows1252.isValid())
        return QString::fromLatin1(bytes);
    return windows1252.decode(bytes);
}

bool survivesTextReader(const QString& text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QChar(kEndOfFileMark));
}

TextReader::TextReader(const QString& path, TextDecoder decode) : m_path(path), m_decode(std::move(decode))
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    m_data = file.readAll();
    // readAll() cannot report a failure through its result, so the file's error state is asked
    // afterwards.
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    endAtMark();
}

TextReader::TextReader(const QString& path, const QByteArray& bytes, TextDecoder decode)
    : m_path(path), m_decode(std::move(decode)), m_data(bytes)
{
    endAtMark();
}

void TextReader::endAtMark()
{
    const qsizetype mark = m_data.indexOf(kEndOfFileMark);
    if (mark >= 0)
        m_data.truncate(mark);
}

std::int32_t TextReader::readInteger(const QString& fieldName)
{
    while (m_pos < m_data.size() && isBlankOrControl(m_data[m_pos]))
        ++m_pos;
    if (m_pos >= m_data.size())
        return 0;

    // Remembered for the error messages: the skipped blanks may include line ends, so the number
    // can stand on a later line than the one the read began on.
    const qsizetype start = m_pos;
    while (m_pos < m_data.size() && m_pos - start < kMaxNumberLength && !isBlankOrControl(m_data[m_pos]))
        ++m_pos;
    const QByteArray token = m_data.mid(start, m_pos - start);

    std::int32_t value = 0;
    switch (parseInteger(token, value)) {
    case NumberStatus::Ok: break;
    case NumberStatus::Invalid:
        throw Error(QStringLiteral("Invalid number \"%1\" in %2 (%3, line %4)")
                        .arg(m_decode(token), m_path, fieldName)
                        .arg(lineAt(start)));
    case NumberStatus::OutOfRange:
        throw Error(QStringLiteral("Number \"%1\" out of range in %2 (%3, line %4)")
                        .arg(m_decode(token), m_path, fieldName)
                        .arg(lineAt(start)));
    }
    // Also consumes the line end right after the number. From "12 abc" the value is 12 and the
    // next field begins on the following line.
    skipToNextLine();
    return value;
}

QString TextReader::readText()
{
    qsizetype end = m_data.indexOf('\n', m_pos);
    if (end < 0)
        end = m_data.size();
    QByteArray line = m_data.mid(m_pos, end - m_pos);
    // The CR of a CR LF and any lone CR alike.
    line.removeIf([](char c) { return c == '\r'; });
    // Steps over the LF, but not past the end when the last line has none. In "ab\r\ncd" (6 bytes)
    // the first read ends at 3 and moves to 4; the second ends at 6 and stays there.
    m_pos = std::min(end + 1, m_data.size());
    return m_decode(line);
}

void TextReader::skipToNextLine()
{
    const qsizetype lf = m_data.indexOf('\n', m_pos);
    m_pos = lf < 0 ? m_data.size() : lf + 1;
}

int TextReader::lineAt(qsizetype pos) const
{
    // Counts the LFs before pos, so the first line is 1.
    return static_cast<int>(std::count(m_data.cbegin(), m_data.cbegin() + pos, '\n')) + 1;
}

}  // namespace tafelton

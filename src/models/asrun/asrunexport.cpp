/*
 * Turns a range of local days into a CSV of the plays in the log. exportLog() checks the two
 * dates, has localDays() turn them into UTC bounds, reads the rows through a read-only
 * AsRunDatabase and passes them to playsAsCsv(). The finished bytes go either to the caller's
 * buffer or to a file. Bad arguments and failures come back as an exit code with a message.
 */
#include "models/asrun/asrunexport.h"

#include "models/files/atomicfile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>

namespace tafelton {

namespace {

// The title 5" mix, live becomes "5"" mix, live". The inner quotes are doubled before the outer
// ones are added, or those would be doubled too.
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::optional<QDate> isoDate(const QString& text)
{
    // The pattern fixes the digits and separators, and the parse after it rejects days that do not
    // exist, such as 2027-02-30.
    static const QRegularExpression kShape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!kShape.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

}  // namespace

UtcRange localDays(const QDate& from, const QDate& to)
{
    UtcRange range;
    range.fromMs = from.startOfDay().toMSecsSinceEpoch();
    // Goes by the calendar, not by adding 24 hours, as a day with a clock change is shorter or
    // longer. In a zone one hour ahead of UTC, 2027-01-03 alone runs from 23:00 UTC on the 2nd to
    // 23:00 UTC on the 3rd.
    range.toMs = to.addDays(1).startOfDay().toMSecsSinceEpoch();
    return range;
}

QString localIsoTime(std::int64_t utcMs, std::int32_t offsetSeconds)
{
    // Uses the offset stored with the play, so the text does not depend on the zone of the machine
    // that exports. Time 0 with 3600 gives 1970-01-01T01:00:00.000+01:00.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone(offsetSeconds));
    return at.toString(Qt::ISODateWithMs);
}

QString utcIsoTime(std::int64_t utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toString(Qt::ISODateWithMs);
}

QByteArray playsAsCsv(const std::vector<PlayRow>& rows)
{
    // Sorts pointers, which leaves the caller's rows untouched and uncopied; they are valid only
    // as long as rows is. Plays with equal starts keep the order they came in.
    std::vector<const PlayRow*> ordered;
    ordered.reserve(rows.size());
    for (const PlayRow& row : rows)
        ordered.push_back(&row);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const PlayRow* a, const PlayRow* b) { return a->startUtcMs < b->startUtcMs; });
    QString csv = QStringLiteral("start,start_utc,slot,title,file,cart,length_ms,played_ms,ending,fired_by\r\n");
    for (const PlayRow* row : ordered) {
        // The order must match the header line above. A play without an ending has an empty
        // played_ms and the word "playing".
        const QStringList fields{
            localIsoTime(row->startUtcMs, row->utcOffsetSeconds),
            utcIsoTime(row->startUtcMs),
            QString::number(row->slot),
            csvField(row->title),
            csvField(row->filePath),
            csvField(row->cartFile),
            QString::number(row->lengthMs),
            row->ended ? QString::number(row->playedMs) : QString(),
            row->ended ? endingKey(row->ending) : QStringLiteral("playing"),
            originKey(row->origin),
        };
        csv += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return csv.toUtf8();
}

int exportLog(const QString& databasePath, const ExportRequest& request, QByteArray& standardOutput, QString& error)
{
    const std::optional<QDate> from = isoDate(request.from);
    const std::optional<QDate> to = isoDate(request.to);
    if (!from || !to) {
        error =
            QStringLiteral("--export-log: \"%1\" is not a date as YYYY-MM-DD").arg(!from ? request.from : request.to);
        return 2;
    }
    // Equal dates pass and mean that one day.
    if (*to < *from) {
        error = QStringLiteral("--export-log: the range ends (%1) before it begins (%2)").arg(request.to, request.from);
        return 2;
    }
    // The CSV is complete before anything is put out, so a failed read leaves an existing target
    // file as it was.
    QByteArray csv;
    try {
        const auto db = AsRunDatabase::open(databasePath, AsRunDatabase::Access::Read);
        const UtcRange range = localDays(*from, *to);
        csv = playsAsCsv(db->plays(range.fromMs, range.toMs));
    } catch (const Error& failure) {
        error = QStringLiteral("The as-run log could not be read: %1").arg(failure.message());
        return 1;
    }
    if (request.file.isEmpty() || request.file == QLatin1String("-")) {
        standardOutput = csv;
        return 0;
    }
    try {
        writeFileAtomically(request.file, csv);
    } catch (const Error& failure) {
        error = failure.message();
        return 1;
    }
    return 0;
}

}  // namespace tafelton

#pragma once

#include "models/asrun/asrundatabase.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

namespace tafelton {

// The instants that bound the local days from..to, both included: from
// the first day's local midnight to the midnight after the last, as ms
// since the epoch (UTC). Any thread.
struct UtcRange {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;  // excluded
};
UtcRange localDays(const QDate& from, const QDate& to);

// A start time in ISO 8601 as it was on the clock of the studio, with its
// offset ("2027-01-03T17:04:05.120+01:00"), and in UTC ("...Z").
QString localIsoTime(std::int64_t utcMs, std::int32_t offsetSeconds);
QString utcIsoTime(std::int64_t utcMs);

// The rows as CSV (RFC 4180: a header row, fields quoted where they hold a
// comma, a quote or a line break, quotes doubled, CRLF after every record),
// in UTF-8, oldest first whatever the order given. Endings and origins in
// the log's own words (playevent.h). Any thread.
QByteArray playsAsCsv(const std::vector<PlayRow>& rows);

// The command line's --export-log FROM TO [FILE]: dates as YYYY-MM-DD, FILE
// "-" or absent for standard output. Reads the database at databasePath
// and writes the CSV (a file atomically). Returns the exit code: 0 with the
// file written, 2 for bad arguments, 1 when the log cannot be read or the
// file written; error then says why, naming the file.
struct ExportRequest {
    QString from;
    QString to;
    QString file;  // empty or "-": standard output
};
int exportLog(const QString& databasePath, const ExportRequest& request, QByteArray& standardOutput, QString& error);

}  // namespace tafelton

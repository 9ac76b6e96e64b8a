/*
 * Reads the plays of a range once, keeps them, and derives a filtered copy from which the totals
 * and the CSV are made. load() and setFilter() both end in refilter(), so a new range keeps the
 * current filter and a new filter needs no database access.
 */
#include "models/asrun/asrunview.h"

#include "models/asrun/asrunexport.h"
#include "models/i18n/languagelines.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <map>

namespace tafelton {

// Rounds down to whole seconds and takes a negative length as 0: 59999 gives "0:59", 3725000 gives
// "1:02:05".
QString playTime(std::int64_t ms)
{
    const std::int64_t seconds = std::max<std::int64_t>(0, ms) / 1000;
    const auto two = [](std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(two(seconds / 60 % 60), two(seconds % 60));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(two(seconds % 60));
}

void AsRunView::load(const QString& databasePath, const QDate& from, const QDate& to)
{
    // An error thrown here or by the query leaves before m_rows is assigned, so the earlier rows
    // stay.
    const auto db = AsRunDatabase::open(databasePath, AsRunDatabase::Access::Read);
    const UtcRange range = localDays(from, to);
    m_rows = db->plays(range.fromMs, range.toMs);
    refilter();
}

void AsRunView::setFilter(const QString& text)
{
    m_filter = text.trimmed();
    refilter();
}

void AsRunView::refilter()
{
    m_shown.clear();
    for (const PlayRow& row : m_rows) {
        if (m_filter.isEmpty() || row.title.contains(m_filter, Qt::CaseInsensitive)
            || row.filePath.contains(m_filter, Qt::CaseInsensitive)
            || row.cartFile.contains(m_filter, Qt::CaseInsensitive))
            m_shown.push_back(row);
    }
}

// For endings and origins the index is the enumerator's value, so the words in the line must stand
// in the enum's order; an index past the last word gives an empty text.
QString AsRunView::lineItem(int line, int index) const
{
    return m_lines.at(line).split(QLatin1Char('|')).value(index);
}

QStringList AsRunView::columnNames() const
{
    return m_lines[LanguageLine::AsRunLogColumns].split(QLatin1Char('|'));
}

QStringList AsRunView::totalColumnNames() const
{
    return m_lines[LanguageLine::AsRunLogTotalsColumns].split(QLatin1Char('|'));
}

QStringList AsRunView::cells(const PlayRow& row) const
{
    // The offset kept in the row sets the clock time shown, not the time zone of the machine
    // reading the log.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(row.startUtcMs, QTimeZone(row.utcOffsetSeconds));
    const QString ending = row.ended
        ? lineItem(static_cast<int>(LanguageLine::AsRunLogEndings), static_cast<int>(row.ending))
        : m_lines[LanguageLine::AsRunLogPlaying];
    return {
        start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        QString::number(row.slot),
        row.title,
        playTime(row.lengthMs),
        row.ended ? playTime(row.playedMs) : QString(),
        ending,
        lineItem(static_cast<int>(LanguageLine::AsRunLogOrigins), static_cast<int>(row.origin)),
        row.filePath,
        row.cartFile,
    };
}

std::vector<AsRunView::Total> AsRunView::totals() const
{
    std::map<QString, Total> byTitle;
    for (const PlayRow& row : m_shown) {
        Total& total = byTitle[row.title];
        total.title = row.title;
        ++total.plays;
        // A play without an end still counts as a play but adds no time.
        total.playedMs += row.ended ? row.playedMs : 0;
    }
    std::vector<Total> list;
    list.reserve(byTitle.size());
    for (auto& [title, total] : byTitle)
        list.push_back(total);
    // The map hands the titles over in order and the sort is stable, so titles with equal time
    // stay sorted by name.
    std::stable_sort(list.begin(), list.end(), [](const Total& a, const Total& b) { return a.playedMs > b.playedMs; });
    return list;
}

QByteArray AsRunView::csv() const
{
    return playsAsCsv(m_shown);
}

}  // namespace tafelton

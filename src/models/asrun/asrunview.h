#pragma once

#include "models/asrun/asrundatabase.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace tafelton {

class LanguageLines;

// What the as-run log window shows: the plays of a range of local days,
// newest first, narrowed by a text, with the totals per title of what is
// shown, and the same as CSV. Free of widgets so that a test can drive it.
// GUI thread only.
class AsRunView {
public:
    explicit AsRunView(const LanguageLines& lines) : m_lines(lines) {}

    // Reads the plays of the days from..to (both included) from the log at
    // databasePath. Throws Error naming the file and the reason; what was
    // shown before stays.
    void load(const QString& databasePath, const QDate& from, const QDate& to);
    // Shows only the plays whose title, file or cart holds the text (any
    // case); empty: every play of the range.
    void setFilter(const QString& text);

    const std::vector<PlayRow>& shown() const { return m_shown; }
    // The texts of a play's columns, in the order of line 154.
    QStringList cells(const PlayRow& row) const;
    QStringList columnNames() const;

    struct Total {
        QString title;
        int plays = 0;
        std::int64_t playedMs = 0;
    };
    // Per title of the plays shown, the most played time first.
    std::vector<Total> totals() const;
    QStringList totalColumnNames() const;

    // The plays shown as CSV (asrunexport.h).
    QByteArray csv() const;

private:
    QString lineItem(int line, int index) const;
    void refilter();

    const LanguageLines& m_lines;
    std::vector<PlayRow> m_rows;
    std::vector<PlayRow> m_shown;
    QString m_filter;
};

// A length in ms as the wall shows one: "m:ss", or "h:mm:ss" from an hour.
QString playTime(std::int64_t ms);

}  // namespace tafelton

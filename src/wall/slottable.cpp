/*
 * Fills and empties the slot records and builds caption text from them. Access by slot number goes
 * through index(), which throws on a number out of range, so clear() then changes no record.
 */
#include "wall/slottable.h"

#include "wall/timetext.h"

#include <stdexcept>

namespace tafelton {

namespace {
const QString kLineBreak = QStringLiteral("\r\n");
}

SlotTable::SlotTable()
{
    // A default record has an empty title; clear() puts the slot number there.
    for (int n = 1; n <= kSlotCount; ++n)
        clear(n);
}

void SlotTable::clear(int slot)
{
    SlotRecord& item = (*this)[slot];
    item.filePath.clear();
    item.title = QString::number(slot);
    item.lengthMs = 0;
    item.assigned = 0;
    item.loop = 0;
}

std::size_t SlotTable::index(int slot)
{
    if (!isValidSlot(slot))
        throw std::out_of_range("slot number outside 1..30");
    return static_cast<std::size_t>(slot - 1);
}

QString emptyCaption(int slot)
{
    return QString::number(slot) + kLineBreak + QStringLiteral("--:--");
}

QString idleCaption(const SlotRecord& item)
{
    // A looping 125000 ms item titled News gives "News", CR LF, "2:05 (L)".
    return item.title + kLineBreak + SecToString(item.lengthMs) + (item.loops() ? kLoopSuffix : QString());
}

QString playingCaption(const SlotRecord& item, std::int32_t remainingMs)
{
    return item.title + kLineBreak + SecToString(remainingMs) + (item.loops() ? kLoopSuffix : QString());
}

QString failureCaption(const SlotRecord& item, const QString& failureText)
{
    return item.title + kLineBreak + SecToString(item.lengthMs) + QStringLiteral(" (") + failureText
        + QStringLiteral(")");
}

QString BaseName(const QString& path)
{
    // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole path. Folders go first so
    // that their dots don't count: "/a.b/news.intro.wav" gives "news.intro".
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.left(dot);
}

}  // namespace tafelton

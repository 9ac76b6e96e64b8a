#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace tafelton {

inline constexpr int kSlotCount = 30;

// One slot's record. Field order and types follow the stored forms the rest
// of the program reads and writes.
struct SlotRecord {
    QString filePath;  // empty for an empty slot
    QString title;     // the slot number in decimal for an empty slot
    std::int32_t lengthMs = 0;
    std::int32_t assigned = 0;  // any non-zero value counts as assigned; writers keep exactly 1
    std::int16_t loop = 0;      // 0 = once, -1 = repeat; any non-zero value counts as on

    bool isAssigned() const { return assigned != 0; }
    bool loops() const { return loop != 0; }
};

// The 30 records, addressed by slot number 1..30.
class SlotTable {
public:
    SlotTable();

    SlotRecord& operator[](int slot) { return m_items.at(index(slot)); }
    const SlotRecord& operator[](int slot) const { return m_items.at(index(slot)); }

    // Empties one slot: what emptyAllSlots does to each.
    void clear(int slot);

    static bool isValidSlot(int slot) { return slot >= 1 && slot <= kSlotCount; }

private:
    static std::size_t index(int slot);
    std::array<SlotRecord, kSlotCount> m_items;
};

// The caption forms: two lines joined by CR LF.
inline const QString kLoopSuffix = QStringLiteral(" (L)");
QString emptyCaption(int slot);
QString idleCaption(const SlotRecord& item);
QString playingCaption(const SlotRecord& item, std::int32_t remainingMs);
QString failureCaption(const SlotRecord& item, const QString& failureText);

// The characters after the last "/" and before the last "." of a path; empty
// when the file name has no ".".
QString BaseName(const QString& path);

}  // namespace tafelton

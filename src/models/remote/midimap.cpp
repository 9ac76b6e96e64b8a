/*
 * Keeps the table from MIDI notes to targets and converts it to and from its stored text.
 * fromText() parses entry by entry and adds them through bind(), which keeps each target and each
 * channel and note pair unique; target() relies on that when it searches. toText() writes what
 * parseEntry() reads, with channels counted from 1.
 */
#include "models/remote/midimap.h"

#include "wall/slottable.h"

#include <algorithm>

namespace tafelton {

namespace {
const QString kStopWord = QStringLiteral("stop");
const QString kTalkOverWord = QStringLiteral("talkover");

bool validTarget(int target)
{
    return target == MidiMap::kStopAll || target == MidiMap::kTalkOver || SlotTable::isValidSlot(target);
}

// "<channel>:<note>=<target>"; nullopt for anything else.
std::optional<MidiMap::Binding> parseEntry(const QString& entry)
{
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    // Also catches a missing "=": indexOf gives -1, which is less than any colon position.
    if (colon < 0 || equals < colon)
        return std::nullopt;
    const QString channel = entry.left(colon).trimmed();
    const QString note = entry.mid(colon + 1, equals - colon - 1).trimmed();
    const QString target = entry.mid(equals + 1).trimmed();
    MidiMap::Binding binding;
    bool ok = true;
    if (channel != QLatin1String("*")) {
        // Text "1" becomes channel 0 and "16" becomes 15. Text "0" becomes -1, the value of
        // kAnyChannel, so without the check below it would silently mean every channel.
        binding.channel = channel.toInt(&ok) - 1;
        if (!ok || binding.channel < 0 || binding.channel > 15)
            return std::nullopt;
    }
    binding.note = note.toInt(&ok);
    if (!ok || binding.note < 0 || binding.note > 127)
        return std::nullopt;
    if (target.compare(kStopWord, Qt::CaseInsensitive) == 0) {
        binding.target = MidiMap::kStopAll;
    } else if (target.compare(kTalkOverWord, Qt::CaseInsensitive) == 0) {
        binding.target = MidiMap::kTalkOver;
    } else {
        binding.target = target.toInt(&ok);
        // Checked as a slot only, not with validTarget(), so a typed "-2" cannot pass for
        // talk-over; the special targets are reached by their words alone.
        if (!ok || !SlotTable::isValidSlot(binding.target))
            return std::nullopt;
    }
    return binding;
}
}  // namespace

MidiMap MidiMap::standard()
{
    MidiMap map;
    // Appended without bind(), since notes and targets differ by construction: slot 1 gets note
    // 36, slot 30 note 65. kDefaultTalkOverNote counts on 30 slots; a 31st would share its note
    // 66.
    for (int slot = 1; slot <= kSlotCount; ++slot)
        map.m_bindings.push_back({kAnyChannel, kFirstDefaultNote + slot - 1, slot});
    map.m_bindings.push_back({kAnyChannel, kDefaultTalkOverNote, kTalkOver});
    return map;
}

MidiMap MidiMap::fromText(const QString& text, QStringList* bad)
{
    MidiMap map;
    for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (entry.trimmed().isEmpty())
            continue;
        // Later entries win, because bind() removes what they clash with: "*:36=1;*:40=1" leaves
        // only note 40 for slot 1.
        if (const std::optional<Binding> binding = parseEntry(entry))
            map.bind(binding->channel, binding->note, binding->target);
        else if (bad)
            *bad << entry.trimmed();
    }
    return map;
}

std::optional<int> MidiMap::target(int channel, int note) const
{
    // Held back until the scan ends, as an exact channel match may come later in the list. With
    // "*:36=1;1:36=5", channel 0 gets slot 5 and channel 3 gets slot 1.
    std::optional<int> any;
    for (const Binding& b : m_bindings) {
        if (b.note != note)
            continue;
        if (b.channel == channel)
            return b.target;
        if (b.channel == kAnyChannel)
            any = b.target;
    }
    return any;
}

std::optional<MidiMap::Binding> MidiMap::talkOverBinding() const
{
    for (const Binding& b : m_bindings)
        if (b.target == kTalkOver)
            return b;
    return std::nullopt;
}

void MidiMap::bind(int channel, int note, int target)
{
    // An argument out of range leaves the map as it was, without telling the caller.
    if (!validTarget(target) || note < 0 || note > 127 || channel < kAnyChannel || channel > 15)
        return;
    // Clears both sides of the new pair. With "*:36=1;*:37=2", binding note 36 on any channel to
    // slot 2 removes both entries and leaves slot 1 with no note. A "*" binding and one for a
    // single channel may share a note.
    std::erase_if(m_bindings,
                  [&](const Binding& b) { return b.target == target || (b.channel == channel && b.note == note); });
    m_bindings.push_back({channel, note, target});
}

QString MidiMap::toText() const
{
    QStringList entries;
    for (const Binding& b : m_bindings) {
        const QString channel = b.channel == kAnyChannel ? QStringLiteral("*") : QString::number(b.channel + 1);
        const QString target = b.target == kStopAll ? kStopWord
            : b.target == kTalkOver                 ? kTalkOverWord
                                                    : QString::number(b.target);
        entries << QStringLiteral("%1:%2=%3").arg(channel).arg(b.note).arg(target);
    }
    return entries.join(QLatin1Char(';'));
}

QString midiNoteName(int note)
{
    static const char* const kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Note 66 gives index 6 and octave 66 / 12 - 1 = 4, so "F#4". The note must not be negative,
    // or the index would fall before the table.
    return QString::fromLatin1(kNames[note % 12]) + QString::number(note / 12 - 1);
}

}  // namespace tafelton

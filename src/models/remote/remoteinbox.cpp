#include "models/remote/remoteinbox.h"

#include <algorithm>

namespace tafelton {

RemoteInbox::RemoteInbox(std::function<void()> wake, int perSecond, int burst, Now now)
    : m_wake(std::move(wake)), m_perSecond(perSecond), m_burst(burst), m_now(std::move(now))
{}

bool RemoteInbox::admit(RateWindow& window)
{
    const Clock::time_point now = m_now();
    if (window.tokens < 0) {
        window.tokens = m_burst;
    } else {
        const double seconds = std::chrono::duration<double>(now - window.last).count();
        // Fractions add up between calls, so a refusal loses nothing: at 20 a second an empty
        // bucket holds 0.5 after 25 ms and refuses, then reaches 1 after another 25 ms and admits.
        // The cap keeps a long silence from saving up more than one burst.
        window.tokens = std::min<double>(m_burst, window.tokens + std::max(seconds, 0.0) * m_perSecond);
    }
    window.last = now;
    if (window.tokens < 1)
        return false;
    window.tokens -= 1;
    return true;
}

void RemoteInbox::pushOsc(const RemoteCommand& command)
{
    push(m_oscRate, command);
}

bool RemoteInbox::pushWeb(const RemoteCommand& command)
{
    return push(m_webRate, command);
}

bool RemoteInbox::push(RateWindow& rate, const RemoteCommand& command)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        if (!admit(rate)) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        const bool wasEmpty = waitingLocked() == 0;
        if (command.kind == RemoteCommand::Kind::StopAll) {
            // What waits would be stopped by it anyway; talk-over would not,
            // and a release lost here would leave the wall lowered.
            const auto kept = std::stable_partition(m_entries.begin(), m_entries.begin() + m_count,
                                                    [](const Entry& e) { return holdsTalkOver(e); });
            const auto keptCount = static_cast<int>(kept - m_entries.begin());
            m_dropped.fetch_add(std::uint64_t(m_count - keptCount) + (m_stopAll ? 1 : 0), std::memory_order_relaxed);
            m_notes = static_cast<int>(std::count_if(m_entries.begin(), kept, [](const Entry& e) { return e.isNote; }));
            m_count = keptCount;
            m_stopAll = true;
        } else {
            put(Entry{false, command, {}});
        }
        if (wasEmpty && !m_wakePending)
            wake = m_wakePending = true;
    }
    if (wake)
        m_wake();
    return true;
}

void RemoteInbox::pushNote(const MidiNote& note)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        if (!admit(m_midiRate)) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        const bool wasEmpty = waitingLocked() == 0;
        put(Entry{true, {}, note});
        if (wasEmpty && !m_wakePending)
            wake = m_wakePending = true;
    }
    if (wake)
        m_wake();
}

// What Stop all leaves waiting: talk-over's command, and a note-off (only
// talk-over's pass the MIDI input).
bool RemoteInbox::holdsTalkOver(const Entry& entry)
{
    return entry.isNote ? !entry.note.on : entry.command.kind == RemoteCommand::Kind::TalkOver;
}

// Under the lock. The same slot, talk-over, or the same note (on or off:
// its latest state) waits once: the later one takes the earlier one's
// place.
void RemoteInbox::put(const Entry& entry)
{
    const auto isTalkOver = [](const RemoteCommand& c) { return c.kind == RemoteCommand::Kind::TalkOver; };
    for (int i = 0; i < m_count; ++i) {
        Entry& waiting = m_entries[std::size_t(i)];
        const bool sameNote = waiting.note.channel == entry.note.channel && waiting.note.note == entry.note.note;
        const bool sameCommand =
            isTalkOver(waiting.command) == isTalkOver(entry.command) && waiting.command.slot == entry.command.slot;
        const bool same = waiting.isNote == entry.isNote && (entry.isNote ? sameNote : sameCommand);
        if (same) {
            waiting = entry;
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    // Slots are 30 and talk-over one (slot 0), so a command always finds
    // room; notes are bounded.
    if (m_count >= kRoom || (entry.isNote && m_notes >= kNoteRoom)) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    m_entries[std::size_t(m_count++)] = entry;
    if (entry.isNote)
        ++m_notes;
}

RemoteInbox::Taken RemoteInbox::take(int max)
{
    Taken taken;
    const std::lock_guard lock(m_mutex);
    if (m_stopAll && max > 0) {
        taken.stopAll = true;
        m_stopAll = false;
        --max;
    }
    const int n = std::clamp(max, 0, m_count);
    for (int i = 0; i < n; ++i) {
        const Entry& entry = m_entries[std::size_t(i)];
        if (entry.isNote) {
            taken.notes.push_back(entry.note);
            --m_notes;
        } else {
            taken.commands.push_back(entry.command);
        }
    }
    // Moves the rest to the front in order; with 5 waiting and 2 taken, entries 2 to 4 become 0 to
    // 2. std::copy allows this overlap because the target begins before the source.
    std::copy(m_entries.begin() + n, m_entries.begin() + m_count, m_entries.begin());
    m_count -= n;
    taken.more = waitingLocked() > 0;
    // With nothing left, the next push wakes the GUI thread again.
    m_wakePending = taken.more;
    return taken;
}

int RemoteInbox::waiting() const
{
    const std::lock_guard lock(m_mutex);
    return waitingLocked();
}

}  // namespace tafelton

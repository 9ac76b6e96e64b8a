#pragma once

#include "models/remote/midiinput.h"
#include "models/remote/remotecommand.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace tafelton {

// The one place where remote input waits for the GUI thread. Whatever a
// controller or a host on the network sends, it holds at most one command per
// slot (a later one replaces the one waiting), one talk-over command, one
// Stop all (which replaces everything that came before it but talk-over)
// and a few distinct MIDI notes, each in its latest state, and it lets
// only so many commands in per second from each source. So a flood costs a
// fixed amount of memory, at most one queued call waits in the GUI thread's
// event queue, and what is not taken is counted, never queued.
class RemoteInbox {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // Distinct notes that may wait; the GUI thread maps them to slots.
    static constexpr int kNoteRoom = 32;
    // What hands on a controller send: every pad at once, then a steady
    // rate no player keeps up for long. A flood is cut to this.
    static constexpr int kDefaultBurst = 30;
    static constexpr int kDefaultPerSecond = 20;

    // wake: called on an input's thread when the inbox stops being empty and
    // no call is outstanding; it must only hand over to the GUI thread, which
    // then calls take() until nothing is left. Each source may send burst
    // commands at once, and perSecond more each second after.
    explicit RemoteInbox(std::function<void()> wake, int perSecond = kDefaultPerSecond, int burst = kDefaultBurst,
                         Now now = &Clock::now);
    RemoteInbox(const RemoteInbox&) = delete;
    RemoteInbox& operator=(const RemoteInbox&) = delete;

    // The OSC receiver's thread.
    void pushOsc(const RemoteCommand& command);
    // The web remote's server thread. False when the command was let go
    // of for the rate (the client is told so).
    bool pushWeb(const RemoteCommand& command);
    // The MIDI input's thread.
    void pushNote(const MidiNote& note);

    struct Taken {
        bool stopAll = false;                 // first, before the rest
        std::vector<RemoteCommand> commands;  // Press and Stop, one per slot
        std::vector<MidiNote> notes;
        bool more = false;  // left waiting: take again
    };
    // GUI thread: up to max items (Stop all counts as one), oldest first.
    Taken take(int max);

    // Any thread: items waiting, and commands and notes that were let go of
    // (over the rate, replaced by a later one, no room) since construction.
    int waiting() const;
    std::uint64_t dropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    struct Entry {
        bool isNote = false;
        RemoteCommand command;
        MidiNote note;
    };
    // A bucket of commands per source, refilled at m_perSecond up to m_burst.
    struct RateWindow {
        Clock::time_point last{};
        double tokens = -1;  // below zero: not used yet, full
    };
    static constexpr int kRoom = 30 + 1 + kNoteRoom;

    static bool holdsTalkOver(const Entry& entry);
    bool admit(RateWindow& window);
    bool push(RateWindow& rate, const RemoteCommand& command);
    void put(const Entry& entry);
    int waitingLocked() const { return m_count + (m_stopAll ? 1 : 0); }

    const std::function<void()> m_wake;
    const int m_perSecond;
    const int m_burst;
    const Now m_now;
    mutable std::mutex m_mutex;
    std::array<Entry, kRoom> m_entries{};
    int m_count = 0;
    int m_notes = 0;
    bool m_stopAll = false;
    bool m_wakePending = false;
    RateWindow m_oscRate;
    RateWindow m_midiRate;
    RateWindow m_webRate;
    std::atomic<std::uint64_t> m_dropped{0};
};

}  // namespace tafelton

#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tafelton {

// Which MIDI note fires which slot, or Stop all, or holds talk-over. A binding names one channel
// or any; a note-on is looked up on its own channel first, then among the
// bindings for any channel.
class MidiMap {
public:
    static constexpr int kAnyChannel = -1;
    // The target of a binding that stops the wall instead of firing a slot.
    static constexpr int kStopAll = 0;
    // The target of a binding whose note holds talk-over while it is down.
    static constexpr int kTalkOver = -2;
    static constexpr int kFirstDefaultNote = 36;
    // The note after the slots' holds talk-over in the standard map (F#4).
    static constexpr int kDefaultTalkOverNote = kFirstDefaultNote + 30;

    struct Binding {
        int channel = kAnyChannel;  // 0..15 (shown as 1..16), or kAnyChannel
        int note = 0;               // 0..127
        int target = kStopAll;      // slot 1..30, kStopAll or kTalkOver
        bool operator==(const Binding&) const = default;
    };

    // The standard map: notes 36 to 65 fire slots 1 to 30 on any channel,
    // and note 66 holds talk-over.
    static MidiMap standard();
    // The map as stored (see toText()); entries that are not a binding are
    // left out and listed in bad.
    static MidiMap fromText(const QString& text, QStringList* bad = nullptr);

    // The slot (1..30), kStopAll or kTalkOver that a note-on fires; nullopt
    // when no binding names it.
    std::optional<int> target(int channel, int note) const;
    // From now on the note on that channel fires target and nothing else, and
    // target is fired by that note alone.
    void bind(int channel, int note, int target);

    const std::vector<Binding>& bindings() const { return m_bindings; }
    // The binding that holds talk-over; nullopt when none does.
    std::optional<Binding> talkOverBinding() const;
    // "<channel>:<note>=<target>" entries joined by ";", the channel "*" for
    // any or 1..16, the target a slot number, "stop" or "talkover".
    QString toText() const;

    bool operator==(const MidiMap&) const = default;

private:
    std::vector<Binding> m_bindings;
};

// A note's name as controllers print it: "C2" for 36 (middle C, 60, is C4).
QString midiNoteName(int note);

}  // namespace tafelton

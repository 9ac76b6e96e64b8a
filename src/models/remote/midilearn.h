#pragma once

#include "models/remote/midimap.h"

#include <QObject>
#include <optional>

namespace tafelton {

// The MIDI map in use and the learn mode that changes it: while learning,
// a note-on fires nothing but waits to be given a target, which the next
// slot pressed (or Stop all, or talk-over) becomes. GUI thread only.
class MidiLearn : public QObject {
    Q_OBJECT

public:
    struct Note {
        int channel = 0;  // 0..15
        int note = 0;     // 0..127
        bool operator==(const Note&) const = default;
    };

    explicit MidiLearn(QObject* parent = nullptr);

    const MidiMap& map() const { return m_map; }
    // A map read from the settings; not announced as a change to store.
    void setMap(const MidiMap& map);
    // Back to the standard map; announced.
    void resetMap();

    bool learning() const { return m_learning; }
    void setLearning(bool on);
    // The note waiting for its target while learning.
    std::optional<Note> pendingNote() const { return m_pending; }
    // The binding learnt last, until the next note arrives or learning ends.
    std::optional<MidiMap::Binding> lastLearnt() const { return m_learnt; }

    // A note-on (velocity above 0) from a controller. While learning it is
    // kept as the note to learn and nullopt comes back; otherwise the slot
    // (1..30), MidiMap::kStopAll or MidiMap::kTalkOver it fires, nullopt
    // when it fires nothing.
    std::optional<int> noteOn(int channel, int note);
    // A press on the slot, or Stop all, while a note waits: the note is bound
    // to it and true comes back; false when no note waits.
    bool takeSlot(int slot);
    bool takeStopAll();
    bool takeTalkOver();

signals:
    // Learning switched, a note arrived to be learnt, or one was bound.
    void learnStateChanged();
    // The user changed the map (learnt a note, or reset it): to be stored.
    void mapChanged(const QString& text);
    // The map changed, however: read at start, learnt or reset.
    void mapInUse(const MidiMap& map);

private:
    bool take(int target);

    MidiMap m_map = MidiMap::standard();
    bool m_learning = false;
    std::optional<Note> m_pending;
    std::optional<MidiMap::Binding> m_learnt;
};

class LanguageLines;
// What the window shows while learning: waiting for a note, the note
// waiting for its slot, or what was learnt last; empty when not learning.
QString midiLearnCaption(const MidiLearn& learn, const LanguageLines& lines);

}  // namespace tafelton

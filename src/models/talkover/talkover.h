#pragma once

#include <QObject>
#include <bitset>
#include <cstddef>

namespace tafelton {

// Talk-over: while it is engaged every playing slot, and every slot started
// meanwhile, plays lowered by the talk-over amount, so the presenter can
// speak over the wall; released, they come back. The lowering itself is the
// engine's (a ramp in the mixer); this is who holds it.
//
// How the controls combine: talk-over is engaged while any of them holds it.
//   - the latch: setEngaged(true) latches it on; the tool-bar button, OSC
//     (/tafelton/talkover 1) and the web remote use it;
//   - the held key, while it is down (holdKey / releaseKey);
//   - a held MIDI pad, while its note is down (holdNote / releaseNote),
//     the note-on engaging and the note-off releasing.
// setEngaged(false) releases it whatever holds it (the latch, the key, every
// note), so the button, OSC or the remote can always bring the level back,
// a lost note-off or a key release that never came included; a key or pad
// still down holds it again only when it is pressed anew.
// GUI thread only.
class TalkOver : public QObject {
    Q_OBJECT

public:
    explicit TalkOver(QObject* parent = nullptr);

    bool isEngaged() const { return m_latched || m_keyHeld || m_notesHeld.any(); }
    // Whether the latch holds it (what the tool-bar button shows checked).
    bool isLatched() const { return m_latched; }

    // On latches it; off releases it, whatever holds it.
    void setEngaged(bool on);

    // The talk-over key went down or up. A repeat of a held key is not a new
    // press (the window filters repeats through HeldKeys).
    void holdKey();
    void releaseKey();

    // A note-on or note-off of a note bound to talk-over (channel 0..15,
    // note 0..127; others are ignored). Each note holds it once however often
    // its note-on comes, until its note-off; a note-off without its note-on
    // is ignored.
    void holdNote(int channel, int note);
    void releaseNote(int channel, int note);

signals:
    // Whenever isEngaged() changes, and only then.
    void engagedChanged(bool engaged);
    // Whenever isLatched() changes.
    void latchedChanged(bool latched);

private:
    void update(bool wasEngaged, bool wasLatched);

    bool m_latched = false;
    bool m_keyHeld = false;
    std::bitset<std::size_t{16} * 128> m_notesHeld;  // channel * 128 + note
};

}  // namespace tafelton

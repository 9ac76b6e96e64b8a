#pragma once

#include "models/remote/midiinput.h"
#include "models/remote/midilearn.h"
#include "models/remote/oscreceiver.h"
#include "models/remote/remoteinbox.h"
#include "models/settings/livesettings.h"

#include <QObject>
#include <QString>
#include <atomic>

class QWidget;

namespace tafelton {

class CartWall;
class DialogService;
class LanguageLines;
class TalkOver;

// Playing the wall from outside the window: MIDI notes through the
// sequencer port and OSC messages over the network wait in the inbox (merged,
// bounded and rate-capped) and reach the GUI thread a few at a time through
// one queued call, so that a flood never holds up a click on the screen.
// They come out as command(), which the window hands to the same commands as
// a click (SlotPresses), so Autostop and everything else apply alike;
// talk-over (OSC /tafelton/talkover, its MIDI pad held) goes to TalkOver.
// Applies the live settings (the stop fade and the end warning to the wall,
// the OSC listener) as they change. GUI thread only; the inputs' threads
// only hand over.
class LiveControl : public QObject {
    Q_OBJECT

public:
    // window: the parent of the message when the OSC port cannot be had.
    LiveControl(LiveSettings& settings, CartWall& wall, TalkOver& talkOver, const LanguageLines& lines,
                DialogService& dialogs, QWidget* window, QObject* parent = nullptr);

    // Reads the live settings and the MIDI map. A damaged value throws Error
    // naming it once everything else has been read; the MIDI map then keeps
    // the bindings that could be read.
    void readAtStart();
    // Opens the MIDI port (quietly nothing without a sequencer) and starts
    // listening for OSC when that is on.
    void start();

    MidiLearn& learn() { return m_learn; }
    // The sequencer port, "client:port"; empty without MIDI.
    QString midiPort() const;
    // OSC messages ignored since start, for the user to see.
    std::uint64_t oscIgnored() const { return m_osc.ignored(); }
    // Remote commands and notes let go of in a flood since start (over the
    // rate, beyond a packet's share, replaced by a later one for the slot).
    std::uint64_t remoteDropped() const { return m_inbox.dropped() + m_osc.dropped(); }
    bool oscListening() const { return m_osc.isListening(); }
    int oscPort() const { return m_osc.port(); }

    // A note or an OSC command, on the GUI thread: what a note-on is bound
    // to, or the command, comes out as command() (a note learnt instead
    // fires nothing); talk-over's note and command go to TalkOver, its
    // note-off releasing what its note-on held.
    void note(const MidiNote& note);
    void run(const RemoteCommand& command);
    // The talk-over button or menu item, switched to on: while MIDI learn
    // holds a note, the note is bound to talk-over instead and talk-over
    // stays as it was.
    void latchTalkOver(bool on);

signals:
    void command(const RemoteCommand& command);

private:
    void applyOsc(const LiveSettings::OscChoice& choice);
    // The MIDI thread lets through only the note-offs of talk-over's note.
    void publishTalkOverNote(const MidiMap& map);
    bool isTalkOverNote(const MidiNote& note) const;
    // Runs a few of what waits in the inbox, and comes back for the rest
    // after the events that came in meanwhile.
    void takeWaiting();

    LiveSettings& m_settings;
    const LanguageLines& m_lines;
    DialogService& m_dialogs;
    QWidget* m_window;
    TalkOver& m_talkOver;
    MidiLearn m_learn;
    // Talk-over's binding as (channel + 1) * 128 + note, channel 0 for any;
    // -1 for none. Written on the GUI thread, read on the MIDI thread.
    std::atomic<int> m_talkOverNote{-1};
    // Before the inputs that fill it: it outlives their threads.
    RemoteInbox m_inbox;
    // Their destructors end the inputs' threads, before the object their
    // hand-overs are queued to goes.
    MidiInput m_midi;
    OscReceiver m_osc;
    LiveSettings::OscChoice m_oscChoice;  // what m_osc was last started with
};

}  // namespace tafelton

#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <thread>

struct snd_seq_event;
struct _snd_seq;  // NOLINT(bugprone-reserved-identifier): the sequencer library's own name

namespace tafelton {

struct MidiNote {
    int channel = 0;  // 0..15
    int note = 0;     // 0..127
    bool on = true;   // a note-on; false: its note-off (a pad let go of)
    bool operator==(const MidiNote&) const = default;
};

// The note a sequencer event stands for: a note-on with a velocity above 0,
// or a note-off (also a note-on with velocity 0, as many controllers send
// it). Every other event stands for nothing.
std::optional<MidiNote> midiNoteOf(const snd_seq_event& event);

// One input port of the ALSA sequencer, named after the program, that any
// controller or program can be connected to (aconnect, a patchbay). Its
// thread hands every note-on and note-off to the handler; nothing else is
// taken.
class MidiInput {
public:
    // Runs on the input's own thread: must only hand the note over.
    using NoteHandler = std::function<void(const MidiNote& note)>;

    explicit MidiInput(NoteHandler handler);
    // Stops the thread and leaves the sequencer. Owner thread.
    ~MidiInput();
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;

    // Joins the sequencer as a client and opens the port, both called name,
    // then listens. False, quietly, when the machine has no sequencer: MIDI
    // is then simply not there. Owner thread, once.
    bool open(const QString& name);
    bool isOpen() const { return m_seq != nullptr; }
    // Where the port is, for connecting to it; -1 while not open.
    int client() const { return m_client; }
    int port() const { return m_port; }

private:
    void run();

    const NoteHandler m_handler;
    _snd_seq* m_seq = nullptr;
    int m_client = -1;
    int m_port = -1;
    int m_wakeFd = -1;
    std::thread m_thread;
};

}  // namespace tafelton

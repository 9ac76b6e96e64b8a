/*
 * Receives MIDI notes from the ALSA sequencer and hands them to a callback on a thread of its own.
 * open() sets up the sequencer client, its port and an eventfd, then starts the thread. run()
 * sleeps in poll until the sequencer or the eventfd is ready, and passes each event through
 * midiNoteOf() before the handler sees it. The destructor writes to the eventfd to end that loop
 * and joins the thread before it closes what the loop uses.
 */
#include "models/remote/midiinput.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <vector>

#include "audio/common/threadtuning.h"

namespace tafelton {

namespace {
// alsa-lib prints why it could not open the sequencer; a machine without
// one is normal and must stay quiet.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

std::optional<MidiNote> midiNoteOf(const snd_seq_event& event)
{
    if (event.type != SND_SEQ_EVENT_NOTEON && event.type != SND_SEQ_EVENT_NOTEOFF)
        return std::nullopt;
    // Both fields are unsigned, so an upper bound is enough to keep MidiNote's ranges.
    if (event.data.note.channel > 15 || event.data.note.note > 127)
        return std::nullopt;
    // A NOTEON with velocity 0 gives on = false, one with velocity 1 gives true; a NOTEOFF gives
    // false whatever its velocity.
    const bool on = event.type == SND_SEQ_EVENT_NOTEON && event.data.note.velocity != 0;
    return MidiNote{event.data.note.channel, event.data.note.note, on};
}

MidiInput::MidiInput(NoteHandler handler) : m_handler(std::move(handler)) {}

MidiInput::~MidiInput()
{
    // Joinable only after open() succeeded. The join must come before the closes below, because
    // run() still polls both descriptors until it returns.
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_seq)
        snd_seq_close(m_seq);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool MidiInput::open(const QString& name)
{
    if (m_seq)
        return true;
    snd_lib_error_set_handler(quietAlsa);
    if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
        m_seq = nullptr;
        return false;
    }
    const QByteArray utf8 = name.toUtf8();
    snd_seq_set_client_name(m_seq, utf8.constData());
    m_port = snd_seq_create_simple_port(m_seq, utf8.constData(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_port < 0 || m_wakeFd < 0) {
        snd_seq_close(m_seq);
        m_seq = nullptr;
        m_port = -1;
        return false;
    }
    m_client = snd_seq_client_id(m_seq);
    // Started last: run() reads m_seq and m_wakeFd without a lock, so both must be set by now.
    m_thread = std::thread([this] { run(); });
    return true;
}

void MidiInput::run()
{
    nameThread("tafelton-midi");
    const int count = snd_seq_poll_descriptors_count(m_seq, POLLIN);
    std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
    snd_seq_poll_descriptors(m_seq, fds.data(), static_cast<unsigned int>(count), POLLIN);
    // The extra last entry is the eventfd's; with one sequencer descriptor, fds holds two entries
    // and wake is fds[1].
    pollfd& wake = fds.back();
    wake = pollfd{m_wakeFd, POLLIN, 0};
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        if (wake.revents)
            return;
        snd_seq_event_t* event = nullptr;
        // One wake-up can stand for several events, so the input is drained here. The sequencer
        // was opened non-blocking, so an empty queue gives a negative result, which ends the loop
        // instead of stalling it.
        for (;;) {
            const int left = snd_seq_event_input(m_seq, &event);
            if (left == -ENOSPC)
                continue;  // the input queue overflowed: what is left still counts
            if (left < 0 || !event)
                break;
            if (const std::optional<MidiNote> note = midiNoteOf(*event))
                m_handler(*note);
        }
    }
}

}  // namespace tafelton

#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "audio/common/lockedmemory.h"
#include "audio/common/playrecord.h"
#include "audio/common/spscring.h"
#include "audio/decode/streamfeed.h"
#include "audio/engine/talkoverramp.h"

namespace tafelton {

// Mixes every playing stream's feed into one stereo signal, in real time:
// it never locks, waits or allocates. One thread at a time is the mixer
// thread (the device callback, the clock thread, or whoever mixes on
// demand); the hand-over between outputs is ordered by the outputs' stop.
//
// A feed is given to the mixer once, with post(); from then on the mixer
// reads its frames (a prepared head, then the ring) and its flags (stopped, lost) and says, through mixerDone,
// when it holds the feed no more. Stop and release need no message, so they
// can never be lost on a full queue.
class Mixer {
public:
    // The mixer works in steps of this many frames whatever the output asks for.
    static constexpr std::size_t kChunk = 512;
    // The most channels an engine may have: every channel plays one stream,
    // and a stream replaced on its channel fades out beside the new one.
    static constexpr int kMaxChannels = 64;

    // fadeMs: how long a stopped stream takes to fall silent unless its stop
    // asked for a longer fade (StreamFeed::stopFadeFrames).
    explicit Mixer(int rate, int fadeMs = 5);
    // How long a change of a playing stream's loudness gain takes, from the
    // gain it had to the new one: short enough to follow a switch at once,
    // long enough that a step of several dB makes no click.
    static constexpr int kLoudnessRampMs = 50;
    // The highest loudness gain the mixer takes (+40 dB); more is a fault.
    static constexpr float kMaxLoudnessGain = 100.0f;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Every callback reads the voices and the scratch buffer: made on whole
    // pages of their own, so that lockMemory() can keep them in memory.
    static void* operator new(std::size_t bytes) { return allocatePages(bytes); }
    static void* operator new(std::size_t bytes, std::align_val_t) { return allocatePages(bytes); }
    static void operator delete(void* pages, std::size_t bytes) { freePages(pages, bytes); }
    static void operator delete(void* pages, std::size_t bytes, std::align_val_t) { freePages(pages, bytes); }
    // Keeps the mixer's pages and its queues' in memory (see PageLocker).
    // Owner thread, before the mixer is in use.
    void lockMemory()
    {
        pageLocker().lock(this, sizeof(Mixer), LockClaim::Playing);
        m_commands.lockPages(LockClaim::Playing);
        m_ended.lockPages(LockClaim::Playing);
    }

    // Producer side, one thread at a time: the feed starts on the channel
    // (0-based) at the next step, fading out whatever played there. False
    // when the queue is full: the mixer then never saw the feed.
    bool post(StreamFeed* feed, int channel);

    // Producer side, around a start or a stop that an output may mix into
    // its queue at once (post() or a stop flag, then the output's rewrite):
    // while held, the mixer's own steps take no new start and begin no
    // stop's fade, so that neither lands behind the queue because an output
    // call slipped in before the rewrite. Holds nest; never held for long.
    void holdChanges() { m_held.fetch_add(1, std::memory_order_seq_cst); }
    void releaseChanges() { m_held.fetch_sub(1, std::memory_order_seq_cst); }

    // Mixer thread: overwrites frames interleaved stereo frames of out.
    void process(float* out, std::size_t frames)
    {
        process(out, frames, [](StreamFeed&, std::size_t) {});
    }
    // The same for an owner that mixes on demand: before every step,
    // prepare(feed, frames) is called for each voice with the frames it will
    // take, so that the owner can wait for its decoder.
    template <typename Prepare>
    void process(float* out, std::size_t frames, Prepare&& prepare)
    {
        for (std::size_t done = 0; done < frames;) {
            const std::size_t n = std::min(kChunk, frames - done);
            applyCommands(false);
            for (int i = 0; i < m_voiceCount; ++i)
                if (!m_voices[i].endPending)
                    prepare(*m_voices[i].feed, framesWanted(m_voices[i], n));
            mixChunk(out + 2 * done, n);
            done += n;
        }
    }

    // Mixer thread, for an output that can replace audio it queued but the
    // listener has not heard yet: takes the starts queued since the last
    // step and mixes the first frames of each new stream into queued (the
    // audio as it was handed out, frames long), so that a press sounds from
    // the front of the queue instead of behind it. Returns false, with
    // queued untouched, when nothing new started. The streams go on from
    // there at the next step.
    bool startEarly(float* queued, std::size_t frames);

    // Mixer thread, for the same kind of output: as startEarly(), and a
    // stream stopped (or replaced on its channel) since the last step has
    // its fade mixed into queued from its first frame on, in place of the
    // full-level frames queued there, so that a stop lands as soon as a
    // start; a talk-over change waiting ramps from there too. A fade keeps its length, starting there. where: the
    // queue's place in the output's stream, for the play records. False, with queued untouched, when nothing started or
    // stopped.
    struct QueuePlace {
        std::int64_t from = 0;        // the first frame of queued
        std::int64_t readIndex = -1;  // where the sound server read then; -1: not known
    };
    bool rewriteQueued(float* queued, std::size_t frames, const QueuePlace& where);

    // Mixer thread, before the step for an output call: every stream on
    // air keeps what the call went through in its play record.
    void noteOutputCall(const OutputCall& call);

    // Mixer thread: the frames the output keeps queued ahead of the
    // listener. A stream that ran out stays a voice until its last frame is
    // heard, so that its end is told when the listener hears it and a stop
    // can still take back what is left of it in the queue.
    void setHeardAfter(std::size_t frames) { m_heardAfter = static_cast<std::int64_t>(frames); }

    // Any thread: talk-over lowers the whole mix to gain (1: full level),
    // ramped over rampMs from the next step on (see TalkOverRamp), or from
    // the rewrite point when an output rewrites its queue for it; hold
    // changes around it and the rewrite, as for a start.
    void setTalkOver(float gain, int rampMs) { m_talkOver.set(gain, rampMs); }

    // Mixer thread: streams playing or fading now.
    int voiceCount() const { return m_voiceCount; }

    // Notifier side: the next stream that ended by itself.
    bool popEnded(StreamHandle& handle) { return m_ended.pop(handle); }
    // Any thread: ends handed to the notifier so far.
    std::uint64_t endsFlagged() const { return m_endsFlagged.load(std::memory_order_acquire); }
    // Any thread: mix steps in which a playing stream had too few frames.
    std::uint64_t starvations() const { return m_starvations.load(std::memory_order_relaxed); }
    void resetStarvations() { m_starvations.store(0, std::memory_order_relaxed); }

private:
    struct Command {
        StreamFeed* feed = nullptr;
        int channel = -1;
    };
    // A stream as the mixer sees it; mixer thread only.
    struct Voice {
        StreamFeed* feed = nullptr;
        int channel = -1;       // -1 once detached by a newer stream or a stop
        int fadeDone = 0;       // frames of the fade-out played so far
        int fadeLength = 0;     // frames the fade-out takes from fadeFrom to silence
        int fadeAsked = 0;      // the stop's fade request this fade follows
        float fadeFrom = 1.0f;  // the gain the fade-out started from
        bool fading = false;
        bool endPending = false;  // ended, but the notifier's queue was full
        // The last frames mixed that are its latest frames at full level,
        // with no gap between them: what a stop can take back.
        std::size_t plainRun = 0;
        // The same for its fade: the latest frames of the fade, with no gap.
        std::size_t fadeRun = 0;
        // Frames mixed since its last one, once it ran out by itself; -1
        // before. Its plain run ends that far before the latest frame.
        std::int64_t silentAfter = -1;
        // Frames taken from the feed so far: where each frame lies in the
        // loudness gain's ramp, the frames taken again by a rewrite too.
        std::int64_t taken = 0;
        // The loudness gain: a straight line from gainFrom at frame
        // gainRampStart to gainTo over gainRampLength frames taken, gainTo
        // ever after (and gainFrom before it: a ramp begun while another
        // ran is taken to start from where that one stood).
        float gainFrom = 1.0f;
        float gainTo = 1.0f;
        std::int64_t gainRampStart = 0;
        int gainRampLength = 0;
    };
    static constexpr int kMaxVoices = kMaxChannels + kMaxChannels / 2;

    void applyCommands(bool evenHeld);
    // Read after the flag or command it guards (see holdChanges()).
    bool changesHeld() const { return m_held.load(std::memory_order_seq_cst) != 0; }
    bool stopWaiting(const Voice& voice) const;
    void stopEarly(float* queued, std::size_t frames);
    bool cutWaiting(const Voice& voice) const;
    void cutEarly(float* queued, std::size_t frames);
    template <typename Change>
    void regainQueued(const Voice& voice, float* queued, std::size_t at, std::size_t back, std::size_t frames,
                      Change change);
    static float loudnessGainAt(const Voice& voice, std::int64_t frame);
    static float wantedLoudnessGain(const StreamFeed& feed);
    void followLoudnessGain(Voice& voice);
    static void addFrames(const Voice& voice, const StereoFrame* frames, std::size_t count, float* out);
    static bool fadeQueued(Voice& voice, std::size_t back);
    void removeVoice(int index);
    void start(StreamFeed& feed, int channel);
    Voice* voiceOf(const StreamFeed* feed);
    void startFade(Voice& voice);
    void followFadeRequest(Voice& voice);
    int fadeLengthFor(int asked) const { return asked > 0 ? asked : m_fadeFrames; }
    std::size_t framesWanted(const Voice& voice, std::size_t n) const;
    bool mixVoice(Voice& voice, float* out, std::size_t n);
    bool mixVoiceIntoQueued(Voice& voice, float* queued, std::size_t n, std::size_t back);
    bool finishVoice(Voice& voice);
    void mixChunk(float* out, std::size_t n);

    const int m_fadeFrames;
    const int m_loudnessRampFrames;
    std::int64_t m_heardAfter = 0;  // mixer thread only

    // Producer to mixer.
    SpscRing<Command> m_commands{4096};
    std::atomic<int> m_held{0};
    // Mixer thread only: starts taken while changes were held, in order.
    std::array<Command, kMaxChannels> m_stash{};
    std::size_t m_stashed = 0;

    // Mixer thread only.
    std::array<Voice, kMaxVoices> m_voices{};
    int m_voiceCount = 0;
    std::array<StereoFrame, kChunk> m_scratch{};
    // A new voice's frames before the talk-over gain of the queue they join.
    std::array<float, 2 * kChunk> m_early{};
    TalkOverRamp m_talkOver;

    // Mixer to notifier.
    SpscRing<StreamHandle> m_ended{1024};
    std::atomic<std::uint64_t> m_endsFlagged{0};
    std::atomic<std::uint64_t> m_starvations{0};
};

}  // namespace tafelton

#include "cartwall/audioengine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

#include "cartwall/audiodecoder.h"
#include "cartwall/audiooutput.h"
#include "cartwall/spscring.h"

namespace tafelton {

namespace {

using Clock = std::chrono::steady_clock;

// About 1.5 s at 44.1 kHz: enough to ride out a slow disk, small enough
// that thirty streams stay within a few megabytes each.
constexpr std::size_t kRingFrames = 65536;
// What open() decodes before it returns, so that a press sounds at once.
constexpr std::size_t kFirstBlockFrames = 2048;
// The decoder sleeps until this much room is free and then fills the ring
// in one burst, which costs far less than waking for every packet.
constexpr std::size_t kRefillFrames = 16384;
// While the length is still being counted the decoder keeps this much of
// what it decoded to itself, so that the pass can still be cut to the count.
constexpr std::size_t kHoldbackFrames = 8192;
// The mixer works in steps of this many frames whatever the device asks for.
constexpr std::size_t kMixChunk = 512;
// Thirty channels plus streams still fading out.
constexpr int kMaxVoices = 96;
constexpr std::int64_t kEndless = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kCounting = -1;
constexpr std::int64_t kCountFailed = -2;
// Bounds for waits that only a broken file system could make long.
constexpr auto kLengthWaitLimit = std::chrono::seconds(20);
constexpr auto kRenderWaitLimit = std::chrono::seconds(20);
constexpr auto kNotifierPoll = std::chrono::milliseconds(10);

// Milliseconds as the slot table keeps them: no overflow on the way, held
// to its 32-bit range.
int framesToMs(std::int64_t frames, int rate)
{
    const std::int64_t ms = frames / rate * 1000 + frames % rate * 1000 / rate;
    return static_cast<int>(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::int32_t>::max()));
}

void nameThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

// One open file: its decoder thread, the ring it fills and the state the
// mixer reads. Members are grouped by the threads that touch them.
class Stream {
public:
    Stream(StreamHandle handle, std::string path, int rate, bool notifyOnPush)
        : handle(handle), m_path(std::move(path)), m_rate(rate), m_notifyOnPush(notifyOnPush)
    {
    }
    ~Stream()
    {
        requestQuit();
        join();
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Caller of AudioEngine::open(), before any other thread sees the
    // stream. False when the file is not playable.
    bool open()
    {
        if (!m_decoder.open(m_path, m_rate))
            return false;
        m_estimate = m_decoder.estimatedLength();
        if (m_decoder.exactLength() >= 0) {
            publishLength(m_decoder.exactLength());
        } else {
            m_countPending = true;
            m_counter = std::thread([this] {
                nameThread("tafelton-count");
                const std::int64_t count = AudioDecoder::countFrames(m_path, m_rate, &m_quit);
                m_counted.store(count >= 0 ? count : kCountFailed, std::memory_order_release);
                wake();
            });
        }
        while (ring.readable() < kFirstBlockFrames && !idle.load(std::memory_order_acquire)) {
            const Step step = this->step();
            if (step == Step::Progress)
                continue;
            if (step == Step::Idle)
                break;
            // Only the count can hold up the first block, for a clip shorter
            // than the hold-back; it arrives within a millisecond or so.
            std::unique_lock lock(m_mutex);
            m_cv.wait_for(lock, std::chrono::milliseconds(2), [this] { return m_wake; });
            m_wake = false;
        }
        return ring.readable() > 0;
    }

    // Caller of AudioEngine::open(), after a successful open().
    void startThread()
    {
        m_thread = std::thread([this] { run(); });
    }

    // Any thread.
    void requestQuit()
    {
        m_quit.store(true, std::memory_order_release);
        wake();
    }

    // Any thread: makes the decoder look at its work again.
    void wake()
    {
        {
            std::lock_guard lock(m_mutex);
            m_wake = true;
        }
        m_cv.notify_all();
    }

    // Any thread but the decoder's; the reaper and the destructor.
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_counter.joinable())
            m_counter.join();
    }

    // Any thread but the decoder's: frames per pass, waiting for the count
    // when needed; the container's estimate when nothing better comes.
    std::int64_t waitForLength()
    {
        std::int64_t length = this->length.load(std::memory_order_acquire);
        if (length >= 0)
            return length;
        const auto known = [this] {
            return this->length.load(std::memory_order_acquire) >= 0 || m_quit.load(std::memory_order_acquire);
        };
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, kLengthWaitLimit,
                      [&] { return known() || m_counted.load(std::memory_order_acquire) == kCountFailed; });
        // Without a count the decoder's first pass decides; a short file
        // gets there at once, a long one would keep the caller too long.
        m_cv.wait_for(lock, std::chrono::milliseconds(200), known);
        length = this->length.load(std::memory_order_acquire);
        return length >= 0 ? length : std::max<std::int64_t>(m_estimate, 0);
    }

    // Any thread: the index of the last pass to play.
    void setLastPass(std::int64_t last)
    {
        {
            std::lock_guard lock(m_mutex);
            lastPass.store(last, std::memory_order_release);
            // Whoever waits for data must not read the decoder's old idleness.
            if (last >= m_pass)
                idle.store(false, std::memory_order_release);
            m_wake = true;
        }
        m_cv.notify_all();
    }

    // The thread that calls AudioEngine::render() (never a real-time one):
    // waits until the ring holds frames or the decoder has nothing more.
    void waitForData(std::size_t frames, Clock::time_point deadline)
    {
        if (ring.readable() >= frames)
            return;
        std::unique_lock lock(m_mutex);
        m_wake = true;
        m_cv.notify_all();
        m_cv.wait_until(lock, deadline, [&] {
            return ring.readable() >= frames || idle.load(std::memory_order_acquire)
                || m_quit.load(std::memory_order_acquire);
        });
    }

    const StreamHandle handle;

    // Decoder thread writes, mixer reads.
    SpscRing<StereoFrame> ring{kRingFrames};
    // Frames per pass, -1 until fixed; written once by the decoder side.
    std::atomic<std::int64_t> length{-1};
    // Set by the decoder when it has put out everything it will until the
    // last pass grows (or for good after an error).
    std::atomic<bool> idle{false};

    // Any thread writes (setLastPass), decoder and mixer read.
    std::atomic<std::int64_t> lastPass{0};

    // Mixer writes, any thread reads: frames taken over all passes.
    std::atomic<std::int64_t> consumed{0};
    // Mixer writes: it will never touch the stream again (after a release).
    std::atomic<bool> mixerDone{false};

    // Engine (GUI) side: stop() or close() was called; no end notice.
    std::atomic<bool> stopped{false};
    // Guarded by the engine's mutex: a play command was ever queued.
    bool givenToMixer = false;

private:
    // Progress: call again. Full: the ring has no room. AwaitCount: the
    // pass cannot be finished before the count arrives. Idle: nothing to do
    // until the loop count changes.
    enum class Step { Progress, Full, AwaitCount, Idle };

    void run()
    {
        nameThread("tafelton-decode");
        while (!m_quit.load(std::memory_order_acquire)) {
            const Step step = this->step();
            if (step == Step::Progress)
                continue;
            std::unique_lock lock(m_mutex);
            while (!m_wake && !m_quit.load(std::memory_order_acquire)) {
                auto wait = std::chrono::milliseconds(100);
                if (step == Step::Full) {
                    // A full ring is topped up in bursts: sleep until it has
                    // drained to the refill mark, waking often enough that a
                    // late wake-up can never let it run dry.
                    const std::size_t room = ring.writable();
                    if (room >= kRefillFrames)
                        break;
                    // The ring still holds over a second when the mark is
                    // reached, so sleeping right up to it is safe.
                    const auto ms = static_cast<long>((kRefillFrames - room) * 1000 / m_rate) + 1;
                    wait = std::chrono::milliseconds(std::clamp(ms, 2L, 500L));
                }
                m_cv.wait_for(lock, wait);
            }
            m_wake = false;
        }
        {
            std::lock_guard lock(m_mutex);
            idle.store(true, std::memory_order_release);
        }
        m_cv.notify_all();
    }

    std::size_t pendingCount() const { return m_pending.size() - m_pendingStart; }

    void publishLength(std::int64_t frames)
    {
        m_length = frames;
        {
            std::lock_guard lock(m_mutex);
            length.store(frames, std::memory_order_release);
        }
        m_cv.notify_all();
    }

    void notifyData()
    {
        if (!m_notifyOnPush)
            return;
        { std::lock_guard lock(m_mutex); }
        m_cv.notify_all();
    }

    // Moves decoded frames into the ring, never past the pass length, and
    // while the count is outstanding never into the hold-back.
    std::size_t pushPending()
    {
        std::size_t allowed = pendingCount();
        if (m_length >= 0)
            allowed = static_cast<std::size_t>(std::min<std::int64_t>(allowed, m_length - m_produced));
        else if (m_countPending)
            allowed = allowed > kHoldbackFrames ? allowed - kHoldbackFrames : 0;
        const std::size_t n = allowed ? ring.write(m_pending.data() + m_pendingStart, allowed) : 0;
        m_pendingStart += n;
        m_produced += static_cast<std::int64_t>(n);
        if (m_pendingStart == m_pending.size()) {
            m_pending.clear();
            m_pendingStart = 0;
        }
        if (n)
            notifyData();
        return n;
    }

    // Called when the pass being decoded lies beyond the last one to play.
    Step goIdle()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_pass <= lastPass.load(std::memory_order_acquire))
                return Step::Progress;
            idle.store(true, std::memory_order_release);
        }
        m_cv.notify_all();
        return Step::Idle;
    }

    // One unit of decoder work; decoder thread (or open() before it starts).
    Step step()
    {
        if (m_length < 0 && m_countPending) {
            const std::int64_t counted = m_counted.load(std::memory_order_acquire);
            if (counted != kCounting) {
                m_countPending = false;
                // A count below what already went out cannot be met; the
                // real count of this pass then decides.
                if (counted >= m_produced) {
                    publishLength(counted);
                } else {
                    m_counted.store(kCountFailed, std::memory_order_release);
                    wake();
                }
            }
        }
        // Nothing more of this pass will be heard (a loop was cut short).
        if (m_pass > lastPass.load(std::memory_order_acquire))
            return goIdle();

        if (m_passComplete) {
            {
                std::lock_guard lock(m_mutex);
                if (m_pass >= lastPass.load(std::memory_order_acquire)) {
                    idle.store(true, std::memory_order_release);
                    m_cv.notify_all();
                    return Step::Idle;
                }
                ++m_pass;
            }
            // Every pass comes from a freshly opened decoder so that each one
            // is the same frames: a loop repeats without a seam.
            if (!m_decoder.open(m_path, m_rate)) {
                // The file went away: the stream ends after the last full pass.
                std::int64_t last = lastPass.load(std::memory_order_acquire);
                {
                    std::lock_guard lock(m_mutex);
                    --m_pass;
                    last = std::min(last, m_pass);
                    lastPass.store(last, std::memory_order_release);
                    idle.store(true, std::memory_order_release);
                }
                m_cv.notify_all();
                return Step::Idle;
            }
            m_produced = 0;
            m_passDecoded = false;
            m_passComplete = false;
            return Step::Progress;
        }

        if (pendingCount()) {
            pushPending();
            if (m_length >= 0 && m_produced >= m_length) {
                // The decoder made more than the pass holds: drop the rest.
                m_pending.clear();
                m_pendingStart = 0;
            } else if (pendingCount() > (m_countPending && m_length < 0 ? kHoldbackFrames : 0)) {
                return Step::Full;
            }
        }

        if (!m_passDecoded) {
            if (m_length >= 0 && m_produced >= m_length) {
                // The pass is full; what the decoder still has is surplus.
                m_passDecoded = true;
                return Step::Progress;
            }
            const StereoFrame* frames = nullptr;
            const std::size_t n = m_decoder.decode(&frames);
            if (n == 0) {
                m_passDecoded = true;
                return Step::Progress;
            }
            std::size_t written = 0;
            if (pendingCount() == 0 && !(m_length < 0 && m_countPending)) {
                // The usual case: straight into the ring, no copy on the side.
                std::size_t allowed = n;
                if (m_length >= 0)
                    allowed = static_cast<std::size_t>(std::min<std::int64_t>(n, m_length - m_produced));
                written = ring.write(frames, allowed);
                m_produced += static_cast<std::int64_t>(written);
                if (written)
                    notifyData();
            }
            std::size_t keep = n - written;
            if (m_length >= 0)
                keep = static_cast<std::size_t>(std::min<std::int64_t>(keep, m_length - m_produced));
            if (keep) {
                if (m_pendingStart > 0 && m_pendingStart * 2 > m_pending.size()) {
                    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingStart));
                    m_pendingStart = 0;
                }
                m_pending.insert(m_pending.end(), frames + written, frames + written + keep);
                pushPending();
            }
            return Step::Progress;
        }

        // The pass is decoded: settle its length, then pad or trim to it.
        if (m_length < 0) {
            if (m_countPending)
                return Step::AwaitCount;
            publishLength(m_produced + static_cast<std::int64_t>(pendingCount()));
        }
        if (pendingCount()) {
            pushPending();
            if (m_produced < m_length && pendingCount())
                return Step::Full;
            m_pending.clear();
            m_pendingStart = 0;
        }
        if (m_produced < m_length) {
            static const std::array<StereoFrame, 1024> silence{};
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(m_length - m_produced, silence.size()));
            const std::size_t n = ring.write(silence.data(), want);
            m_produced += static_cast<std::int64_t>(n);
            if (n)
                notifyData();
            return n ? Step::Progress : Step::Full;
        }
        m_passComplete = true;
        return Step::Progress;
    }

    const std::string m_path;
    const int m_rate;
    const bool m_notifyOnPush;

    // Decoder thread only (or open() before the thread starts).
    AudioDecoder m_decoder;
    std::vector<StereoFrame> m_pending;
    std::size_t m_pendingStart = 0;
    std::int64_t m_length = -1;    // the decoder's copy of length
    std::int64_t m_produced = 0;   // frames of this pass put into the ring
    std::int64_t m_estimate = -1;  // written before other threads exist
    bool m_countPending = false;
    bool m_passDecoded = false;
    bool m_passComplete = false;

    // Written by the decoder under m_mutex, read under it elsewhere.
    std::int64_t m_pass = 0;

    std::atomic<bool> m_quit{false};
    std::atomic<std::int64_t> m_counted{kCounting};

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_wake = false;  // guarded by m_mutex

    std::thread m_thread;
    std::thread m_counter;
};

struct Command {
    enum class Type : std::uint8_t { Play, Stop, Release };
    Type type = Type::Play;
    Stream* stream = nullptr;
    int channel = -1;
};

// A stream as the mixer sees it; mixer thread only.
struct Voice {
    Stream* stream = nullptr;
    int channel = -1;       // -1 once detached by a newer stream or stop()
    int fadeDone = 0;       // frames of the fade-out played so far
    bool fading = false;
    bool releasing = false; // close() was called: report when let go
    bool endPending = false;
};

}  // namespace

struct AudioEngine::Impl {
    // ---- Fixed by init(), read-only afterwards.
    int rate = 44100;
    int channels = 30;
    int fadeFrames = 220;
    std::atomic<bool> initialised{false};
    bool initTried = false;  // guarded by mutex
    AudioOutputKind kind = AudioOutputKind::Automatic;
    std::unique_ptr<AudioOutput> output;

    // ---- GUI side, guarded by mutex.
    struct Entry {
        std::shared_ptr<Stream> stream;
        EndHandler handler;
        int userValue = 0;
    };
    mutable std::mutex mutex;
    std::map<StreamHandle, Entry> streams;
    StreamHandle nextHandle = 1;
    // Closed streams waiting for the mixer to let go and their threads to end.
    std::vector<std::shared_ptr<Stream>> graveyard;

    // ---- GUI to mixer: producers hold mutex, the mixer consumes.
    SpscRing<Command> commands{4096};

    // ---- Mixer thread only (the device callback, the clock thread, or
    // render() under renderMutex).
    std::array<Voice, kMaxVoices> voices{};
    int voiceCount = 0;
    std::array<StereoFrame, kMixChunk> scratch{};

    // ---- Mixer to notifier.
    SpscRing<StreamHandle> ended{1024};
    std::atomic<std::uint64_t> endsFlagged{0};

    // ---- Driven output: serialises render() and overflowing commands.
    std::mutex renderMutex;

    // ---- Notifier thread.
    std::thread notifier;
    std::mutex notifyMutex;
    std::condition_variable notifyCv;  // wakes the notifier
    std::condition_variable deliveredCv;  // wakes waitForNotices()
    bool notifyWake = false;    // guarded by notifyMutex
    bool shuttingDown = false;  // guarded by notifyMutex
    std::atomic<std::uint64_t> endsDelivered{0};
    // Held while an end handler runs and while stop()/close() mark a stream,
    // so that no notice is delivered after stop() has returned.
    std::mutex noticeMutex;

    std::shared_ptr<Stream> find(StreamHandle handle) const
    {
        std::lock_guard lock(mutex);
        const auto it = streams.find(handle);
        return it == streams.end() ? nullptr : it->second.stream;
    }

    bool onNotifier() const { return notifier.get_id() == std::this_thread::get_id(); }

    // Keeps a notice from being delivered while a stream is being marked;
    // the notifier itself (stop or close from inside an end handler) holds
    // it already.
    std::unique_lock<std::mutex> lockNotices()
    {
        return onNotifier() ? std::unique_lock<std::mutex>() : std::unique_lock(noticeMutex);
    }

    // GUI side, with mutex held.
    void pushCommand(const Command& command)
    {
        if (commands.push(command))
            return;
        if (kind == AudioOutputKind::Driven) {
            // Nobody mixes until the next render(); make room by applying
            // what is queued now.
            std::lock_guard lock(renderMutex);
            applyCommands();
            commands.push(command);
            return;
        }
        const auto deadline = Clock::now() + std::chrono::seconds(1);
        while (!commands.push(command) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void wakeNotifier()
    {
        {
            std::lock_guard lock(notifyMutex);
            notifyWake = true;
        }
        notifyCv.notify_all();
    }

    // ---------------------------------------------------------------- mixer

    static void renderThunk(void* self, float* out, std::size_t frames)
    {
        static_cast<Impl*>(self)->mixRealTime(out, frames);
    }

    // Real-time: no locks, no waits, no allocation.
    void mixRealTime(float* out, std::size_t frames)
    {
        for (std::size_t done = 0; done < frames;) {
            const std::size_t n = std::min(kMixChunk, frames - done);
            applyCommands();
            mixChunk(out + 2 * done, n);
            done += n;
        }
    }

    Voice* voiceOf(const Stream* stream)
    {
        for (int i = 0; i < voiceCount; ++i)
            if (voices[i].stream == stream)
                return &voices[i];
        return nullptr;
    }

    void startFade(Voice& voice)
    {
        voice.channel = -1;
        if (!voice.fading) {
            voice.fading = true;
            voice.fadeDone = 0;
        }
    }

    void applyCommands()
    {
        Command command;
        while (commands.pop(command)) {
            Stream* stream = command.stream;
            Voice* voice = voiceOf(stream);
            switch (command.type) {
            case Command::Type::Play:
                if (stream->stopped.load(std::memory_order_acquire) || (voice && voice->fading))
                    break;
                for (int i = 0; i < voiceCount; ++i)
                    if (voices[i].channel == command.channel && voices[i].stream != stream)
                        startFade(voices[i]);
                if (voice) {
                    voice->channel = command.channel;
                    break;
                }
                if (voiceCount == kMaxVoices)
                    break;  // cannot happen with thirty channels and short fades
                voices[voiceCount++] = Voice{stream, command.channel};
                break;
            case Command::Type::Stop:
                if (voice)
                    startFade(*voice);
                break;
            case Command::Type::Release:
                if (voice) {
                    voice->releasing = true;
                    startFade(*voice);
                } else {
                    stream->mixerDone.store(true, std::memory_order_release);
                }
                break;
            }
        }
    }

    // Frames of the stream's current run that remain before its end; -1
    // when the end is not in sight (length unknown or looping forever).
    static std::int64_t framesToEnd(const Stream& stream)
    {
        const std::int64_t length = stream.length.load(std::memory_order_acquire);
        if (length < 0)
            return -1;
        const std::int64_t consumed = stream.consumed.load(std::memory_order_relaxed);
        if (length == 0)
            return 0;
        const std::int64_t last = stream.lastPass.load(std::memory_order_acquire);
        if (last == kEndless || last >= kEndless / length - 1)
            return -1;
        return std::max<std::int64_t>((last + 1) * length - consumed, 0);
    }

    // Mixer: how many frames the voice will take in a step of n frames.
    std::size_t framesWanted(const Voice& voice, std::size_t n) const
    {
        std::size_t want = n;
        if (voice.fading)
            want = std::min<std::size_t>(want, static_cast<std::size_t>(fadeFrames - voice.fadeDone));
        const std::int64_t toEnd = framesToEnd(*voice.stream);
        if (toEnd >= 0)
            want = std::min<std::size_t>(want, static_cast<std::size_t>(toEnd));
        return want;
    }

    // Mixer: false when the voice is finished and must be dropped.
    bool mixVoice(Voice& voice, float* out, std::size_t n)
    {
        Stream& stream = *voice.stream;
        if (!voice.endPending) {
            const std::size_t want = framesWanted(voice, n);
            const std::size_t got = stream.ring.read(scratch.data(), want);
            if (voice.fading) {
                const float step = 1.0f / static_cast<float>(fadeFrames);
                for (std::size_t i = 0; i < got; ++i) {
                    const float gain = 1.0f - static_cast<float>(voice.fadeDone + static_cast<int>(i) + 1) * step;
                    out[2 * i] += scratch[i].left * gain;
                    out[2 * i + 1] += scratch[i].right * gain;
                }
                // The fade runs on output time, so that an empty ring cannot
                // hold a stopped stream.
                voice.fadeDone += static_cast<int>(std::min(n, static_cast<std::size_t>(fadeFrames - voice.fadeDone)));
            } else {
                for (std::size_t i = 0; i < got; ++i) {
                    out[2 * i] += scratch[i].left;
                    out[2 * i + 1] += scratch[i].right;
                }
            }
            if (got)
                stream.consumed.fetch_add(static_cast<std::int64_t>(got), std::memory_order_release);
            if (voice.fading && voice.fadeDone >= fadeFrames)
                return finishVoice(voice);
            if (framesToEnd(stream) != 0)
                return true;
            if (voice.fading || stream.stopped.load(std::memory_order_acquire))
                return finishVoice(voice);
        }
        // The stream ended by itself: hand its handle to the notifier.
        if (!ended.push(stream.handle)) {
            voice.endPending = true;
            return true;
        }
        endsFlagged.fetch_add(1, std::memory_order_release);
        return finishVoice(voice);
    }

    bool finishVoice(Voice& voice)
    {
        if (voice.releasing)
            voice.stream->mixerDone.store(true, std::memory_order_release);
        return false;
    }

    void mixChunk(float* out, std::size_t n)
    {
        std::fill(out, out + 2 * n, 0.0f);
        for (int i = 0; i < voiceCount;) {
            if (mixVoice(voices[i], out, n)) {
                ++i;
            } else {
                voices[i] = voices[voiceCount - 1];
                voices[--voiceCount] = Voice{};
            }
        }
        for (std::size_t i = 0; i < 2 * n; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }

    // ------------------------------------------------------------- notifier

    void runNotifier()
    {
        nameThread("tafelton-notify");
        for (;;) {
            {
                std::unique_lock lock(notifyMutex);
                notifyCv.wait_for(lock, kNotifierPoll, [this] { return notifyWake || shuttingDown; });
                if (shuttingDown)
                    return;
                notifyWake = false;
            }
            deliverEnds();
            reap();
        }
    }

    void deliverEnds()
    {
        StreamHandle handle = 0;
        bool any = false;
        while (ended.pop(handle)) {
            deliver(handle);
            endsDelivered.fetch_add(1, std::memory_order_release);
            any = true;
        }
        if (any) {
            { std::lock_guard lock(notifyMutex); }
            deliveredCv.notify_all();
        }
    }

    void deliver(StreamHandle handle)
    {
        std::lock_guard noticeLock(noticeMutex);
        EndHandler handler;
        int userValue = 0;
        {
            std::lock_guard lock(mutex);
            const auto it = streams.find(handle);
            if (it == streams.end() || it->second.stream->stopped.load(std::memory_order_acquire)
                || !it->second.handler)
                return;
            handler = it->second.handler;
            userValue = it->second.userValue;
        }
        try {
            handler(handle, userValue);
        } catch (...) {
            // A throwing handler must not take the notifier down with it.
        }
    }

    void reap()
    {
        std::vector<std::shared_ptr<Stream>> done;
        {
            std::lock_guard lock(mutex);
            auto keep = graveyard.begin();
            for (auto& stream : graveyard) {
                if (stream->mixerDone.load(std::memory_order_acquire))
                    done.push_back(std::move(stream));
                else
                    *keep++ = std::move(stream);
            }
            graveyard.erase(keep, graveyard.end());
        }
        // Destroying joins the stream's threads, which were told to quit.
        done.clear();
    }

    void shutdown()
    {
        if (output)
            output->stop();
        {
            std::lock_guard lock(notifyMutex);
            shuttingDown = true;
        }
        notifyCv.notify_all();
        if (notifier.joinable())
            notifier.join();
        std::vector<std::shared_ptr<Stream>> all;
        {
            std::lock_guard lock(mutex);
            for (auto& [handle, entry] : streams)
                all.push_back(std::move(entry.stream));
            streams.clear();
            for (auto& stream : graveyard)
                all.push_back(std::move(stream));
            graveyard.clear();
        }
        for (auto& stream : all)
            stream->requestQuit();
        all.clear();
        output.reset();
    }
};

AudioEngine::AudioEngine() : m_impl(std::make_unique<Impl>()) {}

AudioEngine::~AudioEngine()
{
    m_impl->shutdown();
}

bool AudioEngine::init(int mixRate, int channels, AudioOutputKind output)
{
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    if (d.initTried)
        return d.initialised.load();
    d.initTried = true;
    if (mixRate < 8000 || mixRate > 384000 || channels < 1)
        return false;
    d.rate = mixRate;
    d.channels = channels;
    d.fadeFrames = std::max(1, mixRate * 5 / 1000);
    AudioDecoder::initLibrary();
    d.output = AudioOutput::create(output, mixRate, &Impl::renderThunk, &d);
    if (!d.output || !d.output->start()) {
        d.output.reset();
        return false;
    }
    d.kind = d.output->kind();
    d.notifier = std::thread([&d] { d.runNotifier(); });
    d.initialised.store(true);
    return true;
}

bool AudioEngine::isInitialised() const
{
    return m_impl->initialised.load();
}

AudioOutputKind AudioEngine::outputKind() const
{
    return m_impl->kind;
}

StreamHandle AudioEngine::open(const std::string& path)
{
    Impl& d = *m_impl;
    if (!d.initialised.load())
        return 0;
    StreamHandle handle = 0;
    {
        std::lock_guard lock(d.mutex);
        handle = d.nextHandle++;
    }
    auto stream = std::make_shared<Stream>(handle, path, d.rate, d.kind == AudioOutputKind::Driven);
    if (!stream->open())
        return 0;
    stream->startThread();
    std::lock_guard lock(d.mutex);
    d.streams[handle].stream = std::move(stream);
    return handle;
}

int AudioEngine::lengthMs(StreamHandle handle)
{
    const auto stream = m_impl->find(handle);
    if (!stream)
        return 0;
    return framesToMs(stream->waitForLength(), m_impl->rate);
}

int AudioEngine::positionMs(StreamHandle handle)
{
    const auto stream = m_impl->find(handle);
    if (!stream)
        return 0;
    const std::int64_t consumed = stream->consumed.load(std::memory_order_acquire);
    const std::int64_t length = stream->length.load(std::memory_order_acquire);
    std::int64_t position = consumed;
    // At a pass boundary the position reads as the end of the pass, not 0.
    if (length > 0 && consumed > 0)
        position = (consumed - 1) % length + 1;
    return framesToMs(position, m_impl->rate);
}

void AudioEngine::setLoopCount(StreamHandle handle, int count)
{
    const auto stream = m_impl->find(handle);
    if (!stream)
        return;
    if (count < 0) {
        stream->setLastPass(kEndless);
        return;
    }
    const std::int64_t consumed = stream->consumed.load(std::memory_order_acquire);
    const std::int64_t length = stream->length.load(std::memory_order_acquire);
    const std::int64_t current = length > 0 && consumed > 0 ? (consumed - 1) / length : 0;
    stream->setLastPass(current + count);
}

void AudioEngine::play(int channel, StreamHandle handle)
{
    Impl& d = *m_impl;
    if (channel < 0 || channel >= d.channels)
        return;
    std::lock_guard lock(d.mutex);
    const auto it = d.streams.find(handle);
    if (it == d.streams.end())
        return;
    Stream& stream = *it->second.stream;
    if (stream.stopped.load())
        return;
    stream.givenToMixer = true;
    d.pushCommand(Command{Command::Type::Play, &stream, channel});
}

void AudioEngine::setEndCallback(StreamHandle handle, EndHandler handler, int userValue)
{
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    const auto it = d.streams.find(handle);
    if (it == d.streams.end())
        return;
    it->second.handler = std::move(handler);
    it->second.userValue = userValue;
}

void AudioEngine::stop(StreamHandle handle)
{
    Impl& d = *m_impl;
    const auto noticeLock = d.lockNotices();
    std::lock_guard lock(d.mutex);
    const auto it = d.streams.find(handle);
    if (it == d.streams.end())
        return;
    Stream& stream = *it->second.stream;
    stream.stopped.store(true, std::memory_order_release);
    if (stream.givenToMixer)
        d.pushCommand(Command{Command::Type::Stop, &stream, -1});
}

void AudioEngine::close(StreamHandle handle)
{
    Impl& d = *m_impl;
    {
        const auto noticeLock = d.lockNotices();
        std::lock_guard lock(d.mutex);
        const auto it = d.streams.find(handle);
        if (it == d.streams.end())
            return;
        std::shared_ptr<Stream> stream = std::move(it->second.stream);
        d.streams.erase(it);
        stream->stopped.store(true, std::memory_order_release);
        stream->requestQuit();
        if (stream->givenToMixer)
            d.pushCommand(Command{Command::Type::Release, stream.get(), -1});
        else
            stream->mixerDone.store(true, std::memory_order_release);
        d.graveyard.push_back(std::move(stream));
    }
    d.wakeNotifier();
}

void AudioEngine::render(std::int64_t frames, float* out)
{
    Impl& d = *m_impl;
    if (!d.initialised.load() || d.kind != AudioOutputKind::Driven || frames <= 0)
        return;
    const std::uint64_t flaggedBefore = d.endsFlagged.load();
    {
        std::lock_guard renderLock(d.renderMutex);
        std::array<float, 2 * kMixChunk> buffer{};
        for (std::int64_t done = 0; done < frames;) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kMixChunk, frames - done));
            d.applyCommands();
            // Wait for every decoder to be ahead, so the mix is the same
            // however the threads were scheduled.
            const auto deadline = Clock::now() + kRenderWaitLimit;
            for (int i = 0; i < d.voiceCount; ++i) {
                const Voice& voice = d.voices[i];
                if (!voice.endPending)
                    voice.stream->waitForData(d.framesWanted(voice, n), deadline);
            }
            d.mixChunk(out ? out + 2 * done : buffer.data(), n);
            for (int i = 0; i < d.voiceCount; ++i)
                if (d.voices[i].stream->ring.writable() >= kRefillFrames)
                    d.voices[i].stream->wake();
            done += static_cast<std::int64_t>(n);
        }
    }
    if (d.endsFlagged.load() != flaggedBefore)
        d.wakeNotifier();
}

bool AudioEngine::waitForNotices(int timeoutMs)
{
    Impl& d = *m_impl;
    if (!d.initialised.load())
        return true;
    const std::uint64_t due = d.endsFlagged.load(std::memory_order_acquire);
    d.wakeNotifier();
    std::unique_lock lock(d.notifyMutex);
    return d.deliveredCv.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)), [&] {
        return d.endsDelivered.load(std::memory_order_acquire) >= due;
    });
}

int AudioEngine::openStreamCount() const
{
    std::lock_guard lock(m_impl->mutex);
    return static_cast<int>(m_impl->streams.size());
}

}  // namespace tafelton

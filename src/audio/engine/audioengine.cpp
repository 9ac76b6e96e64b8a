#include "audio/engine/audioengine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "audio/decode/audiodecoder.h"
#include "audio/decode/decoderstream.h"
#include "audio/decode/filestamp.h"
#include "audio/decode/lengthcache.h"
#include "audio/decode/mediainput.h"
#include "audio/decode/slotpreparer.h"
#include "audio/engine/endnotifier.h"
#include "audio/engine/mixer.h"
#include "audio/engine/playlog.h"
#include "audio/output/builtinoutputs.h"
#include "audio/output/callbackmeter.h"

namespace tafelton {

namespace {
// A bound for a wait that only a broken file system could make long.
constexpr auto kRenderWaitLimit = std::chrono::seconds(20);

// A start or a stop and the output's rewrite that mixes it into the queue
// are one step: the mixer's own calls leave it alone meanwhile.
class ChangeHold {
public:
    explicit ChangeHold(Mixer& mixer) : m_mixer(mixer) { m_mixer.holdChanges(); }
    ~ChangeHold() { m_mixer.releaseChanges(); }
    ChangeHold(const ChangeHold&) = delete;
    ChangeHold& operator=(const ChangeHold&) = delete;

private:
    Mixer& m_mixer;
};

// Milliseconds as the slot table keeps them: no overflow on the way, held
// to its 32-bit range.
int framesToMs(std::int64_t frames, int rate)
{
    const std::int64_t ms = frames / rate * 1000 + frames % rate * 1000 / rate;
    return static_cast<int>(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

struct AudioEngine::Impl {
    // ---- Fixed by init(), read-only afterwards.
    int rate = 44100;
    int channels = 30;
    bool driven = false;
    std::atomic<bool> initialised{false};
    bool initTried = false;  // guarded by mutex
    std::unique_ptr<Mixer> mixer;
    // What setTalkOver() asked for before there was a mixer; guarded by mutex.
    float talkOverGain = 1.0f;
    int talkOverRampMs = 200;
    CallbackMeter meter;
    OutputFigures figures;
    // One line per play, when TAFELTON_PLAY_LOG names a file.
    std::unique_ptr<PlayLog> playLog;
    std::unique_ptr<EndNotifier> notifier;
    std::unique_ptr<OutputSupervisor> supervisor;
    // Lengths measured so far, for assignments and preparations alike.
    LengthCache lengths;
    std::unique_ptr<SlotPreparer> preparer;

    // ---- Guarded by mutex.
    struct Entry {
        std::shared_ptr<DecoderStream> stream;
        EndHandler handler;
        int userValue = 0;
        bool given = false;  // handed to the mixer, which may hold it
    };
    struct Closed {
        std::shared_ptr<DecoderStream> stream;
        bool given = false;
    };
    mutable std::mutex mutex;
    std::map<StreamHandle, Entry> streams;
    StreamHandle nextHandle = 1;
    // Closed streams waiting for the mixer to let go and their threads to end.
    std::vector<Closed> graveyard;
    std::uint64_t rejectedPlays = 0;
    std::uint64_t preparedOpens = 0;

    // ---- Driven output: serialises render().
    std::mutex renderMutex;

    // ---- The mixing thread's: the server's notices seen so far.
    std::uint64_t serverUnderflowsSeen = 0;
    std::uint64_t serverOverflowsSeen = 0;

    // Held while an end handler runs and while stop()/close() mark a stream,
    // so that no notice is delivered after stop() has returned.
    std::mutex noticeMutex;

    // Held while the loudness listener runs or changes.
    std::mutex loudnessMutex;
    LoudnessListener loudnessListener;

    // Preparing thread: a file's loudness is known.
    void loudnessKnown(int channel)
    {
        std::lock_guard lock(loudnessMutex);
        if (loudnessListener)
            loudnessListener(channel);
    }

    // Held while the output listeners run or change.
    std::mutex listenerMutex;
    std::vector<std::pair<int, OutputListener>> listeners;
    int nextListener = 1;

    // With mutex held: hands the stream to the mixer.
    bool queuePlay(int channel, StreamHandle handle);

    std::shared_ptr<DecoderStream> find(StreamHandle handle) const
    {
        std::lock_guard lock(mutex);
        const auto it = streams.find(handle);
        return it == streams.end() ? nullptr : it->second.stream;
    }

    // Keeps a notice from being delivered while a stream is being marked;
    // the notifier itself (stop or close from inside an end handler) holds
    // it already.
    std::unique_lock<std::mutex> lockNotices()
    {
        return notifier && notifier->onThread() ? std::unique_lock<std::mutex>() : std::unique_lock(noticeMutex);
    }

    // The output's real-time thread.
    static void renderThunk(void* self, float* out, std::size_t frames, bool underflow)
    {
        auto& d = *static_cast<Impl*>(self);
        OutputCall call;
        const std::int64_t entered = d.meter.enter(underflow, &call);
        d.noteCall(call);
        d.mixer->setHeardAfter(d.heardAfterFrames());
        d.mixer->process(out, frames);
        d.meter.leave(entered);
    }

    // The mixing thread, on entering a call: what the call went through
    // goes into the record of every play on air. Atomics only.
    void noteCall(OutputCall& call)
    {
        const std::uint64_t underflows = figures.serverUnderflows.load(std::memory_order_relaxed);
        const std::uint64_t overflows = figures.serverOverflows.load(std::memory_order_relaxed);
        call.serverUnderflows = underflows - serverUnderflowsSeen;
        call.serverOverflows = overflows - serverOverflowsSeen;
        serverUnderflowsSeen = underflows;
        serverOverflowsSeen = overflows;
        call.queuedFrames = figures.queuedAtCall.load(std::memory_order_relaxed);
        call.holdNs = figures.holdNs.exchange(0, std::memory_order_relaxed);
        // Once per output: the id the scheduler knows the thread by.
        if (figures.mixingThread.load(std::memory_order_relaxed) == 0)
            figures.mixingThread.store(static_cast<int>(gettid()), std::memory_order_relaxed);
        mixer->noteOutputCall(call);
    }

    // Frames between the mixer and the listener: measured by the output
    // where it can tell, as it says otherwise. Any thread.
    std::size_t heardAfterFrames() const
    {
        const std::int64_t measured = figures.heardAfterFrames.load(std::memory_order_relaxed);
        return measured >= 0 ? static_cast<std::size_t>(measured) : meter.heardAfterFrames();
    }

    // Whoever the output lets mix early (it excludes its own calls meanwhile).
    static bool startEarlyThunk(void* self, float* queued, std::size_t frames)
    {
        auto& d = *static_cast<Impl*>(self);
        const Mixer::QueuePlace where{d.figures.rewriteFrom.load(std::memory_order_relaxed),
                                      d.figures.rewriteReadIndex.load(std::memory_order_relaxed)};
        return d.mixer->rewriteQueued(queued, frames, where);
    }

    // Any thread but the mixer's, once the mixer let go of a stream it was
    // given (or the engine ends): its line in the play log.
    void logPlay(const DecoderStream& stream)
    {
        if (!playLog)
            return;
        PlaySummary play;
        play.stream = stream.handle;
        play.path = stream.path();
        play.rate = rate;
        play.queueMs = static_cast<double>(meter.queuedNs()) / 1e6;
        play.scheduling = schedulingOf(figures.mixingThread.load(std::memory_order_relaxed));
        readRecord(stream.record, play);
        if (stream.lost.load(std::memory_order_acquire))
            play.ending = "lost";
        else if (stream.record.ranToEnd.load(std::memory_order_relaxed))
            play.ending = "end";
        else if (stream.stopped.load(std::memory_order_acquire))
            play.ending = "stop";
        else
            play.ending = "playing";
        playLog->write(play);
    }

    // Watchdog thread: the output is gone; whatever the mixer held is lost.
    void outputLost()
    {
        std::lock_guard lock(mutex);
        for (auto& [handle, entry] : streams)
            if (entry.given)
                entry.stream->lost.store(true, std::memory_order_release);
        for (auto& closed : graveyard) {
            if (closed.given)
                closed.stream->lost.store(true, std::memory_order_release);
            closed.stream->requestQuit();  // nothing of it is heard again
        }
    }

    void outputChanged()
    {
        std::lock_guard lock(listenerMutex);
        for (auto& [id, listener] : listeners)
            listener();
    }

    // Notifier thread.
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

    // Notifier thread: frees closed streams the mixer let go of. A lost
    // stream stays until a new output has run the mixer past it.
    void reap()
    {
        std::vector<Closed> done;
        {
            std::lock_guard lock(mutex);
            auto keep = graveyard.begin();
            for (auto& closed : graveyard) {
                if (!closed.given || closed.stream->mixerDone.load(std::memory_order_acquire))
                    done.push_back(std::move(closed));
                else
                    *keep++ = std::move(closed);
            }
            graveyard.erase(keep, graveyard.end());
        }
        for (const auto& closed : done)
            if (closed.given)
                logPlay(*closed.stream);
        // Destroying joins the stream's threads, which were told to quit.
        done.clear();
    }

    // A stream of a prepared file, its decoder thread waiting to begin.
    // A stream of the file, started on its decoder thread; not yet in
    // streams. Null when the file cannot be opened.
    std::shared_ptr<DecoderStream> openStream(const std::string& path);
    struct Taken {
        std::shared_ptr<DecoderStream> stream;
        bool prepared = false;  // started on the prepared head
    };
    // The channel's prepared stream when it is still the file's, else one
    // opened now; not yet in streams.
    Taken takeStream(int channel, const std::string& path);
    // Puts a stream taken or opened into streams and counts a prepared
    // start. With mutex held.
    Entry& admit(Taken taken)
    {
        preparedOpens += taken.prepared ? 1 : 0;
        Entry& entry = streams[taken.stream->handle];
        entry.stream = std::move(taken.stream);
        return entry;
    }
    std::shared_ptr<DecoderStream> makePrepared(const PreparedFile& file)
    {
        StreamHandle handle = 0;
        {
            std::lock_guard lock(mutex);
            handle = nextHandle++;
        }
        auto stream = std::make_shared<DecoderStream>(handle, file.path, rate, driven, &file);
        stream->startThread();
        return stream;
    }

    void shutdown()
    {
        preparer.reset();
        if (supervisor)
            supervisor->shutdown();
        if (notifier)
            notifier->stop();
        std::vector<std::shared_ptr<DecoderStream>> all;
        {
            std::lock_guard lock(mutex);
            for (auto& [handle, entry] : streams)
                if (entry.given)
                    logPlay(*entry.stream);
            for (auto& closed : graveyard)
                if (closed.given)
                    logPlay(*closed.stream);
            for (auto& [handle, entry] : streams)
                all.push_back(std::move(entry.stream));
            streams.clear();
            for (auto& closed : graveyard)
                all.push_back(std::move(closed.stream));
            graveyard.clear();
        }
        for (auto& stream : all)
            stream->requestQuit();
        all.clear();
    }
};

AudioEngine::AudioEngine() : m_impl(std::make_unique<Impl>()) {}

AudioEngine::~AudioEngine()
{
    m_impl->shutdown();
}

bool AudioEngine::init(int mixRate, int channels, AudioOutputKind output)
{
    Options options;
    options.output = output;
    return init(mixRate, channels, options);
}

bool AudioEngine::init(int mixRate, int channels, const Options& options)
{
    Impl& d = *m_impl;
    {
        std::lock_guard lock(d.mutex);
        if (d.initTried)
            return d.initialised.load() && d.supervisor->available();
        d.initTried = true;
        if (mixRate < 8000 || mixRate > 384000 || channels < 1 || channels > Mixer::kMaxChannels)
            return false;
        d.rate = mixRate;
        d.channels = channels;
        d.driven = options.output == AudioOutputKind::Driven;
        initMediaLibrary();
        d.mixer = std::make_unique<Mixer>(mixRate);
        d.mixer->setTalkOver(d.talkOverGain, d.talkOverRampMs);
        if (const char* logPath = std::getenv("TAFELTON_PLAY_LOG"); logPath && *logPath)
            d.playLog = std::make_unique<PlayLog>(logPath);
        d.mixer->lockMemory();
        d.notifier = std::make_unique<EndNotifier>(
            *d.mixer, [&d](StreamHandle handle) { d.deliver(handle); }, [&d] { d.reap(); });
        OutputSupervisor::Hooks hooks{[&d] { d.outputLost(); }, [&d] { d.outputChanged(); }};
        d.supervisor =
            std::make_unique<OutputSupervisor>(options.factory ? options.factory : openBuiltInOutput,
                                               &Impl::renderThunk, &d, d.meter, std::move(hooks), options.watchdog);
        d.notifier->start();
        // Two workers prepare a cart in about half the time of one; more
        // would only take cores from the window and the decoders.
        const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 2u));
        d.preparer = std::make_unique<SlotPreparer>(
            mixRate, channels, d.lengths, workers, [&d](const PreparedFile& file) { return d.makePrepared(file); },
            options.wholeClipBudgetBytes, [&d](int channel) { d.loudnessKnown(channel); });
        d.initialised.store(true);
    }
    return d.supervisor->start(OutputRequest{options.output, mixRate, options.choice, &d.figures});
}

bool AudioEngine::isInitialised() const
{
    return m_impl->initialised.load();
}

bool AudioEngine::outputAvailable() const
{
    return m_impl->initialised.load() && m_impl->supervisor->available();
}

OutputProblem AudioEngine::outputProblem() const
{
    return m_impl->initialised.load() ? m_impl->supervisor->problem() : OutputProblem{};
}

AudioOutputKind AudioEngine::outputKind() const
{
    return m_impl->initialised.load() ? m_impl->supervisor->kind() : AudioOutputKind::Automatic;
}

OutputChoice AudioEngine::outputChoice() const
{
    return m_impl->initialised.load() ? m_impl->supervisor->choice() : OutputChoice{};
}

std::string AudioEngine::outputRoute() const
{
    return m_impl->initialised.load() ? m_impl->supervisor->route() : std::string();
}

bool AudioEngine::outputOnFallback() const
{
    return m_impl->initialised.load() && m_impl->supervisor->onFallback();
}

void AudioEngine::chooseOutput(const OutputChoice& choice)
{
    if (m_impl->initialised.load() && !m_impl->driven)
        m_impl->supervisor->choose(choice);
}

int AudioEngine::addOutputListener(OutputListener listener)
{
    std::lock_guard lock(m_impl->listenerMutex);
    const int id = m_impl->nextListener++;
    m_impl->listeners.emplace_back(id, std::move(listener));
    return id;
}

void AudioEngine::removeOutputListener(int id)
{
    std::lock_guard lock(m_impl->listenerMutex);
    std::erase_if(m_impl->listeners, [id](const auto& entry) { return entry.first == id; });
}

std::shared_ptr<DecoderStream> AudioEngine::Impl::openStream(const std::string& path)
{
    StreamHandle handle = 0;
    {
        std::lock_guard lock(mutex);
        handle = nextHandle++;
    }
    auto stream = std::make_shared<DecoderStream>(handle, path, rate, driven);
    if (!stream->open())
        return nullptr;
    stream->startThread();
    return stream;
}

StreamHandle AudioEngine::open(const std::string& path)
{
    Impl& d = *m_impl;
    if (!outputAvailable())
        return 0;
    auto stream = d.openStream(path);
    if (!stream)
        return 0;
    std::lock_guard lock(d.mutex);
    return d.admit({std::move(stream)}).stream->handle;
}

void AudioEngine::prepare(int channel, const std::string& path)
{
    if (m_impl->initialised.load())
        m_impl->preparer->prepare(channel, path);
}

void AudioEngine::unprepare(int channel)
{
    if (m_impl->initialised.load())
        m_impl->preparer->release(channel);
}

AudioEngine::Impl::Taken AudioEngine::Impl::takeStream(int channel, const std::string& path)
{
    auto [prepared, stream] = preparer->take(channel, path);
    // A file rewritten or replaced since it was prepared must not start
    // with the old version's head. The stamp tells nearly every change; the
    // first bytes also one made within the same tick of the file system's
    // clock. One open and one small read of a page that is in memory.
    FileStart now;
    const auto stamp = prepared ? sampleFile(path, now) : std::nullopt;
    if (!prepared || stamp != prepared->stamp || !(now == prepared->start)) {
        preparer->dispose(std::move(stream));
        preparer->refresh(channel, path);
        return {openStream(path)};
    }
    // Pressed again before the next stream was ready: made here, as rarely
    // as that happens.
    if (!stream)
        stream = makePrepared(*prepared);
    stream->begin();
    return {std::move(stream), true};
}

StreamHandle AudioEngine::openPrepared(int channel, const std::string& path)
{
    Impl& d = *m_impl;
    if (!outputAvailable())
        return 0;
    auto taken = d.takeStream(channel, path);
    if (!taken.stream)
        return 0;
    std::lock_guard lock(d.mutex);
    return d.admit(std::move(taken)).stream->handle;
}

StreamHandle AudioEngine::start(int channel, const std::string& path, StartOptions options)
{
    Impl& d = *m_impl;
    if (channel < 0 || channel >= d.channels || !outputAvailable())
        return 0;
    auto taken = d.takeStream(channel, path);
    if (!taken.stream)
        return 0;
    // A fresh stream is in its first pass: the last pass is the loop count.
    taken.stream->setLastPass(options.loops < 0 ? kEndless : options.loops);
    taken.stream->loudnessGain.store(options.gain, std::memory_order_relaxed);
    const StreamHandle handle = taken.stream->handle;
    bool queued = false;
    {
        const ChangeHold hold(*d.mixer);
        {
            std::lock_guard lock(d.mutex);
            // The end handler is in place before the mixer sees the stream,
            // so that even a clip shorter than one period ends with a notice.
            Impl::Entry& entry = d.admit(std::move(taken));
            entry.handler = std::move(options.onEnd);
            entry.userValue = options.userValue;
            queued = d.queuePlay(channel, handle);
        }
        if (queued)
            d.supervisor->startSoon(&Impl::startEarlyThunk, &d);
    }
    if (!queued) {
        close(handle);
        return 0;
    }
    return handle;
}

int AudioEngine::measureMs(const std::string& path)
{
    Impl& d = *m_impl;
    // As open(): nothing counts as playable while there is no output.
    if (!outputAvailable())
        return -1;
    const auto stamp = stampOf(path);
    if (!stamp)
        return -1;
    if (const auto known = d.lengths.find(path, *stamp); known && known->rate == d.rate)
        return framesToMs(known->frames, d.rate);
    AudioDecoder decoder;
    const StereoFrame* first = nullptr;
    // A file whose decoder yields nothing is refused, as open() refuses it.
    if (!decoder.open(path, d.rate) || decoder.decode(&first) == 0)
        return -1;
    const std::int64_t frames = d.lengths.measure(decoder, path, *stamp, d.rate);
    return frames > 0 ? framesToMs(frames, d.rate) : -1;
}

std::optional<FileMeasurement> AudioEngine::measurement(const std::string& path) const
{
    const auto stamp = stampOf(path);
    if (!stamp)
        return std::nullopt;
    // Asked on a press (the loudness gain): memory only, never the store.
    return m_impl->lengths.findRemembered(path, *stamp);
}

void AudioEngine::setLoudnessListener(LoudnessListener listener)
{
    std::lock_guard lock(m_impl->loudnessMutex);
    m_impl->loudnessListener = std::move(listener);
}

void AudioEngine::setGain(StreamHandle handle, float gain)
{
    if (const auto stream = m_impl->find(handle))
        stream->loudnessGain.store(gain, std::memory_order_relaxed);
}

void AudioEngine::setMeasurementStore(MeasurementStore* store)
{
    m_impl->lengths.setStore(store);
}

std::uint64_t AudioEngine::lengthsCounted() const
{
    return m_impl->lengths.counted();
}

int AudioEngine::lengthMs(StreamHandle handle)
{
    const auto stream = m_impl->find(handle);
    if (!stream)
        return 0;
    return framesToMs(stream->waitForLength(), m_impl->rate);
}

int AudioEngine::knownLengthMs(StreamHandle handle)
{
    const auto stream = m_impl->find(handle);
    if (!stream)
        return -1;
    const std::int64_t length = stream->length.load(std::memory_order_acquire);
    return length >= 0 ? framesToMs(length, m_impl->rate) : -1;
}

int AudioEngine::positionMs(StreamHandle handle)
{
    const auto stream = m_impl->find(handle);
    if (!stream)
        return 0;
    const std::int64_t mixed = stream->consumed.load(std::memory_order_acquire);
    const std::int64_t length = stream->length.load(std::memory_order_acquire);
    // What the listener hears lags what was mixed by the output's queue,
    // less the silence mixed since the stream ran out.
    const auto ahead =
        static_cast<std::int64_t>(m_impl->heardAfterFrames()) - stream->silentAfter.load(std::memory_order_relaxed);
    const std::int64_t consumed = std::clamp<std::int64_t>(mixed - std::max<std::int64_t>(ahead, 0), 0, mixed);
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

bool AudioEngine::play(int channel, StreamHandle handle)
{
    Impl& d = *m_impl;
    if (channel < 0 || channel >= d.channels)
        return false;
    const ChangeHold hold(*d.mixer);
    {
        std::lock_guard lock(d.mutex);
        if (!d.queuePlay(channel, handle))
            return false;
    }
    d.supervisor->startSoon(&Impl::startEarlyThunk, &d);
    return true;
}

bool AudioEngine::Impl::queuePlay(int channel, StreamHandle handle)
{
    const auto it = streams.find(handle);
    if (it == streams.end())
        return false;
    Entry& entry = it->second;
    if (entry.given || entry.stream->stopped.load())
        return false;
    // Checked under the lock that the watchdog takes to mark streams lost,
    // so that a stream is either refused here or marked there.
    if (!supervisor->available())
        return false;
    PlayRecord& record = entry.stream->record;
    record.channel.store(channel, std::memory_order_relaxed);
    record.pressNs.store(CallbackMeter::nowNs(), std::memory_order_relaxed);
    if (!mixer->post(entry.stream.get(), channel)) {
        ++rejectedPlays;
        return false;
    }
    entry.given = true;
    return true;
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

void AudioEngine::stop(StreamHandle handle, int fadeMs)
{
    Impl& d = *m_impl;
    const ChangeHold hold(*d.mixer);
    {
        const auto noticeLock = d.lockNotices();
        std::lock_guard lock(d.mutex);
        const auto it = d.streams.find(handle);
        if (it == d.streams.end())
            return;
        DecoderStream& stream = *it->second.stream;
        // A second stop keeps the fade the first one started.
        if (stream.stopped.load(std::memory_order_acquire))
            return;
        const std::int64_t frames = std::int64_t{std::clamp(fadeMs, 0, kLongestFadeMs)} * d.rate / 1000;
        stream.stopFadeFrames.store(static_cast<std::int32_t>(frames), std::memory_order_release);
        stream.stopped.store(true, std::memory_order_release);
        if (!it->second.given)
            return;
    }
    // The fade begins in the queued audio, as a start does.
    d.supervisor->startSoon(&Impl::startEarlyThunk, &d);
}

void AudioEngine::cutFades()
{
    Impl& d = *m_impl;
    const ChangeHold hold(*d.mixer);
    {
        std::lock_guard lock(d.mutex);
        const auto cut = [](DecoderStream& stream) {
            if (stream.stopped.load(std::memory_order_acquire))
                stream.stopFadeFrames.store(0, std::memory_order_release);
        };
        for (auto& [handle, entry] : d.streams)
            cut(*entry.stream);
        for (auto& closed : d.graveyard)
            cut(*closed.stream);
    }
    // Cut in the queued audio, as a stop is.
    d.supervisor->startSoon(&Impl::startEarlyThunk, &d);
}

void AudioEngine::setTalkOver(double lowerByDb, int rampMs)
{
    Impl& d = *m_impl;
    const float gain = lowerByDb > 0.0 ? static_cast<float>(std::pow(10.0, -lowerByDb / 20.0)) : 1.0f;
    {
        std::lock_guard lock(d.mutex);
        d.talkOverGain = gain;
        d.talkOverRampMs = rampMs;
        if (!d.mixer)
            return;
    }
    // Into the queued audio, as a press is: talk-over must not wait behind
    // a second of queue.
    const ChangeHold hold(*d.mixer);
    d.mixer->setTalkOver(gain, rampMs);
    d.supervisor->startSoon(&Impl::startEarlyThunk, &d);
}

void AudioEngine::close(StreamHandle handle)
{
    Impl& d = *m_impl;
    bool stopping = false;
    const ChangeHold hold(*d.mixer);
    {
        const auto noticeLock = d.lockNotices();
        std::lock_guard lock(d.mutex);
        const auto it = d.streams.find(handle);
        if (it == d.streams.end())
            return;
        Impl::Closed closed{std::move(it->second.stream), it->second.given};
        d.streams.erase(it);
        stopping = closed.given && !closed.stream->stopped.load(std::memory_order_acquire)
            && !closed.stream->mixerDone.load(std::memory_order_acquire);
        closed.stream->stopped.store(true, std::memory_order_release);
        // A long fade outlasts what the ring holds: its decoder goes on until
        // the mixer lets go, and reap() ends it then.
        if (!closed.given || closed.stream->stopFadeFrames.load(std::memory_order_acquire) == 0)
            closed.stream->requestQuit();
        d.graveyard.push_back(std::move(closed));
    }
    if (stopping)
        d.supervisor->startSoon(&Impl::startEarlyThunk, &d);
    d.notifier->wake();
}

bool AudioEngine::isLost(StreamHandle handle) const
{
    const auto stream = m_impl->find(handle);
    return stream && stream->lost.load(std::memory_order_acquire);
}

void AudioEngine::render(std::int64_t frames, float* out)
{
    Impl& d = *m_impl;
    if (!d.initialised.load() || !d.driven || frames <= 0)
        return;
    const std::uint64_t flaggedBefore = d.mixer->endsFlagged();
    {
        std::lock_guard renderLock(d.renderMutex);
        std::array<float, 2 * Mixer::kChunk> buffer{};
        const auto deadline = DecoderStream::Clock::now() + kRenderWaitLimit;
        // Wait for every decoder to be ahead, so the mix is the same however
        // the threads were scheduled.
        const auto waitForDecoder = [&](StreamFeed& feed, std::size_t wanted) {
            auto& stream = static_cast<DecoderStream&>(feed);
            stream.waitForData(wanted, deadline);
            if (stream.ring.writable() >= kRefillFrames)
                stream.wake();
        };
        for (std::int64_t done = 0; done < frames;) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(Mixer::kChunk, frames - done));
            OutputCall call;
            const std::int64_t entered = d.meter.enter(false, &call);
            d.noteCall(call);
            d.mixer->process(out ? out + 2 * done : buffer.data(), n, waitForDecoder);
            d.meter.leave(entered);
            done += static_cast<std::int64_t>(n);
        }
    }
    if (d.mixer->endsFlagged() != flaggedBefore)
        d.notifier->wake();
}

bool AudioEngine::waitForNotices(int timeoutMs)
{
    Impl& d = *m_impl;
    if (!d.initialised.load())
        return true;
    return d.notifier->waitForDelivered(std::chrono::milliseconds(std::max(timeoutMs, 0)));
}

EngineCounters AudioEngine::counters() const
{
    const Impl& d = *m_impl;
    EngineCounters c;
    if (!d.initialised.load())
        return c;
    c.callbacks = d.meter.callbacks();
    c.underflows = d.meter.underflows();
    c.lateCallbacks = d.meter.lateCallbacks();
    c.starvations = d.mixer->starvations();
    c.worstCallbackNs = d.meter.worstNs();
    c.outputLosses = d.supervisor->losses();
    std::lock_guard lock(d.mutex);
    c.rejectedPlays = d.rejectedPlays;
    c.preparedOpens = d.preparedOpens;
    return c;
}

void AudioEngine::resetCounters()
{
    Impl& d = *m_impl;
    if (!d.initialised.load())
        return;
    d.meter.reset();
    d.mixer->resetStarvations();
    std::lock_guard lock(d.mutex);
    d.rejectedPlays = 0;
    d.preparedOpens = 0;
}

int AudioEngine::openStreamCount() const
{
    std::lock_guard lock(m_impl->mutex);
    return static_cast<int>(m_impl->streams.size());
}

int AudioEngine::preparedCount() const
{
    return m_impl->initialised.load() ? m_impl->preparer->readyCount() : 0;
}

std::size_t AudioEngine::preparedBytes() const
{
    return m_impl->initialised.load() ? m_impl->preparer->headBytes() : 0;
}

void AudioEngine::holdPreparing(bool held)
{
    if (m_impl->initialised.load())
        m_impl->preparer->hold(held);
}

}  // namespace tafelton

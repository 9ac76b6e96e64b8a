#include "audio/decode/slotpreparer.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "audio/common/threadtuning.h"
#include "audio/decode/audiodecoder.h"

namespace tafelton {

SlotPreparer::SlotPreparer(int rate, int channels, LengthCache& lengths, int workers, StreamMaker makeStream,
                           std::size_t wholeBudgetBytes, LoudnessDone loudnessDone)
    : m_rate(rate),
      m_headFrames(static_cast<std::int64_t>(rate) * kHeadMs / 1000),
      m_wholeFrames(static_cast<std::int64_t>(rate) * kWholeClipMs / 1000),
      m_wholeBudget(wholeBudgetBytes),
      m_lengths(lengths),
      m_makeStream(std::move(makeStream)),
      m_loudnessDone(std::move(loudnessDone)),
      m_measuringLimit(std::max(1, workers - 1)),
      m_channels(static_cast<std::size_t>(std::max(channels, 0)))
{
    for (int i = 0; i < std::max(workers, 1); ++i)
        m_workers.emplace_back([this] { work(); });
}

SlotPreparer::~SlotPreparer()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        for (Channel& channel : m_channels)
            dropPending(channel);
    }
    m_cv.notify_all();
    for (auto& worker : m_workers)
        worker.join();
}

void SlotPreparer::prepare(int channel, const std::string& path)
{
    if (!valid(channel))
        return;
    std::shared_ptr<const PreparedFile> dropped;  // freed once the lock is let go
    {
        std::lock_guard lock(m_mutex);
        Channel& c = m_channels[static_cast<std::size_t>(channel)];
        dropped = std::move(c.ready);
        dropWaiting(c);
        queue(channel, path, false);
    }
    m_cv.notify_one();
}

void SlotPreparer::release(int channel)
{
    if (!valid(channel))
        return;
    std::shared_ptr<const PreparedFile> dropped;
    bool unwanted = false;
    {
        std::lock_guard lock(m_mutex);
        Channel& c = m_channels[static_cast<std::size_t>(channel)];
        dropPending(c);
        std::erase_if(m_jobs, [channel](const Job& job) { return job.channel == channel; });
        std::erase_if(m_loudnessJobs, [channel](const LoudnessJob& job) { return job.channel == channel; });
        ++c.generation;
        c.path.clear();
        c.state = State::None;
        dropped = std::move(c.ready);
        unwanted = dropWaiting(c);
    }
    if (unwanted)
        m_cv.notify_one();
}

void SlotPreparer::refresh(int channel, const std::string& path)
{
    if (!valid(channel))
        return;
    std::shared_ptr<const PreparedFile> dropped;
    {
        std::lock_guard lock(m_mutex);
        Channel& c = m_channels[static_cast<std::size_t>(channel)];
        if (c.path != path || c.state == State::Pending)
            return;
        dropped = std::move(c.ready);
        dropWaiting(c);
        // The slot was just pressed: it goes before a cart's worth of others.
        queue(channel, path, true);
    }
    m_cv.notify_one();
}

SlotPreparer::Taken SlotPreparer::take(int channel, const std::string& path)
{
    if (!valid(channel))
        return {};
    Taken taken;
    {
        std::lock_guard lock(m_mutex);
        Channel& c = m_channels[static_cast<std::size_t>(channel)];
        if (c.state != State::Ready || c.path != path)
            return {};
        taken.file = c.ready;
        taken.stream = std::move(c.waiting);
        if (!taken.stream)
            return taken;  // the next is being made
        // The next press on this slot may come soon: its stream goes first.
        m_jobs.push_front(Job{channel, c.generation, path, nullptr, true});
    }
    m_cv.notify_one();
    return taken;
}

void SlotPreparer::dispose(std::shared_ptr<DecoderStream> stream)
{
    if (!stream)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_unwanted.push_back(std::move(stream));
    }
    m_cv.notify_one();
}

void SlotPreparer::hold(bool held)
{
    {
        std::lock_guard lock(m_mutex);
        m_held = held;
    }
    m_cv.notify_all();
}

int SlotPreparer::readyCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_channels.begin(), m_channels.end(), [](const Channel& c) { return c.state == State::Ready; }));
}

std::size_t SlotPreparer::headBytes() const
{
    std::lock_guard lock(m_mutex);
    std::size_t bytes = 0;
    for (const Channel& c : m_channels)
        if (c.ready)
            bytes += c.ready->head->capacity() * sizeof(StereoFrame);
    return bytes;
}

int SlotPreparer::wholeCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_channels.begin(), m_channels.end(),
                                          [](const Channel& c) { return c.ready && c.ready->whole(); }));
}

std::size_t SlotPreparer::wholeBytes() const
{
    std::lock_guard lock(m_mutex);
    return wholeBytesLocked();
}

std::size_t SlotPreparer::wholeBytesLocked() const
{
    std::size_t bytes = 0;
    for (const Channel& c : m_channels)
        if (c.ready && c.ready->whole())
            bytes += c.ready->head->capacity() * sizeof(StereoFrame);
    return bytes;
}

std::int64_t SlotPreparer::framesToDecode(std::int64_t length, std::size_t& reserved)
{
    reserved = 0;
    if (length <= m_headFrames || length > m_wholeFrames)
        return std::min(length, m_headFrames);
    const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(StereoFrame);
    std::lock_guard lock(m_mutex);
    // Only what is ready or being decoded counts: a clip replaced while a
    // press still plays it is freed when that play ends.
    if (wholeBytesLocked() + m_wholeReserved + bytes > m_wholeBudget)
        return m_headFrames;
    m_wholeReserved += bytes;
    reserved = bytes;
    return length;
}

void SlotPreparer::unreserve(std::size_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_wholeReserved -= std::min(bytes, m_wholeReserved);
}

void SlotPreparer::queue(int channel, const std::string& path, bool first)
{
    Channel& c = m_channels[static_cast<std::size_t>(channel)];
    dropPending(c);
    std::erase_if(m_jobs, [channel](const Job& job) { return job.channel == channel; });
    std::erase_if(m_loudnessJobs, [channel](const LoudnessJob& job) { return job.channel == channel; });
    c.path = path;
    c.state = State::Pending;
    c.cancel = std::make_shared<std::atomic<bool>>(false);
    Job job{channel, ++c.generation, path, c.cancel};
    if (first)
        m_jobs.push_front(std::move(job));
    else
        m_jobs.push_back(std::move(job));
}

bool SlotPreparer::dropWaiting(Channel& channel)
{
    if (!channel.waiting)
        return false;
    m_unwanted.push_back(std::move(channel.waiting));
    return true;
}

void SlotPreparer::dropPending(Channel& channel)
{
    if (channel.cancel)
        channel.cancel->store(true, std::memory_order_relaxed);
    channel.cancel.reset();
    if (channel.loudnessCancel)
        channel.loudnessCancel->store(true, std::memory_order_relaxed);
    channel.loudnessCancel.reset();
}

void SlotPreparer::work()
{
    // Batch scheduling: a job handed over by a press never holds up the
    // window that handed it. The streams made here inherit it, and drop it
    // once they have caught up.
    nameThread("tafelton-prepare");
    setBatchScheduling(true);
    for (;;) {
        Job job;
        std::optional<LoudnessJob> loudness;
        std::vector<std::shared_ptr<DecoderStream>> unwanted;
        {
            std::unique_lock lock(m_mutex);
            // One worker stays free of loudness: a measurement takes seconds
            // for an hour of audio, a preparation must not wait for it.
            const auto loudnessDue = [&] { return !m_loudnessJobs.empty() && m_loudnessRunning < m_measuringLimit; };
            m_cv.wait(lock,
                      [&] { return m_quit || !m_unwanted.empty() || (!m_held && (!m_jobs.empty() || loudnessDue())); });
            if (m_quit)
                return;
            unwanted.swap(m_unwanted);
            if (unwanted.empty() && !m_jobs.empty()) {
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            } else if (unwanted.empty() && loudnessDue()) {
                // Only when nothing waits to be made ready: a press on any
                // slot of a cart just loaded starts from a prepared head.
                loudness = std::move(m_loudnessJobs.front());
                m_loudnessJobs.pop_front();
                ++m_loudnessRunning;
            }
        }
        if (!unwanted.empty()) {
            for (auto& stream : unwanted)
                stream->requestQuit();  // all at once, then joined one by one
            continue;
        }
        if (loudness) {
            measureLoudness(*loudness);
            {
                std::lock_guard lock(m_mutex);
                --m_loudnessRunning;
            }
            m_cv.notify_all();  // the next measurement may start
            continue;
        }
        if (job.streamOnly)
            makeWaitingStream(job);
        else
            prepareFile(job);
    }
}

void SlotPreparer::prepareFile(const Job& job)
{
    std::size_t reserved = 0;
    std::shared_ptr<const PreparedFile> prepared = make(job, reserved);
    std::shared_ptr<DecoderStream> stream = prepared && m_makeStream ? m_makeStream(*prepared) : nullptr;
    std::lock_guard lock(m_mutex);
    // From here a whole clip counts by itself, or is freed.
    m_wholeReserved -= std::min(reserved, m_wholeReserved);
    Channel& c = m_channels[static_cast<std::size_t>(job.channel)];
    if (c.generation != job.generation)
        return;  // released or asked for anew meanwhile: freed once the lock is let go
    c.state = prepared ? State::Ready : State::Failed;
    c.cancel.reset();
    std::swap(c.ready, prepared);
    std::swap(c.waiting, stream);
    if (c.ready)
        queueLoudness(job.channel);
}

void SlotPreparer::queueLoudness(int channel)
{
    Channel& c = m_channels[static_cast<std::size_t>(channel)];
    // With m_mutex held, which a press may wait for: memory only, never the
    // store on disk (the length just measured put the file there).
    const std::optional<FileMeasurement> known = m_lengths.findRemembered(c.ready->path, c.ready->stamp);
    if (known && known->loudness != LoudnessState::NotMeasured)
        return;
    c.loudnessCancel = std::make_shared<std::atomic<bool>>(false);
    m_loudnessJobs.push_back(LoudnessJob{channel, c.generation, c.loudnessCancel});
    m_cv.notify_one();
}

// Worker thread: the loudness of one ready file, kept with its length.
void SlotPreparer::measureLoudness(const LoudnessJob& job)
{
    std::shared_ptr<const PreparedFile> file;
    {
        std::lock_guard lock(m_mutex);
        const Channel& c = m_channels[static_cast<std::size_t>(job.channel)];
        if (c.generation != job.generation || c.state != State::Ready)
            return;
        file = c.ready;
    }
    // Another channel with the same file may have measured it meanwhile.
    std::optional<FileMeasurement> measured = m_lengths.find(file->path, file->stamp);
    if (!measured || measured->loudness == LoudnessState::NotMeasured) {
        std::optional<Loudness> loudness;
        if (file->whole())
            loudness = tafelton::measureLoudness(file->head->data(), static_cast<std::size_t>(file->length), m_rate);
        else
            loudness = measureFileLoudness(file->path, m_rate, job.cancel.get());
        // A file changed while it was measured is measured again when it
        // is prepared again; these figures may be the new version's.
        if (!loudness || job.cancel->load(std::memory_order_relaxed) || stampOf(file->path) != file->stamp)
            return;
        if (!measured) {
            measured.emplace();
            measured->frames = file->length;
            measured->rate = m_rate;
        }
        measured->loudness = loudness->state;
        measured->integratedLufs = loudness->integratedLufs;
        measured->truePeakDbtp = loudness->truePeakDbtp;
        m_lengths.store(file->path, file->stamp, *measured);
    }
    {
        std::lock_guard lock(m_mutex);
        Channel& c = m_channels[static_cast<std::size_t>(job.channel)];
        if (c.generation != job.generation)
            return;
        c.loudnessCancel.reset();
    }
    if (m_loudnessDone)
        m_loudnessDone(job.channel);
}

void SlotPreparer::makeWaitingStream(const Job& job)
{
    std::shared_ptr<const PreparedFile> file;
    {
        std::lock_guard lock(m_mutex);
        const Channel& c = m_channels[static_cast<std::size_t>(job.channel)];
        if (c.generation != job.generation || c.state != State::Ready || c.waiting)
            return;
        file = c.ready;
    }
    std::shared_ptr<DecoderStream> stream = m_makeStream ? m_makeStream(*file) : nullptr;
    std::lock_guard lock(m_mutex);
    Channel& c = m_channels[static_cast<std::size_t>(job.channel)];
    if (c.generation == job.generation && c.state == State::Ready && !c.waiting && c.ready == file)
        std::swap(c.waiting, stream);
}

// Worker thread: the whole preparation of one file; null when it cannot be
// played (a press then opens it as if it had never been prepared). A clip
// decoded whole keeps its memory reserved (reserved) until the caller
// hands it to its channel.
std::shared_ptr<const PreparedFile> SlotPreparer::make(const Job& job, std::size_t& reserved)
{
    reserved = 0;
    const auto cancelled = [&job] { return job.cancel->load(std::memory_order_relaxed); };
    FileStart start;
    const auto stamp = sampleFile(job.path, start);
    AudioDecoder decoder;
    if (!stamp || cancelled() || !decoder.open(job.path, m_rate))
        return nullptr;
    const std::int64_t length = m_lengths.measure(decoder, job.path, *stamp, m_rate, job.cancel.get());
    if (length < 0)
        return nullptr;
    // Exactly the frames a stream's decoder would put into a pass: no more
    // than the length, and silence where the decoder yields less.
    const auto want = static_cast<std::size_t>(framesToDecode(length, reserved));
    auto head = std::make_shared<DecodedHead>();
    head->reserve(want);
    while (head->size() < want && !cancelled()) {
        const StereoFrame* frames = nullptr;
        const std::size_t n = decoder.decode(&frames);
        if (n == 0)
            break;
        head->insert(head->end(), frames, frames + std::min(n, want - head->size()));
    }
    if (head->empty() || cancelled()) {
        unreserve(std::exchange(reserved, 0));
        return nullptr;
    }
    head->resize(want, StereoFrame{0.0f, 0.0f});
    // A press plays it from the first frame: its pages in memory, where the
    // limit leaves room for them.
    pageLocker().lock(head->data(), head->capacity() * sizeof(StereoFrame), LockClaim::Prepared);
    auto prepared = std::make_shared<PreparedFile>();
    prepared->path = job.path;
    prepared->stamp = *stamp;
    prepared->start = start;
    prepared->length = length;
    prepared->head = std::move(head);
    return prepared;
}

}  // namespace tafelton

#include "audio/decode/decoderstream.h"

#include "audio/decode/framecount.h"

#include <algorithm>
#include <array>

#include "audio/common/threadtuning.h"

namespace tafelton {

namespace {

// What open() decodes before it returns, so that a press sounds at once:
// more than the longest queue an output rewrites to start a stream early
// (186 ms at 44.1 kHz), at well under a millisecond's decoding.
constexpr std::size_t kFirstBlockFrames = 8192;
// While the length is still being counted the decoder keeps this much of
// what it decoded to itself, so that the pass can still be cut to the count.
constexpr std::size_t kHoldbackFrames = 8192;
constexpr std::int64_t kCounting = -1;
constexpr std::int64_t kCountFailed = -2;
// A bound for a wait that only a broken file system could make long.
constexpr auto kLengthWaitLimit = std::chrono::seconds(20);

std::atomic<int> g_runningDecoders{0};

}  // namespace

DecoderStream::DecoderStream(StreamHandle handle, std::string path, int rate, bool notifyOnPush,
                             const PreparedFile* prepared)
    : StreamFeed(handle, kRingFrames, prepared ? prepared->head : nullptr),
      m_path(std::move(path)),
      m_rate(rate),
      m_notifyOnPush(notifyOnPush),
      m_counted(kCounting),
      m_begun(prepared == nullptr)
{
    if (!head)
        return;
    // Settled before any other thread sees the stream: the length was
    // measured when the file was prepared, and the head is this pass's
    // first frames.
    m_length = prepared->length;
    length.store(m_length, std::memory_order_release);
    m_produced = static_cast<std::int64_t>(head->size());
    m_skip = m_produced;
    m_phase = m_produced < m_length ? Phase::Opening : Phase::Complete;
    // A clip decoded whole needs no decoder unless it is to play again.
    m_threadless = m_phase == Phase::Complete;
    if (m_threadless)
        idle.store(true, std::memory_order_release);
}

DecoderStream::~DecoderStream()
{
    requestQuit();
    if (m_thread.joinable())
        m_thread.join();
    if (m_counter.joinable())
        m_counter.join();
}

bool DecoderStream::open()
{
    if (!m_decoder.open(m_path, m_rate))
        return false;
    m_estimate = m_decoder.estimatedLength();
    if (m_decoder.exactLength() >= 0) {
        publishLength(m_decoder.exactLength());
    } else {
        m_lengthSource = LengthSource::Counting;
        m_counter = std::thread([this] {
            nameThread("tafelton-count");
            const std::int64_t count = countFrames(m_path, m_rate, &m_quit);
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

void DecoderStream::startThread()
{
    std::lock_guard lock(m_mutex);
    if (!m_threadless)
        m_thread = std::thread([this] { run(); });
}

int DecoderStream::runningDecoders()
{
    return g_runningDecoders.load(std::memory_order_acquire);
}

void DecoderStream::begin()
{
    {
        std::lock_guard lock(m_mutex);
        m_begun = true;
    }
    m_cv.notify_all();
}

void DecoderStream::requestQuit()
{
    m_quit.store(true, std::memory_order_release);
    wake();
}

void DecoderStream::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_wake = true;
    }
    m_cv.notify_all();
}

std::int64_t DecoderStream::waitForLength()
{
    std::int64_t frames = length.load(std::memory_order_acquire);
    if (frames >= 0)
        return frames;
    const auto known = [this] {
        return length.load(std::memory_order_acquire) >= 0 || m_quit.load(std::memory_order_acquire);
    };
    std::unique_lock lock(m_mutex);
    m_cv.wait_for(lock, kLengthWaitLimit,
                  [&] { return known() || m_counted.load(std::memory_order_acquire) == kCountFailed; });
    // Without a count the decoder's first pass decides; a short file gets
    // there at once, a long one would keep the caller too long.
    m_cv.wait_for(lock, std::chrono::milliseconds(200), known);
    frames = length.load(std::memory_order_acquire);
    return frames >= 0 ? frames : std::max<std::int64_t>(m_estimate, 0);
}

void DecoderStream::setLastPass(std::int64_t last)
{
    {
        std::lock_guard lock(m_mutex);
        lastPass.store(last, std::memory_order_release);
        // A clip decoded whole gets its decoder once it is to play again.
        const bool again = last > m_pass;
        if (m_threadless && again) {
            m_threadless = false;
            m_thread = std::thread([this] { run(); });
        }
        // Whoever waits for data must not read the decoder's old idleness.
        if (last >= m_pass && !m_threadless)
            idle.store(false, std::memory_order_release);
        m_wake = true;
    }
    m_cv.notify_all();
}

void DecoderStream::waitForData(std::size_t frames, Clock::time_point deadline)
{
    if (available() >= frames)
        return;
    std::unique_lock lock(m_mutex);
    m_wake = true;
    m_cv.notify_all();
    m_cv.wait_until(lock, deadline, [&] {
        return available() >= frames || idle.load(std::memory_order_acquire) || m_quit.load(std::memory_order_acquire);
    });
}

void DecoderStream::run()
{
    nameThread("tafelton-decode");
    g_runningDecoders.fetch_add(1, std::memory_order_acq_rel);
    // A prepared stream's decoder has the head's length of time to catch
    // up: until it has filled its ring once it is a batch thread, which the
    // press that woke it cannot be held up by (it was made by one, so it is
    // batch already).
    bool tuned = !head;
    if (tuned) {
        tuneDecoderThread();
    } else {
        setBatchScheduling(true);
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_begun || m_quit.load(std::memory_order_acquire); });
    }
    // The mixer reads the ring from now on: its pages stay in memory while
    // the limit allows. Faulting them in here costs the press nothing.
    if (!m_quit.load(std::memory_order_acquire))
        ring.lockPages(LockClaim::Playing);
    while (!m_quit.load(std::memory_order_acquire)) {
        const Step step = this->step();
        if (step == Step::Progress)
            continue;
        if (!tuned) {
            setBatchScheduling(false);
            tuneDecoderThread();
            tuned = true;
        }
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
                const auto ms = static_cast<long>((kRefillFrames - room) * 1000 / static_cast<std::size_t>(m_rate)) + 1;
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
    g_runningDecoders.fetch_sub(1, std::memory_order_acq_rel);
}

void DecoderStream::publishLength(std::int64_t frames)
{
    m_length = frames;
    m_lengthSource = LengthSource::Known;
    {
        std::lock_guard lock(m_mutex);
        length.store(frames, std::memory_order_release);
    }
    m_cv.notify_all();
}

void DecoderStream::notifyData()
{
    if (!m_notifyOnPush)
        return;
    {
        std::lock_guard lock(m_mutex);
    }
    m_cv.notify_all();
}

// Moves decoded frames into the ring, never past the pass length, and while
// the count is outstanding never into the hold-back.
std::size_t DecoderStream::pushPending()
{
    std::size_t allowed = pendingCount();
    if (m_lengthSource == LengthSource::Known)
        allowed =
            static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(allowed), m_length - m_produced));
    else if (m_lengthSource == LengthSource::Counting)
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
DecoderStream::Step DecoderStream::goIdle()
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

// Takes the counting thread's result once it is there.
void DecoderStream::collectCount()
{
    if (m_lengthSource != LengthSource::Counting)
        return;
    const std::int64_t counted = m_counted.load(std::memory_order_acquire);
    if (counted == kCounting)
        return;
    // A count below what already went out cannot be met; the real count of
    // this pass then decides.
    if (counted >= m_produced) {
        publishLength(counted);
        return;
    }
    m_lengthSource = LengthSource::FirstPass;
    m_counted.store(kCountFailed, std::memory_order_release);
    wake();
}

// One unit of decoder work; decoder thread (or open() before it starts).
DecoderStream::Step DecoderStream::step()
{
    collectCount();
    // Nothing more of this pass will be heard (a loop was cut short).
    if (m_pass > lastPass.load(std::memory_order_acquire))
        return goIdle();
    if (m_phase == Phase::Complete)
        return nextPass();
    if (m_phase == Phase::Opening)
        return openBehindHead();
    if (pendingBlocks())
        return Step::Full;
    return m_phase == Phase::Decoding ? decodeMore() : settle();
}

DecoderStream::Step DecoderStream::nextPass()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pass >= lastPass.load(std::memory_order_acquire)) {
            idle.store(true, std::memory_order_release);
            m_cv.notify_all();
            return Step::Idle;
        }
        ++m_pass;
    }
    if (!m_decoder.open(m_path, m_rate)) {
        // The file went away: the stream ends after the last full pass.
        {
            std::lock_guard lock(m_mutex);
            --m_pass;
            lastPass.store(std::min(lastPass.load(std::memory_order_acquire), m_pass), std::memory_order_release);
            idle.store(true, std::memory_order_release);
        }
        m_cv.notify_all();
        return Step::Idle;
    }
    m_produced = 0;
    m_skip = 0;
    m_phase = Phase::Decoding;
    return Step::Progress;
}

// A prepared stream's first step: the mixer may be playing the head already.
DecoderStream::Step DecoderStream::openBehindHead()
{
    if (!m_decoder.open(m_path, m_rate)) {
        // The file went in the moment since the press looked at it: the
        // stream ends with its head rather than playing on in silence.
        publishLength(m_produced);
        m_phase = Phase::Complete;
        return Step::Progress;
    }
    m_phase = Phase::Decoding;
    return Step::Progress;
}

// Frames decoded earlier but not yet in the ring go first; true while they
// still wait for room.
bool DecoderStream::pendingBlocks()
{
    if (!pendingCount())
        return false;
    pushPending();
    if (m_lengthSource == LengthSource::Known && m_produced >= m_length) {
        // The decoder made more than the pass holds: drop the rest.
        m_pending.clear();
        m_pendingStart = 0;
        return false;
    }
    return pendingCount() > (m_lengthSource == LengthSource::Counting ? kHoldbackFrames : 0);
}

DecoderStream::Step DecoderStream::decodeMore()
{
    const bool known = m_lengthSource == LengthSource::Known;
    if (known && m_produced >= m_length) {
        // The pass is full; what the decoder still has is surplus.
        m_phase = Phase::Settling;
        return Step::Progress;
    }
    const StereoFrame* frames = nullptr;
    std::size_t n = m_decoder.decode(&frames);
    if (n == 0) {
        m_phase = Phase::Settling;
        return Step::Progress;
    }
    if (m_skip > 0) {
        // The same frames as the head's: a decoder opened afresh puts out
        // the same frames every time, so what follows joins it exactly.
        const auto dropped = static_cast<std::size_t>(std::min<std::int64_t>(m_skip, static_cast<std::int64_t>(n)));
        frames += dropped;
        n -= dropped;
        m_skip -= static_cast<std::int64_t>(dropped);
        if (n == 0)
            return Step::Progress;
    }
    const auto room = [&](std::size_t count) {
        return known
            ? static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), m_length - m_produced))
            : count;
    };
    std::size_t written = 0;
    if (pendingCount() == 0 && m_lengthSource != LengthSource::Counting) {
        // The usual case: straight into the ring, no copy on the side.
        written = ring.write(frames, room(n));
        m_produced += static_cast<std::int64_t>(written);
        if (written)
            notifyData();
    }
    const std::size_t keep = room(n - written);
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
DecoderStream::Step DecoderStream::settle()
{
    if (m_lengthSource == LengthSource::Counting)
        return Step::AwaitCount;
    if (m_lengthSource == LengthSource::FirstPass)
        publishLength(m_produced + static_cast<std::int64_t>(pendingCount()));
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
    m_phase = Phase::Complete;
    return Step::Progress;
}

}  // namespace tafelton

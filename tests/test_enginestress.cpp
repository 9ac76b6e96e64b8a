// Random presses: opens, starts, loop changes, stops and closes in a random
// order, from the test thread and from inside end notices, on the driven
// output and on the real-time null output. What must hold throughout: no
// notice for a stream after stop() or close() returned, no more notices than
// starts, a position within the stream's length, and every stream gone at
// the end. Under ThreadSanitizer (scripts/sanitize.sh) the same run looks
// for data races between the GUI side, the decoders, the mixer and the
// notifier.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine/audioengine.h"
#include "audiosupport.h"

namespace tafelton {
namespace {

using test::fixturePath;

// Short clips end often; a longer one and a counted one keep decoders busy;
// one file never opens.
const char* const kFiles[] = {"short_50ms.wav", "short_50ms.mp3", "ramp_250ms.wav",    "bed_600ms_noxing.mp3",
                              "tone.opus",      "tone.flac",      "tone_48k_mono.wav", "not_audio.txt"};

unsigned seedFromEnvironment()
{
    const char* text = std::getenv("TAFELTON_STRESS_SEED");
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20240611u;
}

class RandomPresses {
public:
    RandomPresses(AudioEngine& engine, unsigned seed) : m_engine(engine), m_random(seed) {}

    // One random step on the GUI side; on the driven output some steps mix.
    void step(bool driven)
    {
        const int what = pick(0, 99);
        if (what < 15 || m_open.empty()) {
            openOne();
        } else if (what < 35) {
            const StreamHandle stream = any();
            {
                std::lock_guard lock(m_mutex);
                ++m_plays[stream];
            }
            m_engine.play(pick(0, 29), stream);
        } else if (what < 45) {
            const int counts[] = {-1, 0, 1, 3};
            m_engine.setLoopCount(any(), counts[pick(0, 3)]);
        } else if (what < 55) {
            const StreamHandle stream = any();
            m_engine.stop(stream);
            markSilenced(stream);
        } else if (what < 65) {
            closeOne(any());
        } else if (what < 80) {
            const StreamHandle stream = any();
            const int length = m_engine.lengthMs(stream);
            const int position = m_engine.positionMs(stream);
            EXPECT_GE(position, 0);
            EXPECT_LE(position, length) << "stream " << stream;
        } else if (driven) {
            m_engine.render(pick(1, 8192));
        } else if (what < 85) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void closeAll()
    {
        while (!m_open.empty())
            closeOne(m_open.back());
    }

    void check()
    {
        std::lock_guard lock(m_mutex);
        EXPECT_EQ(m_lateNotices, 0) << "notices after stop() or close() returned";
        // A stream that ended can be started again and end again, but never
        // end without having been started.
        for (const auto& [stream, count] : m_notices) {
            const auto plays = m_plays.find(stream);
            EXPECT_LE(count, plays == m_plays.end() ? 0 : plays->second) << "stream " << stream;
        }
    }

    int notices() const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_notices.size());
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    StreamHandle any() { return m_open[static_cast<std::size_t>(pick(0, static_cast<int>(m_open.size()) - 1))]; }

    void openOne()
    {
        if (m_open.size() >= 40)
            return;
        const StreamHandle stream =
            m_engine.open(fixturePath(kFiles[pick(0, static_cast<int>(std::size(kFiles)) - 1)]));
        if (stream == 0)
            return;
        // Every third stream closes itself from inside its end notice, as
        // the wall does when a clip ends.
        const bool selfClosing = pick(0, 2) == 0;
        m_engine.setEndCallback(
            stream,
            [this, selfClosing](StreamHandle ended, int) {
                {
                    std::lock_guard lock(m_mutex);
                    if (m_silenced.count(ended))
                        ++m_lateNotices;
                    ++m_notices[ended];
                }
                if (selfClosing)
                    m_engine.close(ended);
            },
            0);
        m_open.push_back(stream);
    }

    void closeOne(StreamHandle stream)
    {
        m_engine.close(stream);
        markSilenced(stream);
        m_open.erase(std::remove(m_open.begin(), m_open.end(), stream), m_open.end());
    }

    // Once stop() or close() has returned: a notice whose handler starts
    // after this is late. (One starting between the return and this line
    // goes unseen; none can be counted wrongly.)
    void markSilenced(StreamHandle stream)
    {
        std::lock_guard lock(m_mutex);
        m_silenced.insert(stream);
    }

    AudioEngine& m_engine;
    std::mt19937 m_random;
    std::vector<StreamHandle> m_open;

    mutable std::mutex m_mutex;
    std::set<StreamHandle> m_silenced;
    std::map<StreamHandle, int> m_plays;
    std::map<StreamHandle, int> m_notices;
    int m_lateNotices = 0;
};

TEST(EngineStress, RandomPressesOnTheDrivenOutput)
{
    AudioEngine engine;
    ASSERT_TRUE(engine.init(44100, 30, AudioOutputKind::Driven));
    const unsigned seed = seedFromEnvironment();
    SCOPED_TRACE("TAFELTON_STRESS_SEED=" + std::to_string(seed));
    RandomPresses presses(engine, seed);
    for (int i = 0; i < 3000; ++i)
        presses.step(true);
    engine.render(44100);
    ASSERT_TRUE(engine.waitForNotices());
    presses.closeAll();
    engine.render(4096);
    ASSERT_TRUE(engine.waitForNotices());
    presses.check();
    EXPECT_GT(presses.notices(), 0) << "no stream ever ended: the run tested little";
    EXPECT_EQ(engine.openStreamCount(), 0);
}

TEST(EngineStress, RandomPressesOnTheRealTimeNullOutput)
{
    AudioEngine engine;
    ASSERT_TRUE(engine.init(44100, 30, AudioOutputKind::RealTimeNull));
    const unsigned seed = seedFromEnvironment() + 1;
    SCOPED_TRACE("TAFELTON_STRESS_SEED=" + std::to_string(seed - 1));
    RandomPresses presses(engine, seed);
    for (int i = 0; i < 3000; ++i)
        presses.step(false);
    presses.closeAll();
    presses.check();
    EXPECT_EQ(engine.openStreamCount(), 0);
}

}  // namespace
}  // namespace tafelton

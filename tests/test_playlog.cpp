// The play log (TAFELTON_PLAY_LOG): one line per play with what the output
// and the engine went through while it sounded, written once it is over;
// and a stop that lands in the audio already queued, as a start does.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/engine/audioengine.h"
#include "audio/engine/playlog.h"
#include "audiosupport.h"
#include "standinoutput.h"

namespace tafelton {
namespace {

using test::fixturePath;
using test::pollUntil;
using test::StandInDevice;
using test::StandInQueue;

// The value after "key": in a line, as text (NaN-free: "" when absent).
std::string valueOf(const std::string& line, const std::string& key)
{
    const std::string marker = "\"" + key + "\":";
    const auto at = line.find(marker);
    if (at == std::string::npos)
        return {};
    const auto start = at + marker.size();
    if (line[start] == '"')
        return line.substr(start + 1, line.find('"', start + 1) - start - 1);
    return line.substr(start, line.find_first_of(",}", start) - start);
}

double numberOf(const std::string& line, const std::string& key)
{
    const std::string text = valueOf(line, key);
    return text.empty() ? NAN : std::strtod(text.c_str(), nullptr);
}

class PlayLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tafelton-playlog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_log = m_dir + "/plays.jsonl";
        setenv("TAFELTON_PLAY_LOG", m_log.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("TAFELTON_PLAY_LOG");
        std::remove(m_log.c_str());
        rmdir(m_dir.c_str());
    }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> all;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        return all;
    }
    // The line of one stream, once the engine wrote it.
    std::string lineOf(StreamHandle stream) const
    {
        std::string found;
        pollUntil([&] {
            for (const auto& line : lines())
                if (valueOf(line, "stream") == std::to_string(stream))
                    found = line;
            return !found.empty();
        });
        return found;
    }

private:
    std::string m_dir;
    std::string m_log;
};

// A device made late for one call, saying once that it ran dry, with the
// sound server's notices beside: the play's line shows each of them.
TEST_F(PlayLogTest, ThePlaysLineShowsWhatTheOutputWasMadeToGoThrough)
{
    StandInDevice device;
    AudioEngine engine;
    ASSERT_TRUE(engine.init(44100, 30, device.options()));
    const std::string path = fixturePath("tone_44k.wav");
    const StreamHandle stream = engine.open(path);
    ASSERT_NE(stream, 0u);
    engine.setLoopCount(stream, -1);
    ASSERT_TRUE(engine.play(3, stream));
    ASSERT_TRUE(pollUntil([&] { return device.takePeak() > 300; }));

    device.lateByMs = 40;  // the stand-in's queue lasts under 6 ms
    device.underflowNext = true;
    device.serverUnderflowNext = true;
    device.serverOverflowNext = true;
    ASSERT_TRUE(pollUntil([&] {
        return device.lateByMs == 0 && !device.underflowNext && !device.serverUnderflowNext
            && !device.serverOverflowNext;
    }));
    device.takePeak();
    ASSERT_TRUE(pollUntil([&] { return device.takePeak() > 300; }));  // a call after them
    engine.stop(stream);
    engine.close(stream);

    const std::string line = lineOf(stream);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.front(), '{');
    EXPECT_EQ(line.back(), '}');
    EXPECT_EQ(valueOf(line, "file"), path);
    EXPECT_EQ(valueOf(line, "channel"), "3");
    EXPECT_EQ(valueOf(line, "ending"), "stop");
    EXPECT_GE(numberOf(line, "late_calls"), 1);
    EXPECT_GE(numberOf(line, "longest_call_gap_ms"), 40);
    EXPECT_GE(numberOf(line, "underflows"), 1);
    EXPECT_EQ(numberOf(line, "server_underflows"), 1);
    EXPECT_EQ(numberOf(line, "server_overflows"), 1);
    EXPECT_GT(numberOf(line, "output_calls"), 1);
    EXPECT_GE(numberOf(line, "press_to_mix_ms"), 0);
    EXPECT_NE(valueOf(line, "scheduling"), "unknown");  // the stand-in's thread still runs
}

// A stop is mixed into the queue behind the server's read index, as a
// press is: from the rewrite point the stopped stream fades to silence
// within the de-click, and the audio before it stays as it was.
TEST_F(PlayLogTest, AStopFadesOutInTheQueuedAudioFromTheRewritePoint)
{
    StandInQueue queue;
    AudioEngine engine;
    ASSERT_TRUE(engine.init(44100, 30, queue.options()));
    const StreamHandle stream = engine.open(fixturePath("tone_44k.wav"));
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(engine.play(0, stream));
    queue.pump(4096);  // within the block decoded on open: no decoder timing involved
    const std::vector<float> before = queue.history();
    queue.played(1000);
    engine.stop(stream);
    ASSERT_EQ(queue.rewrittenFrom(), 1000 + static_cast<std::int64_t>(StandInQueue::kMargin));

    const std::vector<float> after = queue.history();
    const std::size_t from = 1000 + StandInQueue::kMargin;
    const std::size_t declick = 44100 * 5 / 1000;
    for (std::size_t i = 0; i < 2 * from; ++i)
        ASSERT_EQ(after[i], before[i]) << i / 2;
    for (std::size_t j = 0; j < declick; ++j) {
        const float gain = static_cast<float>(declick - j - 1) / declick;
        ASSERT_NEAR(after[2 * (from + j)], before[2 * (from + j)] * gain, 1e-5) << j;
    }
    for (std::size_t i = 2 * (from + declick); i < after.size(); ++i)
        ASSERT_EQ(after[i], 0.0f) << i / 2;

    // A press next is mixed in from the read index too, and its line says
    // how near the server's read index its start was written.
    const StreamHandle next = engine.open(fixturePath("tone_44k.wav"));
    queue.played(2000);
    ASSERT_TRUE(engine.play(1, next));
    EXPECT_EQ(queue.rewrittenFrom(), 2000 + static_cast<std::int64_t>(StandInQueue::kMargin));
    queue.pump(512);  // the server asks with 2096 frames still queued
    engine.close(stream);
    engine.close(next);

    const double msPerFrame = 1000.0 / 44100;
    const std::string stopped = lineOf(stream);
    EXPECT_EQ(valueOf(stopped, "ending"), "stop");
    EXPECT_NEAR(numberOf(stopped, "stop_queued_ms"), (4096 - 1064) * msPerFrame, 0.01);
    EXPECT_NEAR(numberOf(stopped, "nearest_rewrite_ms"), StandInQueue::kMargin * msPerFrame, 0.01);
    const std::string pressed = lineOf(next);
    EXPECT_NEAR(numberOf(pressed, "start_margin_ms"), StandInQueue::kMargin * msPerFrame, 0.01);
    EXPECT_NEAR(numberOf(pressed, "start_queued_ms"), (4096 - 2064) * msPerFrame, 0.01);
    EXPECT_EQ(numberOf(pressed, "start_read_index"), 2000);
    EXPECT_NEAR(numberOf(pressed, "lowest_queue_ms"), 2096 * msPerFrame, 0.01);
}

// Whatever a file is called, its line stays one bounded line of JSON.
TEST(PlayLine, StaysOneBoundedJsonLineWhateverTheFileIsCalled)
{
    PlaySummary play;
    play.path = "a\"b\\c\nd\x01" + std::string(5000, 'x');
    play.ending = "end";
    const std::string line = playLine(play);
    EXPECT_NE(line.find(R"("file":"a\"b\\c\u000ad\u0001xxx)"), std::string::npos) << line.substr(0, 80);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_LT(line.size(), 2000u);
    EXPECT_NE(line.find(R"("nearest_rewrite_ms":null)"), std::string::npos);
    EXPECT_NE(line.find(R"("press_to_mix_ms":null)"), std::string::npos);
}

}  // namespace
}  // namespace tafelton

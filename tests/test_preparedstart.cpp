// Prepared channels on the driven output: a press starts on the decoded
// head and the stream takes over behind it, which must be inaudible: the
// output is compared with a straight decode of the file, frame for frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "audio/decode/audiodecoder.h"
#include "audio/decode/decoderstream.h"
#include "audio/decode/lengthcache.h"
#include "audio/decode/preparedfile.h"
#include "audio/decode/slotpreparer.h"
#include "audio/engine/audioengine.h"
#include "audiosupport.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tafelton {
namespace {

using test::fixturePath;
using test::pollUntil;

constexpr int kRate = 44100;
constexpr std::int64_t kHeadFrames = static_cast<std::int64_t>(kRate) * kHeadMs / 1000;

// One pass of the file as a decoder opened on it puts it out, cut or padded
// with silence to the pass length.
std::vector<StereoFrame> straightDecode(const std::string& path)
{
    AudioDecoder decoder;
    if (!decoder.open(path, kRate))
        return {};
    const std::int64_t length = measurePass(decoder, path, kRate);
    std::vector<StereoFrame> pass;
    const StereoFrame* frames = nullptr;
    for (std::size_t n; (n = decoder.decode(&frames)) > 0;)
        pass.insert(pass.end(), frames, frames + n);
    pass.resize(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)), StereoFrame{0, 0});
    return pass;
}

class PreparedStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioEngine::Options options;
        options.output = AudioOutputKind::Driven;
        options.wholeClipBudgetBytes = wholeClipBudget();
        ASSERT_TRUE(engine.init(kRate, 30, options));
    }
    virtual std::size_t wholeClipBudget() const { return kWholeClipBudgetBytes; }

    void prepareAndWait(int channel, const std::string& path)
    {
        const int before = engine.preparedCount();
        engine.prepare(channel, path);
        ASSERT_TRUE(pollUntil([&] { return engine.preparedCount() > before; })) << path;
    }

    std::vector<StereoFrame> render(std::int64_t frames)
    {
        std::vector<StereoFrame> out(static_cast<std::size_t>(frames));
        engine.render(frames, reinterpret_cast<float*>(out.data()));
        return out;
    }

    // A press on the channel, its first frames, and a stop; empty when
    // nothing started.
    std::vector<StereoFrame> pressFor(int channel, const std::string& path, std::int64_t frames)
    {
        const StreamHandle stream = engine.openPrepared(channel, path);
        if (!stream || !engine.play(channel, stream))
            return {};
        auto out = render(frames);
        engine.stop(stream);
        engine.close(stream);
        render(1024);
        return out;
    }

    // Where out first differs from pass played over and over (or once,
    // followed by silence); -1 when it never does.
    static std::int64_t firstDifference(const std::vector<StereoFrame>& out, const std::vector<StereoFrame>& pass,
                                        bool loop)
    {
        for (std::size_t i = 0; i < out.size(); ++i) {
            StereoFrame want{0, 0};
            if (loop || i < pass.size())
                want = pass[i % pass.size()];
            if (out[i].left != want.left || out[i].right != want.right)
                return static_cast<std::int64_t>(i);
        }
        return -1;
    }

    AudioEngine engine;
};

struct HandOverCase {
    const char* file;
    bool loop;
};

void PrintTo(const HandOverCase& c, std::ostream* os)
{
    *os << c.file << (c.loop ? " looped" : " once");
}

// Each file prepared with a head that its decoder takes over from, and
// decoded whole (every fixture is shorter than a whole clip may be).
class HandOverTest : public PreparedStartTest, public ::testing::WithParamInterface<std::tuple<HandOverCase, bool>> {
protected:
    bool whole() const { return std::get<1>(GetParam()); }
    std::size_t wholeClipBudget() const override { return whole() ? kWholeClipBudgetBytes : 0; }
};

TEST_P(HandOverTest, OutputIsTheStraightDecodeFrameForFrame)
{
    const HandOverCase& c = std::get<0>(GetParam());
    const std::string path = fixturePath(c.file);
    const auto pass = straightDecode(path);
    ASSERT_FALSE(pass.empty());
    prepareAndWait(4, path);
    const auto headFrames = static_cast<std::int64_t>(engine.preparedBytes() / sizeof(StereoFrame));
    EXPECT_EQ(headFrames,
              whole() ? static_cast<std::int64_t>(pass.size())
                      : std::min<std::int64_t>(kHeadFrames, static_cast<std::int64_t>(pass.size())));

    const StreamHandle stream = engine.openPrepared(4, path);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(engine.counters().preparedOpens, 1u) << "opened without the preparation";
    EXPECT_EQ(engine.knownLengthMs(stream), static_cast<int>(static_cast<std::int64_t>(pass.size()) * 1000 / kRate));
    engine.setLoopCount(stream, c.loop ? -1 : 0);
    std::atomic<int> ends{0};
    engine.setEndCallback(
        stream, [&ends](StreamHandle, int) { ++ends; }, 0);
    ASSERT_TRUE(engine.play(4, stream));
    // Past the hand-over, and for a loop into its third pass.
    const auto length = static_cast<std::int64_t>(pass.size());
    const auto out = render(c.loop ? 2 * length + std::max(length / 2, kHeadFrames + 1000) : length + 4096);
    EXPECT_EQ(firstDifference(out, pass, c.loop), -1) << "hand-over at frame " << headFrames;
    // A clip decoded whole plays from memory: no decoder ran for it, nor
    // for the stream kept for its next press. Only a loop needs one.
    if (whole() && !c.loop) {
        EXPECT_EQ(DecoderStream::runningDecoders(), 0);
    }
    EXPECT_EQ(engine.counters().starvations, 0u);
    ASSERT_TRUE(engine.waitForNotices());
    EXPECT_EQ(ends.load(), c.loop ? 0 : 1);
    if (!c.loop) {
        EXPECT_EQ(engine.positionMs(stream), engine.lengthMs(stream));
    }
    engine.close(stream);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, HandOverTest,
    ::testing::Combine(::testing::Values(HandOverCase{"tone_44k.wav", false}, HandOverCase{"tone_44k.wav", true},
                                         HandOverCase{"tone_48k_mono.wav", false},
                                         HandOverCase{"tone_48k_mono.wav", true}, HandOverCase{"tone.flac", false},
                                         HandOverCase{"tone.flac", true}, HandOverCase{"tone.ogg", false},
                                         HandOverCase{"tone.ogg", true}, HandOverCase{"tone.opus", false},
                                         HandOverCase{"tone.opus", true}, HandOverCase{"tone.m4a", false},
                                         HandOverCase{"tone.m4a", true}, HandOverCase{"tone_cbr.mp3", false},
                                         HandOverCase{"tone_cbr.mp3", true}, HandOverCase{"tone_vbr_xing.mp3", false},
                                         HandOverCase{"tone_vbr_xing.mp3", true},
                                         HandOverCase{"tone_vbr_noxing.mp3", false},
                                         HandOverCase{"tone_vbr_noxing.mp3", true},
                                         // Shorter than the head: the head is the whole pass.
                                         HandOverCase{"short_50ms.mp3", false}, HandOverCase{"short_50ms.mp3", true},
                                         HandOverCase{"bed_600ms_noxing.mp3", true}),
                       ::testing::Bool()),
    [](const auto& info) {
        const HandOverCase& c = std::get<0>(info.param);
        std::string name = c.file;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
        return name + (c.loop ? "_looped" : "_once") + (std::get<1>(info.param) ? "_whole" : "_head");
    });

// The stream kept beside a head goes with the first press; a second press
// before the next is made (here: never, the workers are held) still starts
// on the head.
TEST_F(PreparedStartTest, APressRightAfterAnotherStillStartsOnTheHead)
{
    const std::string path = fixturePath("tone.ogg");
    const auto pass = straightDecode(path);
    prepareAndWait(2, path);
    engine.holdPreparing(true);
    for (int press = 0; press < 2; ++press) {
        const auto out = pressFor(2, path, kHeadFrames + 8192);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(firstDifference(out, pass, false), -1) << "press " << press + 1;
    }
    EXPECT_EQ(engine.counters().preparedOpens, 2u);
    engine.holdPreparing(false);
}

// A file rewritten or removed after it was prepared: the press must not
// play the old head. It opens the file as it is now, and the preparation is
// made again for the next press.
TEST_F(PreparedStartTest, AFileChangedOrRemovedAfterPreparingIsOpenedAsItIsNow)
{
    test::TemporaryFolder dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("jingle");
    std::error_code error;
    ASSERT_TRUE(std::filesystem::copy_file(fixturePath("tone_44k.wav"), path, error));
    prepareAndWait(0, path);

    // Another encoding of the same tone: alike to the ear, not to the bit.
    ASSERT_TRUE(std::filesystem::remove(path, error));
    ASSERT_TRUE(std::filesystem::copy_file(fixturePath("tone_cbr.mp3"), path, error));
    const auto pass = straightDecode(path);
    for (int press = 0; press < 2; ++press) {
        const auto out = pressFor(0, path, kHeadFrames + 4096);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(firstDifference(out, pass, false), -1) << "press " << press + 1;
        if (press == 0) {
            EXPECT_EQ(engine.counters().preparedOpens, 0u);
            ASSERT_TRUE(pollUntil([&] { return engine.preparedCount() == 1; })) << "not prepared again";
        }
    }
    EXPECT_EQ(engine.counters().preparedOpens, 1u);

    ASSERT_TRUE(std::filesystem::remove(path, error));
    EXPECT_EQ(engine.openPrepared(0, path), 0u);
    EXPECT_EQ(engine.openStreamCount(), 0);
}

// Another version of a file with the same size and, set back by hand, the
// same modification time: put in place by a rename, or written over the old
// one. The press must not play the old version's head and then the new
// file behind it.
TEST_F(PreparedStartTest, AVersionWithTheSameSizeAndTimeIsNotTakenForTheOld)
{
    const std::string original = test::readFile(fixturePath("tone_44k.wav"));
    // Not found is -1, as an index.
    const auto data = static_cast<std::ptrdiff_t>(original.find("data")) + 8;
    ASSERT_GT(data, 8);
    std::string other = original;
    for (auto i = static_cast<std::size_t>(data); i < other.size(); ++i)
        other[i] = static_cast<char>(other[i] ^ 0x5A);

    test::TemporaryFolder dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool inPlace : {false, true}) {
        const int channel = inPlace ? 1 : 0;
        const std::string path = dir.filePath(inPlace ? "inplace.wav" : "renamed.wav");
        test::writeFile(path, original);
        prepareAndWait(channel, path);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        const std::string written = inPlace ? path : dir.filePath("next.wav");
        // The same file when in place: truncated, not replaced.
        test::writeFile(written, other);
        if (HasFatalFailure())
            return;
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, written.c_str(), times, 0), 0);
        if (!inPlace) {
            ASSERT_EQ(std::rename(written.c_str(), path.c_str()), 0);
        }
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

        const auto out = pressFor(channel, path, kHeadFrames + 4096);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(firstDifference(out, straightDecode(path), false), -1) << (inPlace ? "in place" : "renamed");
    }
    EXPECT_EQ(engine.counters().preparedOpens, 0u);
}

TEST_F(PreparedStartTest, PreparationsAreReleasedAndNeverServeAnotherPath)
{
    const std::string wav = fixturePath("tone_44k.wav");
    const std::string mp3 = fixturePath("tone_cbr.mp3");
    prepareAndWait(0, wav);
    prepareAndWait(1, mp3);
    EXPECT_GE(engine.preparedBytes(), static_cast<std::size_t>(2 * kHeadFrames) * sizeof(StereoFrame));

    // A press for another file than the one prepared opens that file.
    const StreamHandle other = engine.openPrepared(0, mp3);
    ASSERT_NE(other, 0u);
    EXPECT_EQ(engine.counters().preparedOpens, 0u);
    engine.close(other);

    // Preparing another file replaces the first; releasing frees it.
    engine.holdPreparing(true);
    engine.prepare(1, wav);
    EXPECT_EQ(engine.preparedCount(), 1);
    engine.unprepare(0);
    EXPECT_EQ(engine.preparedCount(), 0);
    EXPECT_EQ(engine.preparedBytes(), 0u);
    // Nothing prepared yet: the press opens the file, never waits.
    const StreamHandle early = engine.openPrepared(1, wav);
    EXPECT_NE(early, 0u);
    EXPECT_EQ(engine.counters().preparedOpens, 0u);
    engine.close(early);
    engine.holdPreparing(false);
    ASSERT_TRUE(pollUntil([&] { return engine.preparedCount() == 1; }));
    const StreamHandle released = engine.openPrepared(0, wav);
    EXPECT_NE(released, 0u);
    EXPECT_EQ(engine.counters().preparedOpens, 0u) << "channel 0 was released";
    engine.close(released);
    engine.close(engine.openPrepared(1, wav));
    EXPECT_EQ(engine.counters().preparedOpens, 1u);
}

// Clips decoded whole share a budget: what would go over it is prepared
// with a head, as a long file is, and a clip released gives its share back.
TEST(WholeClips, StayWithinTheirBudgetAndTheRestKeepAHead)
{
    const std::string path = fixturePath("tone_44k.wav");  // 2 s
    const std::size_t clipBytes = static_cast<std::size_t>(2 * kRate) * sizeof(StereoFrame);
    const std::size_t headBytes = static_cast<std::size_t>(kHeadFrames) * sizeof(StereoFrame);
    const std::size_t budget = clipBytes * 3 / 2;
    LengthCache lengths;
    SlotPreparer preparer(kRate, 4, lengths, 2, nullptr, budget);
    for (int channel = 0; channel < 3; ++channel)
        preparer.prepare(channel, path);
    ASSERT_TRUE(pollUntil([&] { return preparer.readyCount() == 3; }));
    EXPECT_EQ(preparer.wholeCount(), 1);
    EXPECT_EQ(preparer.wholeBytes(), clipBytes);
    EXPECT_EQ(preparer.headBytes(), clipBytes + 2 * headBytes);

    int wholeChannel = -1;
    for (int channel = 0; channel < 3; ++channel)
        if (preparer.take(channel, path).file->whole())
            wholeChannel = channel;
    preparer.release(wholeChannel);
    EXPECT_EQ(preparer.wholeCount(), 0);
    preparer.prepare(3, path);
    ASSERT_TRUE(pollUntil([&] { return preparer.readyCount() == 3; }));
    EXPECT_EQ(preparer.wholeCount(), 1);
    EXPECT_TRUE(preparer.take(3, path).file->whole());
}

TEST_F(PreparedStartTest, UnplayableFilesAreNeitherMeasuredNorPrepared)
{
    const char* names[] = {"not_audio.txt", "empty.wav", "no_such_file.wav"};
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(engine.measureMs(fixturePath(names[channel])), -1) << names[channel];
        engine.prepare(channel, fixturePath(names[channel]));
    }
    engine.prepare(3, fixturePath("short_50ms.wav"));  // queued behind them
    ASSERT_TRUE(pollUntil([&] { return engine.preparedCount() == 1; }));
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(engine.openPrepared(channel, fixturePath(names[channel])), 0u) << names[channel];
    EXPECT_EQ(engine.preparedCount(), 1);
    EXPECT_EQ(engine.openStreamCount(), 0);
}

}  // namespace
}  // namespace tafelton

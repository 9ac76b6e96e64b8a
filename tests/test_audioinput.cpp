// Damaged and hostile audio files: headers that claim rates, channel counts
// or lengths the data does not bear out. The engine runs on its driven
// output, so lengths are checked to the frame.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "audio/decode/audiodecoder.h"
#include "audio/decode/framecount.h"
#include "audio/engine/audioengine.h"
#include "audiosupport.h"

namespace tafelton {
namespace {

using test::fixturePath;

constexpr int kRate = 44100;

void putLe(std::string& bytes, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A WAV file with whatever its header fields claim (format 1: integer PCM,
// 3: float).
std::string wavFile(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, const std::string& data,
                    std::uint16_t format = 1)
{
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    std::string bytes("RIFF");
    putLe(bytes, 36 + static_cast<std::uint64_t>(data.size()), 4);
    bytes += "WAVEfmt ";
    putLe(bytes, 16, 4);
    putLe(bytes, format, 2);
    putLe(bytes, channels, 2);
    putLe(bytes, rate, 4);
    putLe(bytes, std::uint64_t{rate} * blockAlign, 4);
    putLe(bytes, blockAlign, 2);
    putLe(bytes, bits, 2);
    bytes += "data";
    putLe(bytes, static_cast<std::uint64_t>(data.size()), 4);
    return bytes + data;
}

std::string quietData(int bytes)
{
    std::string data;
    for (int i = 0; i < bytes; ++i)
        data += static_cast<char>(i % 7);
    return data;
}

// "fLaC" and a STREAMINFO block claiming `samples` at 44.1 kHz, 16-bit
// stereo, then `tail`.
std::string flacHeader(std::uint64_t samples, const std::string& tail)
{
    std::string bytes("fLaC");
    bytes += std::string("\x80\x00\x00\x22", 4);  // last block, STREAMINFO, 34 bytes
    bytes += std::string("\x00\x10\xff\xff", 4);  // block sizes 16..65535
    bytes += std::string(6, '\0');                // frame sizes unknown
    const std::uint64_t packed = (std::uint64_t{44100} << 44) | (std::uint64_t{1} << 41) | (std::uint64_t{15} << 36)
        | (samples & ((std::uint64_t{1} << 36) - 1));
    for (int i = 7; i >= 0; --i)
        bytes += static_cast<char>((packed >> (8 * i)) & 0xFF);
    bytes += std::string(16, '\0');  // MD5 unknown
    return bytes + tail;
}

// Where the frames of a FLAC file begin, after its metadata blocks.
std::ptrdiff_t flacFramesStart(const std::string& flac)
{
    std::ptrdiff_t pos = 4;
    while (pos + 4 <= static_cast<std::ptrdiff_t>(flac.size())) {
        const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(flac[pos + i]); };
        const bool last = byte(0) & 0x80;
        pos += 4 + (byte(1) << 16 | byte(2) << 8 | byte(3));
        if (last)
            return pos;
    }
    return -1;
}

// Frames one pass of the file yields when simply decoded to its end.
std::int64_t decodedFrames(const std::string& path)
{
    AudioDecoder decoder;
    if (!decoder.open(path, kRate))
        return -1;
    std::int64_t total = 0;
    const StereoFrame* frames = nullptr;
    while (const std::size_t n = decoder.decode(&frames))
        total += static_cast<std::int64_t>(n);
    return total;
}

class AudioInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(engine.init(kRate, 30, AudioOutputKind::Driven));
    }

    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.filePath(name);
        test::writeFile(path, bytes);
        return path;
    }

    // Plays the stream once and returns the frames rendered up to its end
    // notice, to the frame: in one go up to `from`, then frame by frame. -2
    // when it ended before `from`, -1 when not within `slack` after it.
    std::int64_t framesUntilEnd(StreamHandle stream, std::int64_t from, std::int64_t slack)
    {
        int ends = 0;
        engine.setEndCallback(
            stream, [&ends](StreamHandle, int) { ++ends; }, 0);
        engine.play(0, stream);
        if (from > 0)
            engine.render(from);
        EXPECT_TRUE(engine.waitForNotices());
        if (ends != 0)
            return -2;  // too early
        for (std::int64_t rendered = from; rendered < from + slack;) {
            engine.render(1);
            ++rendered;
            EXPECT_TRUE(engine.waitForNotices());
            if (ends != 0)
                return rendered;
        }
        return -1;
    }

    test::TemporaryFolder dir;
    AudioEngine engine;
};

// ------------------------------------------------------ headers that lie

TEST_F(AudioInputTest, RatesAndChannelCountsTheMixerCannotTakeAreRefusedAtOpen)
{
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::uint16_t channels;
        bool playable;
    };
    const Case cases[] = {
        // A 1 KB file whose header claims about 268 MHz: the resampler set up
        // for it took seconds and most of a gigabyte, at every press.
        {"rate_268mhz", 268435455, 2, false},  {"rate_above_384k", 384001, 2, false},
        {"rate_384k", 384000, 2, true},        {"rate_8k", 8000, 1, true},
        {"rate_below_8k", 7999, 1, false},     {"rate_1hz", 1, 1, false},
        {"six_channels", 44100, 6, true},      {"channels_65", 44100, 65, false},
        {"channels_1000", 44100, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            write(std::string(c.name) + ".wav", wavFile(c.rate, c.channels, 16, quietData(1000 - 44)));
        const StreamHandle stream = engine.open(path);
        EXPECT_EQ(stream != 0, c.playable);
        EXPECT_EQ(countFrames(path, kRate) >= 0, c.playable);
        engine.close(stream);
    }
}

TEST_F(AudioInputTest, ACountInAHeaderDoesNotFillMemoryAtOpen)
{
    // About 100 bytes whose LIST chunk claims 4 GB and whose first INFO entry
    // claims 1.8 GB: opening it zeroed that much, for two seconds, at every
    // press, before finding that the data is not there.
    std::string bytes = wavFile(8000, 1, 8, std::string()).substr(0, 36);
    bytes += "LIST";
    putLe(bytes, 0xFFFFFFEE, 4);
    bytes += "INFOISFT";
    putLe(bytes, 0x70000000, 4);
    bytes += quietData(64);
    const std::string path = write("list.wav", bytes);

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(engine.open(path), 0u);
    EXPECT_LT(countFrames(path, kRate), 0);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // The high-water mark of the process: it grows only past its old peak,
    // so this cannot fail by accident, only miss a fault after a larger test.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kB more at the peak";
}

TEST_F(AudioInputTest, InfinitiesAndNaNsInAFloatFilePlayAsSilence)
{
    // One NaN would survive every sum and the clamp and reach the device.
    std::string samples;
    const std::uint32_t pattern[] = {0x7FC00000, 0x7F800000, 0xFF800000, 0x3F000000};  // NaN, +inf, -inf, 0.5
    for (int i = 0; i < 4410; ++i)
        putLe(samples, pattern[i % 4], 4);
    const StreamHandle stream = engine.open(write("float.wav", wavFile(44100, 1, 32, samples, 3)));
    ASSERT_NE(stream, 0u);
    engine.play(0, stream);
    std::vector<float> out(2 * 4410);
    engine.render(4410, out.data());
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i])) << "sample " << i;
        ASSERT_EQ(out[i], i / 2 % 4 == 3 ? 0.5f : 0.0f) << "sample " << i;
    }
}

// ------------------------------------------------------ lengths that lie

TEST_F(AudioInputTest, FlacCutShortReportsAndPlaysWhatDecodes)
{
    const std::string whole = test::readFile(fixturePath("tone.flac"));
    ASSERT_GT(whole.size(), 60000u);
    const std::string path = write("cut.flac", whole.substr(0, 60000));
    const std::int64_t decoded = decodedFrames(path);
    ASSERT_GT(decoded, kRate);
    ASSERT_LT(decoded, 2 * kRate);  // the header still claims the whole 2 s

    EXPECT_EQ(countFrames(path, kRate), decoded);
    const StreamHandle stream = engine.open(path);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(engine.lengthMs(stream), static_cast<int>(decoded * 1000 / kRate));
    EXPECT_EQ(framesUntilEnd(stream, decoded - 64, 4096), decoded);
}

TEST_F(AudioInputTest, FlacWholeOrWithATagAfterItKeepsItsStatedLength)
{
    const std::string whole = test::readFile(fixturePath("tone.flac"));
    std::string tag("TAG");
    tag += std::string(125, ' ');
    for (const auto& [name, bytes] : {std::pair{"whole.flac", whole}, std::pair{"tagged.flac", whole + tag}}) {
        SCOPED_TRACE(name);
        const std::string path = write(name, bytes);
        EXPECT_EQ(countFrames(path, kRate), 2 * kRate);
        const StreamHandle stream = engine.open(path);
        ASSERT_NE(stream, 0u);
        EXPECT_EQ(engine.lengthMs(stream), 2000);
        engine.close(stream);
    }
}

TEST_F(AudioInputTest, FlacHeaderClaimingSamplesWithNoAudioIsUnplayable)
{
    // 46 bytes claiming 2^36 - 1 samples: the length overflowed into a
    // negative caption and the stream played silence without end.
    const std::string junk = flacHeader((std::uint64_t{1} << 36) - 1, "junk");
    ASSERT_EQ(junk.size(), 46u);
    const std::string path = write("junk.flac", junk);
    EXPECT_LE(countFrames(path, kRate), 0);
    EXPECT_EQ(engine.open(path), 0u);

    // The same claim in front of real frames plays those frames only.
    const std::string real = test::readFile(fixturePath("tone.flac"));
    const std::ptrdiff_t frames = flacFramesStart(real);
    ASSERT_GT(frames, 0);
    const std::string claimed = write(
        "claims_more.flac", flacHeader((std::uint64_t{1} << 36) - 1, real.substr(static_cast<std::size_t>(frames))));
    const std::int64_t decoded = decodedFrames(claimed);
    ASSERT_EQ(decoded, 2 * kRate);
    const StreamHandle stream = engine.open(claimed);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(engine.lengthMs(stream), 2000);
}

TEST_F(AudioInputTest, LengthBeyondTheSlotTableRangeIsClampedNotWrapped)
{
    // 8-bit mono at 8 kHz holding 2^31 ms and a little more: 17 GB, sparse.
    // RF64 states the size in 64 bits.
    const std::uint64_t frames = (std::uint64_t{1} << 31) / 1000 * 8000 + 8000 * 60;
    std::string header("RF64");
    putLe(header, 0xFFFFFFFF, 4);
    header += "WAVEds64";
    putLe(header, 28, 4);
    putLe(header, frames + 72, 8);  // RIFF size
    putLe(header, frames, 8);       // data size
    putLe(header, frames, 8);       // sample count
    putLe(header, 0, 4);
    header += "fmt ";
    putLe(header, 16, 4);
    putLe(header, 1, 2);
    putLe(header, 1, 2);
    putLe(header, 8000, 4);
    putLe(header, 8000, 4);
    putLe(header, 1, 2);
    putLe(header, 8, 2);
    header += "data";
    putLe(header, 0xFFFFFFFF, 4);
    const std::string path = write("long.wav", header);
    std::error_code error;
    std::filesystem::resize_file(path, header.size() + frames, error);
    if (error)
        GTEST_SKIP() << "no sparse file of 17 GB here: " << error.message();

    const StreamHandle stream = engine.open(path);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(engine.lengthMs(stream), INT_MAX);
    engine.play(0, stream);
    engine.render(kRate);
    EXPECT_EQ(engine.positionMs(stream), 1000);
}

// ------------------------------------------------ files that open others

// Runs the decoder's open and its length count on a thread of their own and
// waits a bounded time. When they hang in a FIFO's open, a writer comes and
// goes at once to release them (their reads then end), so that the test
// fails rather than hangs; a thread that still waits is left behind.
void expectRefusedAtOnce(const std::string& path, const std::string& fifo)
{
    auto result = std::make_shared<std::promise<std::pair<bool, std::int64_t>>>();
    auto answer = result->get_future();
    std::thread([path, result] {
        AudioDecoder decoder;
        const bool opened = decoder.open(path, kRate);
        result->set_value({opened, countFrames(path, kRate)});
    }).detach();
    if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << path << ": the open still waits after 5 s";
        const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        answer.wait_for(std::chrono::seconds(5));
        return;
    }
    const auto [opened, frames] = answer.get();
    EXPECT_FALSE(opened) << path;
    EXPECT_EQ(frames, -1) << path;
}

TEST_F(AudioInputTest, PlaylistsFifosAndDevicesAreRefusedWithoutWaiting)
{
    const std::string fifo = dir.filePath("feed");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A real sound file beside them: a list that reached it would play.
    write("tone.wav", wavFile(kRate, 2, 16, quietData(kRate * 4)));
    const struct {
        std::string name;
        std::string bytes;
    } lists[] = {
        {"concat.wav", "ffconcat version 1.0\nfile feed\n"},
        {"concat_file.wav", "ffconcat version 1.0\nfile tone.wav\n"},
        {"list.m3u8",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n"
         "#EXTINF:10.0,\nfeed\n#EXT-X-ENDLIST\n"},
        {"list_file.m3u8",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n"
         "#EXTINF:10.0,\ntone.wav\n#EXT-X-ENDLIST\n"},
    };
    for (const auto& list : lists)
        expectRefusedAtOnce(write(list.name, list.bytes), fifo);
    expectRefusedAtOnce(fifo, fifo);
    expectRefusedAtOnce("/dev/zero", fifo);
    // A name FFmpeg would read as a protocol is a file name like any other.
    expectRefusedAtOnce("concat:" + dir.filePath("tone.wav"), fifo);
}

}  // namespace
}  // namespace tafelton

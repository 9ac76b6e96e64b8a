// What opening and measuring a file costs where the header says more than
// the data holds, or holds more than audio: a large cover picture, a long
// FLAC whose stated length is checked against its last frames, a cut one,
// and the hostile headers the decoder refuses. Prints a table. Not part of
// the test run.
//
//   bench_decoder [FOLDER]
//
// FOLDER holds the files; they are made there with ffmpeg when missing
// (default: $TMPDIR/tafelton-decoder-bench).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/decode/audiodecoder.h"
#include "audio/decode/framecount.h"
#include "benchsupport.h"

namespace fs = std::filesystem;
using namespace tafelton;
using namespace tafelton::bench;

namespace {

constexpr int kRate = 44100;
constexpr int kRuns = 21;

void putLe(std::string& bytes, unsigned long long value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string wavHeader(unsigned rate, unsigned channels, unsigned bits, unsigned dataBytes)
{
    std::string h = "RIFF";
    putLe(h, 36 + dataBytes, 4);
    h += "WAVEfmt ";
    putLe(h, 16, 4);
    putLe(h, 1, 2);
    putLe(h, channels, 2);
    putLe(h, rate, 4);
    putLe(h, static_cast<unsigned long long>(rate) * channels * bits / 8, 4);
    putLe(h, channels * bits / 8, 2);
    putLe(h, bits, 2);
    return h;
}

bool writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

bool makeFiles(const fs::path& dir)
{
    const std::string ff = kFfmpeg;
    bool ok = makeFile(dir, "cover.png",
                       ff
                           + "-f lavfi -i \"nullsrc=s=3500x3500,geq=random(1)*255:128:128\" "
                             "-frames:v 1 -f image2 -c:v png OUT");
    ok = ok
        && makeFile(dir, "tone.wav",
                    ff
                        + "-f lavfi -i \"aevalsrc=0.4*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):"
                          "s=44100:d=3\" -c:a pcm_s16le -f wav OUT");
    const std::string tone = "'" + (dir / "tone.wav").string() + "'";
    ok = ok && makeFile(dir, "tone.mp3", ff + "-i " + tone + " -c:a libmp3lame -b:a 192k -f mp3 OUT");
    ok = ok
        && makeFile(dir, "tone_cover16mb.mp3",
                    ff + "-i " + tone + " -i '" + (dir / "cover.png").string()
                        + "' -map 0 -map 1 -c:a libmp3lame -b:a 192k -c:v copy "
                          "-id3v2_version 3 -disposition:v attached_pic -f mp3 OUT");
    ok = ok
        && makeFile(dir, "music_20min.flac",
                    ff
                        + "-f lavfi -i \"aevalsrc=0.3*sin(2*PI*(300+200*sin(t/3))*t)+0.05*(random(0)-0.5)"
                          "|0.3*sin(2*PI*(450+150*sin(t/5))*t)+0.05*(random(1)-0.5):s=44100:d=1200\" "
                          "-c:a flac -f flac OUT");
    if (ok && !fs::exists(dir / "music_20min_cut.flac")) {
        // The first 70 %: the header still states 20 minutes.
        std::error_code ec;
        const fs::path cut = dir / "music_20min_cut.flac";
        fs::copy_file(dir / "music_20min.flac", cut, ec);
        if (!ec)
            fs::resize_file(cut, fs::file_size(cut) * 7 / 10, ec);
        ok = !ec;
    }
    // Headers the decoder refuses: a rate of 268 MHz; a LIST chunk of 4 GB
    // whose first entry claims 1.8 GB.
    std::string high = wavHeader(268435455, 2, 16, 956);
    high += "data";
    putLe(high, 956, 4);
    high += std::string(956, '\x01');
    std::string list = wavHeader(8000, 1, 8, 0).substr(0, 36) + "LIST";
    putLe(list, 0xFFFFFFEE, 4);
    list += "INFOISFT";
    putLe(list, 0x70000000, 4);
    list += std::string(64, '\x01');
    return ok && writeFile(dir / "rate_268mhz.wav", high) && writeFile(dir / "list_4gb.wav", list);
}

void measure(const fs::path& dir, const char* name)
{
    const std::string path = (dir / name).string();
    std::vector<double> opens;
    std::vector<double> counts;
    bool opened = false;
    std::int64_t frames = -1;
    for (int i = 0; i < kRuns; ++i) {
        auto start = Clock::now();
        {
            AudioDecoder decoder;
            opened = decoder.open(path, kRate);
            const StereoFrame* block = nullptr;
            if (opened)
                decoder.decode(&block);
        }
        opens.push_back(msSince(start));
        start = Clock::now();
        frames = countFrames(path, kRate);
        counts.push_back(msSince(start));
    }
    char length[32] = "-";
    if (frames >= 0)
        std::snprintf(length, sizeof length, "%.3f s", static_cast<double>(frames) / kRate);
    std::printf("%-24s %6s %10.2f ms %10.2f ms %10.2f ms %12s %9.0f MB\n", name, opened ? "yes" : "no",
                percentile(opens, 0.5), percentile(opens, 0.9), percentile(counts, 0.5), length,
                peakResidentKb() / 1024.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path dir = benchFolder(argc > 1 ? argv[1] : nullptr, "tafelton-decoder-bench");
    std::printf("audio files in %s\n", dir.c_str());
    if (!makeFiles(dir))
        return 1;
    std::printf("\nopen + first block, and the length count; %d runs each, warm cache, %s\n", kRuns,
                uptimeLine().c_str());
    std::printf("%-24s %6s %13s %13s %13s %12s %12s\n", "file", "opens", "open med", "open p90", "count med", "length",
                "peak RSS");
    // The refused headers first, while the peak is still the process's own.
    for (const char* name : {"rate_268mhz.wav", "list_4gb.wav", "tone.mp3", "tone_cover16mb.mp3", "music_20min.flac",
                             "music_20min_cut.flac"})
        measure(dir, name);
    return 0;
}

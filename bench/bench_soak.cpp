// Soak: 30 looping streams of mixed formats, each on a driven output of its
// own so that every pass can be compared with the first, frame for frame and
// bit for bit. Prints a table and the resident memory at start and end.
// Not part of the test run.
//
//   bench_soak [SECONDS] [FOLDER]
//
// SECONDS: the audio time each stream plays (default 60; the driven output
// runs as fast as the machine can mix, so the wall time is shorter).
// FOLDER holds the audio files; they are made there with ffmpeg and lame
// when missing (default: $TMPDIR/tafelton-soak).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/engine/audioengine.h"
#include "benchsupport.h"

namespace fs = std::filesystem;
using namespace tafelton;
using namespace tafelton::bench;

namespace {

constexpr int kRate = 44100;
constexpr int kStreams = 30;
constexpr std::int64_t kBlock = 8192;

struct Format {
    const char* extension;
    const char* encode;  // ffmpeg arguments after the input, before OUT; or a lame line
    bool lame;
};

// Every kind of file the engine handles differently: exact and counted
// lengths, resampled rates, mono, encoder delay and padding.
const Format kFormats[] = {
    {"wav", "-c:a pcm_s16le -f wav", false},
    {"48k_mono.wav", "-ac 1 -ar 48000 -c:a pcm_s24le -f wav", false},
    {"22k.wav", "-ar 22050 -c:a pcm_s16le -f wav", false},
    {"aiff", "-c:a pcm_s16be -f aiff", false},
    {"flac", "-c:a flac -f flac", false},
    {"ogg", "-c:a libvorbis -q:a 4 -f ogg", false},
    {"opus", "-c:a libopus -b:a 96k -f ogg", false},
    {"m4a", "-c:a aac -b:a 128k -f ipod", false},
    {"cbr.mp3", "-c:a libmp3lame -b:a 160k -f mp3", false},
    {"vbr_noxing.mp3", "--quiet -V 4 -t", true},
};

struct Soaker {
    std::string file;
    std::unique_ptr<AudioEngine> engine;
    StreamHandle stream = 0;
    std::vector<float> pass;  // the first pass, interleaved stereo
    std::int64_t played = 0;  // frames compared so far
    std::int64_t passes = 0;
    std::int64_t badPasses = 0;
    std::int64_t lastBadPass = -1;
};

std::vector<float> renderFrames(AudioEngine& engine, std::int64_t frames)
{
    std::vector<float> out(static_cast<std::size_t>(2 * frames));
    engine.render(frames, out.data());
    return out;
}

// The pass length to the frame: the engine reports it to the millisecond,
// so the frame at which the signal starts over is looked for within that
// millisecond; the whole second pass must repeat the first.
std::int64_t findPass(const std::vector<float>& out, int lengthMs)
{
    const std::int64_t from = static_cast<std::int64_t>(lengthMs) * kRate / 1000;
    const std::int64_t to = static_cast<std::int64_t>(lengthMs + 1) * kRate / 1000 + 1;
    for (std::int64_t pass = from; pass <= to; ++pass) {
        if (2 * (2 * pass) > static_cast<std::int64_t>(out.size()))
            break;
        bool same = true;
        for (std::int64_t i = 0; i < 2 * pass && same; ++i)
            same = out[static_cast<std::size_t>(i)] == out[static_cast<std::size_t>(2 * pass + i)];
        if (same)
            return pass;
    }
    return -1;
}

bool makeFiles(const fs::path& dir, std::vector<std::string>& files)
{
    // Lengths from 0.7 to 3.6 s, no two alike, so that pass ends fall on
    // every position of the mixer's blocks.
    for (int i = 0; i < kStreams; ++i) {
        const Format& format = kFormats[i % std::size(kFormats)];
        const double seconds = 0.7 + 0.1 * i + 0.0123 * i;
        char source[64];
        std::snprintf(source, sizeof source, "source_%02d.wav", i);
        char name[64];
        std::snprintf(name, sizeof name, "clip_%02d.%s", i, format.extension);
        char signal[256];
        std::snprintf(
            signal, sizeof signal,
            "-f lavfi -i \"aevalsrc=0.4*sin(2*PI*%d*t)+0.05*(random(0)-0.5)|0.4*sin(2*PI*%d*t):s=44100:d=%.4f\" ",
            220 + 30 * i, 330 + 20 * i, seconds);
        if (!makeFile(dir, source, std::string(kFfmpeg) + signal + "-c:a pcm_s16le -f wav OUT"))
            return false;
        const std::string src = "'" + (dir / source).string() + "'";
        const std::string command = format.lame ? std::string("lame ") + format.encode + " " + src + " OUT"
                                                : std::string(kFfmpeg) + "-i " + src + " " + format.encode + " OUT";
        if (!makeFile(dir, name, command))
            return false;
        files.push_back((dir / name).string());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const fs::path dir = benchFolder(argc > 2 ? argv[2] : nullptr, "tafelton-soak");
    std::printf("audio files in %s\n", dir.c_str());
    std::vector<std::string> files;
    if (!makeFiles(dir, files))
        return 1;

    // Start: every stream looping, its first two passes rendered to find the
    // pass that every later one must repeat.
    std::vector<Soaker> soakers(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        Soaker& s = soakers[i];
        s.file = fs::path(files[i]).filename().string();
        s.engine = std::make_unique<AudioEngine>();
        s.engine->init(kRate, 30, AudioOutputKind::Driven);
        s.stream = s.engine->open(files[i]);
        if (!s.stream) {
            std::fprintf(stderr, "%s cannot be opened\n", s.file.c_str());
            return 1;
        }
        s.engine->setLoopCount(s.stream, -1);
        s.engine->play(0, s.stream);
        const int lengthMs = s.engine->lengthMs(s.stream);
        const std::int64_t head = 2 * (static_cast<std::int64_t>(lengthMs + 1) * kRate / 1000 + 2);
        const std::vector<float> out = renderFrames(*s.engine, head);
        const std::int64_t pass = findPass(out, lengthMs);
        if (pass <= 0) {
            std::fprintf(stderr, "%s: the second pass does not repeat the first\n", s.file.c_str());
            return 1;
        }
        s.pass.assign(out.begin(), out.begin() + 2 * pass);
        s.played = head;
        s.passes = head / pass;
        // What was rendered beyond two passes is checked like the rest.
        for (std::int64_t f = 2 * pass; f < head; ++f) {
            const std::size_t at = static_cast<std::size_t>(2 * (f % pass));
            if (out[static_cast<std::size_t>(2 * f)] != s.pass[at]
                || out[static_cast<std::size_t>(2 * f + 1)] != s.pass[at + 1])
                ++s.badPasses;
        }
    }
    const double rssStart = residentKb() / 1024.0;
    std::printf("soak: %d streams, %.0f s of audio each, driven output, %s\n", kStreams, seconds, uptimeLine().c_str());
    std::printf("resident memory at start: %.1f MB\n", rssStart);
    std::fflush(stdout);

    const auto start = Clock::now();
    const std::int64_t target = static_cast<std::int64_t>(seconds * kRate);
    std::vector<float> block(static_cast<std::size_t>(2 * kBlock));
    for (bool busy = true; busy;) {
        busy = false;
        for (Soaker& s : soakers) {
            if (s.played >= target)
                continue;
            busy = true;
            s.engine->render(kBlock, block.data());
            const auto passFrames = static_cast<std::int64_t>(s.pass.size() / 2);
            for (std::int64_t i = 0; i < kBlock; ++i) {
                const std::int64_t frame = s.played + i;
                const std::size_t at = static_cast<std::size_t>(2 * (frame % passFrames));
                const std::size_t got = static_cast<std::size_t>(2 * i);
                if ((block[got] != s.pass[at] || block[got + 1] != s.pass[at + 1])
                    && frame / passFrames != s.lastBadPass) {
                    s.lastBadPass = frame / passFrames;
                    ++s.badPasses;
                }
            }
            s.played += kBlock;
            s.passes = s.played / passFrames;
        }
    }
    const double wall = msSince(start) / 1000.0;
    const double rssEnd = residentKb() / 1024.0;

    std::printf("\n%-24s %12s %10s %12s %10s\n", "file", "pass frames", "passes", "frames", "bad passes");
    std::int64_t frames = 0;
    std::int64_t passes = 0;
    std::int64_t bad = 0;
    for (const Soaker& s : soakers) {
        std::printf("%-24s %12zu %10lld %12lld %10lld\n", s.file.c_str(), s.pass.size() / 2,
                    static_cast<long long>(s.passes), static_cast<long long>(s.played),
                    static_cast<long long>(s.badPasses));
        frames += s.played;
        passes += s.passes;
        bad += s.badPasses;
        s.engine->close(s.stream);
    }
    std::printf("\n%lld frames in %lld passes compared with their first pass: %lld passes differ\n",
                static_cast<long long>(frames), static_cast<long long>(passes), static_cast<long long>(bad));
    std::printf("wall time %.1f s (%.0fx real time for 30 streams), %s\n", wall, seconds / std::max(wall, 1e-9),
                uptimeLine().c_str());
    std::printf("resident memory: start %.1f MB, end %.1f MB, peak %.1f MB\n", rssStart, rssEnd,
                peakResidentKb() / 1024.0);
    return bad == 0 ? 0 : 1;
}

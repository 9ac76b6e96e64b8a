#include "audio/decode/mediainput.h"

#include <cstddef>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace tafelton {

namespace {

// The input rates the mixer takes, the band the engine itself can run at.
// Far above it the resampler's filter grows with the rate (a header claiming
// 268 MHz costs seconds and most of a gigabyte to set up); far below it one
// input sample turns into thousands of output frames.
constexpr int kMinInputRate = 8000;
constexpr int kMaxInputRate = 384000;
// The resampler mixes at most this many input channels down to stereo.
constexpr int kMaxInputChannels = 64;

// The largest single block FFmpeg may allocate. Its demuxers size some
// buffers from counts in a header and fill them before they find out that the
// data is not there: a 384-byte WAV whose LIST chunk claims 4 GB had 1.8 GB
// zeroed, for two seconds, at every open. No audio file needs more in one
// piece; the largest legitimate blocks are embedded cover pictures and the
// sample tables of MP4 files many hours long.
constexpr std::size_t kMaxLibraryAllocation = std::size_t{128} << 20;

// The demuxers of audio files, by FFmpeg's names. Left out on purpose are
// those that open further inputs named inside the file (playlists such as
// concat, HLS and DASH, image sequences, tee), which would turn one chosen
// file into reads of others: a FIFO among them blocks the thread for ever,
// a URL fetches from the network.
constexpr const char* kAudioFileFormats =
    "wav,w64,aiff,flac,ogg,mp3,mov,aac,loas,ac3,eac3,dts,truehd,mlp,asf,caf,wv,ape,tta,au,"
    "matroska,amr,mpc,mpc8,dsf,tak,shn,voc";

// The file itself, opened without waiting: a FIFO or a device would block
// the open, or feed bytes without end. Closes on scope exit.
class RegularFile {
public:
    explicit RegularFile(const std::string& path)
    {
        m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat st {};
        if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RegularFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // A name that opens this very file again, whatever takes the path's place
    // in the meantime; no text of the user's path reaches FFmpeg, so nothing
    // in it can be taken for a protocol ("concat:", "http:").
    std::string reopenName() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd = -1;
};

// Opens the container with a small probe: the default probing reads far
// more than an audio file needs and costs milliseconds on every press.
}  // namespace

AVFormatContext* openAudioInput(const std::string& path, int* streamIndex, const AVCodec** codec)
{
    const RegularFile file(path);
    if (!file.isOpen())
        return nullptr;
    AVFormatContext* fmt = avformat_alloc_context();
    if (!fmt)
        return nullptr;
    fmt->probesize = 32768;
    fmt->max_analyze_duration = 100000;
    // 16-bit WAV data is otherwise sniffed packet after packet for codecs
    // hidden inside it (DTS CDs), which alone costs about a millisecond.
    fmt->max_probe_packets = 1;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kAudioFileFormats, 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&fmt, file.reopenName().c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;  // frees fmt
    // Finding the streams' parameters would decode an embedded cover picture
    // (or a video track's first frames) at every open: 200 ms for a 16 MB
    // picture. Pictures are never read, so they are left as data. Streams
    // whose kind is still unknown are probed as before: one may be the audio.
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            fmt->streams[i]->codecpar->codec_type = AVMEDIA_TYPE_DATA;
    }
    if (avformat_find_stream_info(fmt, nullptr) < 0) {
        avformat_close_input(&fmt);
        return nullptr;
    }
    const AVCodec* found = nullptr;
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &found, 0);
    const AVCodecParameters* par = index >= 0 ? fmt->streams[index]->codecpar : nullptr;
    if (!found || !par || !isMixable(par->sample_rate, par->ch_layout.nb_channels)) {
        avformat_close_input(&fmt);
        return nullptr;
    }
    // Cover art and other streams would otherwise be read and queued.
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        fmt->streams[i]->discard = static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    *streamIndex = index;
    if (codec)
        *codec = found;
    return fmt;
}

bool isMixable(int rate, int channels)
{
    return rate >= kMinInputRate && rate <= kMaxInputRate && channels >= 1 && channels <= kMaxInputChannels;
}

void initMediaLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(kMaxLibraryAllocation);
    });
}

}  // namespace tafelton

#include "audio/decode/audiodecoder.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/vorbis_parser.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace tafelton {

namespace {

// A run of undecodable packets this long means the file is broken from
// here on; the pass ends rather than spinning through garbage.
constexpr int kMaxErrorRun = 64;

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

// The tail of a FLAC file is decoded to find where its audio stops; a tail
// longer than this many packets means the seek went astray, and the packets
// are counted instead.
constexpr int kMaxTailPackets = 64;

// A float file or a damaged stream can hold infinities and NaNs; one of them
// would poison the whole mix (a NaN survives every sum and the clamp), so
// they go out as silence.
void silenceNonFinite(StereoFrame* frames, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(frames[i].left))
            frames[i].left = 0.0f;
        if (!std::isfinite(frames[i].right))
            frames[i].right = 0.0f;
    }
}

bool isMixable(int rate, int channels)
{
    return rate >= kMinInputRate && rate <= kMaxInputRate && channels >= 1 && channels <= kMaxInputChannels;
}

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
AVFormatContext* openInput(const std::string& path, int* streamIndex, const AVCodec** codec)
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

bool isPcm(AVCodecID id)
{
    return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

bool isNativeFlac(const AVFormatContext* fmt, const AVCodecParameters* par)
{
    return par->codec_id == AV_CODEC_ID_FLAC && std::string(fmt->iformat->name) == "flac";
}

// Where the audio of a FLAC file really stops, in samples: the end of the
// last frame that decodes, found by seeking to the sample count STREAMINFO
// claims and decoding what is left. -1 when that cannot be told.
std::int64_t flacEndOfData(AVFormatContext* fmt, int index, const std::atomic<bool>* cancel)
{
    AVStream* stream = fmt->streams[index];
    const AVCodecParameters* par = stream->codecpar;
    const AVRational samples{1, par->sample_rate};
    const std::int64_t claimed = av_rescale_q(stream->duration, stream->time_base, samples);
    if (claimed <= 0)
        return -1;
    const std::int64_t target = av_rescale_q(claimed - 1, samples, stream->time_base);
    if (avformat_seek_file(fmt, index, INT64_MIN, target, target, 0) < 0)
        return -1;

    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::int64_t end = -1;
    if (ctx && pkt && frame && avcodec_parameters_to_context(ctx, par) >= 0) {
        ctx->thread_count = 1;
        if (avcodec_open2(ctx, codec, nullptr) >= 0) {
            int packets = 0;
            while (av_read_frame(fmt, pkt) >= 0) {
                if (pkt->stream_index != index) {
                    av_packet_unref(pkt);
                    continue;
                }
                const bool tooMany = ++packets > kMaxTailPackets
                    || (cancel && cancel->load(std::memory_order_relaxed));
                const std::int64_t start = pkt->pts == AV_NOPTS_VALUE
                    ? -1
                    : av_rescale_q(pkt->pts, stream->time_base, samples);
                // Frame threading is off: a packet yields its frame at once
                // or not at all, so the frame's start is its packet's.
                if (!tooMany && start >= 0 && avcodec_send_packet(ctx, pkt) >= 0) {
                    while (avcodec_receive_frame(ctx, frame) >= 0) {
                        end = std::max(end, start + frame->nb_samples);
                        av_frame_unref(frame);
                    }
                }
                av_packet_unref(pkt);
                if (tooMany) {
                    end = -1;
                    break;
                }
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return end < 0 ? -1 : std::min(end, claimed);
}

}  // namespace

void AudioDecoder::initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(kMaxLibraryAllocation);
    });
}

std::int64_t AudioDecoder::mapFrames(std::int64_t srcFrames, int srcRate, int outRate)
{
    if (srcFrames <= 0 || srcRate <= 0)
        return 0;
    if (srcRate == outRate)
        return srcFrames;
    return av_rescale_rnd(srcFrames, outRate, srcRate, AV_ROUND_UP);
}

AudioDecoder::AudioDecoder()
{
    initLibrary();
}

AudioDecoder::~AudioDecoder()
{
    close();
}

void AudioDecoder::close()
{
    swr_free(&m_swr);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

bool AudioDecoder::open(const std::string& path, int outRate)
{
    close();
    m_outRate = outRate;
    const AVCodec* codec = nullptr;
    m_format = openInput(path, &m_streamIndex, &codec);
    if (!m_format)
        return false;
    AVStream* stream = m_format->streams[m_streamIndex];
    m_codec = avcodec_alloc_context3(codec);
    if (!m_codec || avcodec_parameters_to_context(m_codec, stream->codecpar) < 0) {
        close();
        return false;
    }
    m_codec->pkt_timebase = stream->time_base;
    // Frame threading would delay the first frame by several packets.
    m_codec->thread_count = 1;
    if (avcodec_open2(m_codec, codec, nullptr) < 0) {
        close();
        return false;
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_frame || !m_packet) {
        close();
        return false;
    }
    m_inRate = 0;
    m_inFormat = -1;
    m_inChannels = 0;
    m_inMask = 0;
    // A layout the resampler cannot mix is refused here, before any packet
    // is read, rather than by dropping every frame of the file one by one.
    // The first frame normally matches and takes this resampler over.
    if (m_codec->sample_fmt != AV_SAMPLE_FMT_NONE
        && !setupResampler(m_codec->ch_layout, m_codec->sample_fmt, m_codec->sample_rate)) {
        close();
        return false;
    }

    // Only PCM states its length exactly, as the size of its data, and only
    // when the file holds that much; everything else is counted (a FLAC's
    // sample count too, which a file cut short or made up gets wrong).
    m_exactLength = -1;
    m_estimatedLength = m_format->duration > 0 ? av_rescale(m_format->duration, outRate, AV_TIME_BASE) : -1;
    const AVCodecParameters* par = stream->codecpar;
    if (isPcm(par->codec_id) && stream->duration > 0
        && m_format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
        const std::int64_t src = av_rescale_q(stream->duration, stream->time_base, AVRational{1, par->sample_rate});
        const int bytesPerFrame = par->block_align > 0
            ? par->block_align
            : par->ch_layout.nb_channels * av_get_bits_per_sample(par->codec_id) / 8;
        const std::int64_t size = m_format->pb ? avio_size(m_format->pb) : -1;
        if (bytesPerFrame > 0 && size > 0 && src > 0 && src <= size / bytesPerFrame)
            m_exactLength = mapFrames(src, par->sample_rate, outRate);
    }

    m_inputDone = false;
    m_ended = false;
    m_errorRun = 0;
    m_outCount = 0;
    return true;
}

bool AudioDecoder::setupResampler(const AVChannelLayout& layout, int format, int rate)
{
    swr_free(&m_swr);
    const int channels = layout.nb_channels > 0 ? layout.nb_channels : m_codec->ch_layout.nb_channels;
    // A frame may state another rate or layout than the header did; the same
    // limits hold for it.
    if (!isMixable(rate, channels))
        return false;
    AVChannelLayout in{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || layout.nb_channels <= 0) {
        av_channel_layout_default(&in, channels);
    } else if (av_channel_layout_copy(&in, &layout) < 0) {
        return false;
    }
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    int rc = swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_FLT, m_outRate, &in,
                                 static_cast<AVSampleFormat>(format), rate, 0, nullptr);
    const bool mono = in.nb_channels == 1;
    av_channel_layout_uninit(&in);
    if (rc < 0 || !m_swr)
        return false;
    if (mono) {
        // A mono jingle should sound as loud as its stereo twin: full level
        // on both sides rather than the -3 dB pan law.
        const double matrix[2] = {1.0, 1.0};
        swr_set_matrix(m_swr, matrix, 1);
    }
    if (swr_init(m_swr) < 0) {
        swr_free(&m_swr);
        return false;
    }
    m_inRate = rate;
    m_inFormat = format;
    m_inChannels = layout.nb_channels;
    m_inMask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    return true;
}

void AudioDecoder::convert(const AVFrame* frame)
{
    const std::uint64_t mask = frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
    if (!m_swr || frame->sample_rate != m_inRate || frame->format != m_inFormat
        || frame->ch_layout.nb_channels != m_inChannels || mask != m_inMask) {
        if (m_swr)
            flushResampler();
        if (!setupResampler(frame->ch_layout, frame->format, frame->sample_rate))
            return;
    }
    const int room = swr_get_out_samples(m_swr, frame->nb_samples);
    if (room <= 0)
        return;
    if (m_out.size() < m_outCount + static_cast<std::size_t>(room))
        m_out.resize(m_outCount + room);
    auto* dst = reinterpret_cast<std::uint8_t*>(m_out.data() + m_outCount);
    const int got = swr_convert(m_swr, &dst, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    if (got > 0) {
        silenceNonFinite(m_out.data() + m_outCount, static_cast<std::size_t>(got));
        m_outCount += got;
    }
}

void AudioDecoder::flushResampler()
{
    if (!m_swr)
        return;
    for (;;) {
        const int room = std::max(swr_get_out_samples(m_swr, 0), 0) + 256;
        if (m_out.size() < m_outCount + room)
            m_out.resize(m_outCount + room);
        auto* dst = reinterpret_cast<std::uint8_t*>(m_out.data() + m_outCount);
        const int got = swr_convert(m_swr, &dst, room, nullptr, 0);
        if (got <= 0)
            break;
        silenceNonFinite(m_out.data() + m_outCount, static_cast<std::size_t>(got));
        m_outCount += got;
    }
}

std::size_t AudioDecoder::decode(const StereoFrame** frames)
{
    m_outCount = 0;
    *frames = m_out.data();
    if (!m_codec || m_ended)
        return 0;
    while (m_outCount == 0 && !m_ended) {
        const int rc = avcodec_receive_frame(m_codec, m_frame);
        if (rc == 0) {
            convert(m_frame);
            av_frame_unref(m_frame);
            continue;
        }
        if (rc == AVERROR_EOF) {
            flushResampler();
            m_ended = true;
            break;
        }
        if (rc != AVERROR(EAGAIN)) {
            // A damaged frame: skip it, give up on a long run of them.
            if (++m_errorRun > kMaxErrorRun && !m_inputDone) {
                m_inputDone = true;
                avcodec_send_packet(m_codec, nullptr);
            } else if (m_errorRun > 4 * kMaxErrorRun) {
                flushResampler();
                m_ended = true;
            }
            continue;
        }
        if (m_inputDone) {
            // The decoder wants input after it was told there is none.
            flushResampler();
            m_ended = true;
            break;
        }
        const int read = av_read_frame(m_format, m_packet);
        if (read < 0) {
            m_inputDone = true;
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        if (m_packet->stream_index != m_streamIndex) {
            av_packet_unref(m_packet);
            continue;
        }
        const int sent = avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            if (++m_errorRun > kMaxErrorRun) {
                m_inputDone = true;
                avcodec_send_packet(m_codec, nullptr);
            }
        } else {
            m_errorRun = 0;
        }
    }
    *frames = m_out.data();
    return m_outCount;
}

std::int64_t AudioDecoder::countFrames(const std::string& path, int outRate, const std::atomic<bool>* cancel)
{
    initLibrary();
    int index = -1;
    AVFormatContext* fmt = openInput(path, &index, nullptr);
    if (!fmt)
        return -1;
    if (isNativeFlac(fmt, fmt->streams[index]->codecpar) && fmt->streams[index]->duration > 0) {
        const std::int64_t end = flacEndOfData(fmt, index, cancel);
        const int rate = fmt->streams[index]->codecpar->sample_rate;
        avformat_close_input(&fmt);
        if (cancel && cancel->load(std::memory_order_relaxed))
            return -1;
        if (end >= 0)
            return mapFrames(end, rate, outRate);
        // No frame at the end decodes: the packets are counted from the start.
        fmt = openInput(path, &index, nullptr);
        if (!fmt)
            return -1;
    }
    AVStream* stream = fmt->streams[index];
    const AVCodecParameters* par = stream->codecpar;
    const int rate = par->sample_rate;
    const AVRational timeBase = stream->time_base;
    AVPacket* pkt = av_packet_alloc();
    if (rate <= 0 || !pkt) {
        av_packet_free(&pkt);
        avformat_close_input(&fmt);
        return -1;
    }
    // Ogg timestamps come from granule positions and already describe what
    // the decoder keeps: a packet counts with the part of it that lies at or
    // after the stream's start. Elsewhere each packet yields its natural size
    // less what the decoder is told to skip, modelled as libavcodec does it:
    // one skip register, set by side data, used up across packets.
    const bool ogg = std::string(fmt->iformat->name) == "ogg";
    const std::int64_t origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // These decoders always put out whole frames, even where the container
    // shortens the last packet's duration or rounds it to its time base.
    const bool wholeFrames = (par->codec_id == AV_CODEC_ID_AAC || par->codec_id == AV_CODEC_ID_AC3
                              || par->codec_id == AV_CODEC_ID_EAC3)
        && par->frame_size > 0;
    // Outside Ogg, Vorbis packets carry no durations; its parser knows them.
    AVVorbisParseContext* vorbis = nullptr;
    if (!ogg && par->codec_id == AV_CODEC_ID_VORBIS && par->extradata)
        vorbis = av_vorbis_parse_init(par->extradata, par->extradata_size);
    bool firstVorbis = true;
    // The Opus decoder drops its pre-skip by itself when no side data does.
    std::int64_t skipRegister = 0;
    if (par->codec_id == AV_CODEC_ID_OPUS && par->extradata_size >= 12)
        skipRegister = AV_RL16(par->extradata + 10);

    // Durations are summed in the stream's time base and converted once, so
    // that no rounding piles up over a long file; corrections are in samples.
    std::int64_t ticks = 0;
    std::int64_t samples = 0;
    unsigned count = 0;
    bool cancelled = false;
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index != index) {
            av_packet_unref(pkt);
            continue;
        }
        if ((++count & 255) == 0 && cancel && cancel->load(std::memory_order_relaxed)) {
            cancelled = true;
            av_packet_unref(pkt);
            break;
        }
        if (ogg && pkt->pts != AV_NOPTS_VALUE && pkt->duration > 0) {
            ticks += std::max<std::int64_t>(pkt->pts + pkt->duration - std::max(pkt->pts, origin), 0);
            av_packet_unref(pkt);
            continue;
        }
        std::int64_t natural = 0;
        if (vorbis) {
            // The first packet only primes the overlap and yields nothing.
            const int d = av_vorbis_parse_frame(vorbis, pkt->data, pkt->size);
            natural = firstVorbis ? 0 : std::max(d, 0);
            firstVorbis = false;
        } else if (wholeFrames) {
            natural = par->frame_size;
        } else if (pkt->duration > 0) {
            natural = av_rescale_q(pkt->duration, timeBase, AVRational{1, rate});
            if (av_rescale_q(natural, AVRational{1, rate}, timeBase) == pkt->duration) {
                ticks += pkt->duration;
                natural = -natural;  // counted in ticks already
            }
        } else {
            natural = std::max(av_get_audio_frame_duration2(const_cast<AVCodecParameters*>(par), pkt->size), 0);
        }
        const bool inTicks = natural < 0;
        natural = std::abs(natural);
        std::int64_t out = natural;
        std::size_t size = 0;
        const std::uint8_t* side = av_packet_get_side_data(pkt, AV_PKT_DATA_SKIP_SAMPLES, &size);
        std::int64_t discardEnd = 0;
        if (side && size >= 8) {
            skipRegister = AV_RL32(side);
            discardEnd = AV_RL32(side + 4);
        }
        const std::int64_t skipped = std::min(skipRegister, out);
        skipRegister -= skipped;
        out -= skipped;
        out -= std::min(discardEnd, out);
        if (pkt->flags & AV_PKT_FLAG_DISCARD)
            out = 0;
        // Whatever the packet does not yield is taken off again.
        samples += inTicks ? out - natural : out;
        av_packet_unref(pkt);
    }
    av_vorbis_parse_free(&vorbis);
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    if (cancelled)
        return -1;
    const std::int64_t total = av_rescale_q(ticks, timeBase, AVRational{1, rate}) + samples;
    return mapFrames(std::max<std::int64_t>(total, 0), rate, outRate);
}

}  // namespace tafelton

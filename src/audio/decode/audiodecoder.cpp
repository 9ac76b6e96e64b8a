#include "audio/decode/audiodecoder.h"

#include "audio/decode/framecount.h"
#include "audio/decode/mediainput.h"

#include <algorithm>
#include <cmath>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace tafelton {

namespace {

// A run of undecodable packets this long means the file is broken from
// here on; the pass ends rather than spinning through garbage.
constexpr int kMaxErrorRun = 64;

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

bool isPcm(AVCodecID id)
{
    return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

}  // namespace

AudioDecoder::AudioDecoder()
{
    initMediaLibrary();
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
    m_format = openAudioInput(path, &m_streamIndex, &codec);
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
    int rc = swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_FLT, m_outRate, &in, static_cast<AVSampleFormat>(format),
                                 rate, 0, nullptr);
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
    const int got =
        swr_convert(m_swr, &dst, room, const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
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

}  // namespace tafelton

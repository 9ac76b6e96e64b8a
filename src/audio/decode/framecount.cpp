#include "audio/decode/framecount.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "audio/decode/mediainput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/vorbis_parser.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
}

namespace tafelton {

namespace {

// The tail of a FLAC file is decoded to find where its audio stops; a tail
// longer than this many packets means the seek went astray, and the packets
// are counted instead.
constexpr int kMaxTailPackets = 64;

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
                const bool tooMany = ++packets > kMaxTailPackets || (cancel && cancel->load(std::memory_order_relaxed));
                const std::int64_t start =
                    pkt->pts == AV_NOPTS_VALUE ? -1 : av_rescale_q(pkt->pts, stream->time_base, samples);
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

std::int64_t mapFrames(std::int64_t srcFrames, int srcRate, int outRate)
{
    if (srcFrames <= 0 || srcRate <= 0)
        return 0;
    if (srcRate == outRate)
        return srcFrames;
    return av_rescale_rnd(srcFrames, outRate, srcRate, AV_ROUND_UP);
}

std::int64_t countFrames(const std::string& path, int outRate, const std::atomic<bool>* cancel)
{
    initMediaLibrary();
    int index = -1;
    AVFormatContext* fmt = openAudioInput(path, &index, nullptr);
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
        fmt = openAudioInput(path, &index, nullptr);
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
    const bool wholeFrames =
        (par->codec_id == AV_CODEC_ID_AAC || par->codec_id == AV_CODEC_ID_AC3 || par->codec_id == AV_CODEC_ID_EAC3)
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

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AVChannelLayout;
struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace tafelton {

struct StereoFrame {
    float left;
    float right;
};

// One pass through an audio file, decoded with FFmpeg and converted to
// interleaved stereo float at the mix rate. Not thread-safe: one thread at a
// time (the stream's decoder thread, or open() before that thread starts).
class AudioDecoder {
public:
    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // False for anything that is not a readable file with an audio stream
    // FFmpeg can decode and the mixer can take (8 to 384 kHz, 1 to 64
    // channels).
    bool open(const std::string& path, int outRate);

    // Decodes on until some frames are ready; returns them (valid until the
    // next call). An empty result means the pass has ended.
    std::size_t decode(const StereoFrame** frames);

    // The frames one pass yields at the mix rate, when the container states
    // it exactly and the file holds that much (PCM with a size from the
    // header); -1 when it has to be counted (countFrames()).
    std::int64_t exactLength() const { return m_exactLength; }
    // The container's own idea of the length at the mix rate (may be far
    // off, e.g. for VBR MP3 without a Xing header); -1 when it has none.
    std::int64_t estimatedLength() const { return m_estimatedLength; }

private:
    bool setupResampler(const AVChannelLayout& layout, int format, int rate);
    void convert(const AVFrame* frame);
    void flushResampler();
    void close();

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    SwrContext* m_swr = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_streamIndex = -1;
    int m_outRate = 44100;
    std::int64_t m_exactLength = -1;
    std::int64_t m_estimatedLength = -1;

    // What the resampler was set up for, to notice a change mid-stream.
    int m_inRate = 0;
    int m_inFormat = -1;
    int m_inChannels = 0;
    std::uint64_t m_inMask = 0;

    bool m_inputDone = false;
    bool m_ended = false;
    int m_errorRun = 0;
    std::vector<StereoFrame> m_out;
    std::size_t m_outCount = 0;
};

}  // namespace tafelton

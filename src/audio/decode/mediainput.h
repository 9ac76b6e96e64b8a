#pragma once

#include <string>

struct AVCodec;
struct AVFormatContext;

namespace tafelton {

// Once per process, before FFmpeg is used: quiets its log and caps the
// largest block it may allocate, so that a header's claim cannot make it
// zero gigabytes.
void initMediaLibrary();

// Whether the mixer takes audio of this rate and channel count.
bool isMixable(int rate, int channels);

// Opens a file as FFmpeg input the way every reader here must: only a
// regular file, opened without waiting and reached through its descriptor
// (no text of the path can be taken for a protocol), only demuxers of audio
// files (none that opens further files named inside it), with a small probe,
// and with its best audio stream found and every other stream discarded.
// Null when any of that fails or the stream is not mixable; else the
// caller closes it with avformat_close_input().
AVFormatContext* openAudioInput(const std::string& path, int* streamIndex, const AVCodec** codec);

}  // namespace tafelton

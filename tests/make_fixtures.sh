#!/usr/bin/env bash
# Makes the small audio files the engine and GUI tests play.
# Usage: make_fixtures.sh OUTDIR
# Re-running is cheap: a stamp records which version of this script made the
# folder, and a matching stamp means there is nothing to do.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
out=$1
mkdir -p "$out"

files=(tone_44k.wav tone_48k_mono.wav tone_22k.wav tone.aiff tone.flac tone.ogg tone.opus tone.m4a
       tone_cbr.mp3 tone_vbr_xing.mp3 tone_vbr_noxing.mp3 short_50ms.wav short_50ms.mp3
       ramp_250ms.wav bed_600ms_noxing.mp3 level_3s.wav not_audio.txt empty.wav
       sine_1k_m23.wav sine_1k_m33.wav sine_1k_m33_click.wav sine_1k_m23_long.flac silence_2s.wav)

stamp="$out/.fixtures-stamp"
want=$(sha1sum "${BASH_SOURCE[0]}" | cut -d' ' -f1)
if [[ -f "$stamp" && "$(cat "$stamp")" == "$want" ]]; then
  complete=1
  for f in "${files[@]}"; do [[ -e "$out/$f" ]] || complete=0; done
  [[ $complete == 1 ]] && exit 0
fi

for tool in ffmpeg lame; do
  command -v "$tool" >/dev/null || { echo "make_fixtures: $tool is missing" >&2; exit 1; }
done

tmp=$(mktemp -d "$out/.tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# Left and right differ so that a swapped or dropped channel shows.
tone="0.5*sin(2*PI*440*t)|0.5*sin(2*PI*660*t)"
ff -f lavfi -i "aevalsrc=${tone}:s=44100:d=2" -c:a pcm_s16le "$tmp/tone_44k.wav"
ff -f lavfi -i "aevalsrc=0.5*sin(2*PI*440*t):s=48000:d=2" -c:a pcm_s16le "$tmp/tone_48k_mono.wav"
ff -f lavfi -i "aevalsrc=${tone}:s=22050:d=2" -c:a pcm_s16le "$tmp/tone_22k.wav"
ff -i "$tmp/tone_44k.wav" -c:a pcm_s16be "$tmp/tone.aiff"
ff -i "$tmp/tone_44k.wav" -c:a flac "$tmp/tone.flac"
ff -i "$tmp/tone_44k.wav" -c:a libvorbis -q:a 4 "$tmp/tone.ogg"
ff -i "$tmp/tone_44k.wav" -c:a libopus -b:a 96k "$tmp/tone.opus"
ff -i "$tmp/tone_44k.wav" -c:a aac -b:a 128k "$tmp/tone.m4a"
ff -i "$tmp/tone_44k.wav" -c:a libmp3lame -b:a 128k "$tmp/tone_cbr.mp3"
lame --quiet -V 4 "$tmp/tone_44k.wav" "$tmp/tone_vbr_xing.mp3"
# -t leaves out the Xing/LAME header: the length then has to be counted.
lame --quiet -V 4 -t "$tmp/tone_44k.wav" "$tmp/tone_vbr_noxing.mp3"

# A very short clip, as a WAV and as an MP3.
ff -f lavfi -i "aevalsrc=${tone}:s=44100:d=0.05" -c:a pcm_s16le "$tmp/short_50ms.wav"
lame --quiet -b 128 "$tmp/short_50ms.wav" "$tmp/short_50ms.mp3"

# 11025 frames whose left channel rises steadily, so that every frame is
# distinct and a loop's wrap can be checked sample by sample.
ff -f lavfi -i "aevalsrc=-0.9+1.8*n/11025|0.5*sin(2*PI*441*t):s=44100:d=0.25" \
   -c:a pcm_s16le "$tmp/ramp_250ms.wav"
# A music bed that loops: a short VBR MP3 without a Xing header.
ff -f lavfi -i "aevalsrc=${tone}:s=44100:d=0.6" -c:a pcm_s16le "$tmp/bed_source.wav"
lame --quiet -V 4 -t "$tmp/bed_source.wav" "$tmp/bed_600ms_noxing.mp3"

# A steady level on each side (exact in 16 bits), so that a fade's gain can
# be read off every frame.
ff -f lavfi -i "aevalsrc=0.5|-0.25:s=44100:d=3" -c:a pcm_s16le "$tmp/level_3s.wav"

# Loudness (EBU Tech 3341, cases 1 and 2): a stereo 1 kHz sine at -23 and
# at -33 dBFS in both channels reads -23.0 and -33.0 LUFS. 24 bits, so that
# the level is exact to far below the tolerance.
ff -f lavfi -i "aevalsrc=0.0707946*sin(2*PI*1000*t)|0.0707946*sin(2*PI*1000*t):s=48000:d=20" \
   -c:a pcm_s24le "$tmp/sine_1k_m23.wav"
ff -f lavfi -i "aevalsrc=0.0223872*sin(2*PI*1000*t)|0.0223872*sin(2*PI*1000*t):s=48000:d=20" \
   -c:a pcm_s24le "$tmp/sine_1k_m33.wav"
# The quiet sine with one loud click: its true peak, not its loudness,
# sets how far even loudness may raise it.
click="0.0223872*sin(2*PI*1000*t)+0.85*between(n\\,96000\\,96003)"
ff -f lavfi -i "aevalsrc=${click}|${click}:s=48000:d=20" -c:a pcm_s24le "$tmp/sine_1k_m33_click.wav"
# Longer than a clip decoded whole: measured by decoding it once more.
ff -f lavfi -i "aevalsrc=0.0707946*sin(2*PI*1000*t)|0.0707946*sin(2*PI*1000*t):s=44100:d=70" \
   -c:a flac "$tmp/sine_1k_m23_long.flac"
# Digital silence: nothing above the gate, no loudness.
ff -f lavfi -i "aevalsrc=0|0:s=44100:d=2" -c:a pcm_s16le "$tmp/silence_2s.wav"

# Things that are not playable.
printf 'This is a text file, not audio.\n%.0s' {1..64} > "$tmp/not_audio.txt"
: > "$tmp/empty.wav"

for f in "${files[@]}"; do
  mv -f "$tmp/$f" "$out/$f"
done
echo "$want" > "$stamp"

#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the benchmarks need,
# or the packages named as arguments instead.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  portaudio19-dev libasound2-dev libjack-jackd2-dev libpulse-dev libpipewire-0.3-dev
  liblo-dev libfontconfig-dev
  libsystemd-dev
  libgtest-dev
  # loudness measurement, the as-run log, the web remote
  libebur128-dev libsqlite3-dev qt6-httpserver-dev qt6-websockets-dev libqrencode-dev
  # the web remote's browser test
  chromium

  ffmpeg lame sox libsox-fmt-all
  fonts-dejavu-core fonts-liberation2
  librsvg2-bin libqt6svg6 desktop-file-utils appstream shared-mime-info dpkg-dev file
  # fuzz targets (libFuzzer) and sanitizer builds
  clang libclang-rt-14-dev llvm-14
  # the format and lint checks (scripts/lint.sh)
  clang-format clang-tidy
)

[ $# -eq 0 ] || packages=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

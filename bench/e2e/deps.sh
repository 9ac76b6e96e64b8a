#!/usr/bin/env bash
# Installs the Debian 12 packages the end-to-end harness needs: a private X
# server, a private PulseAudio with its command-line tools (or a private
# PipeWire session: run.sh --pipewire), the ALSA plug-in that routes
# PortAudio's default device to it, RealtimeKit and polkit (run.sh --rtkit),
# the load generator, and Debian's own Python with the X and numeric modules
# the measuring program uses. The build's own packages come from
# scripts/deps.sh.
set -euo pipefail

packages=(
  xvfb xauth x11-utils
  pulseaudio pulseaudio-utils libasound2-plugins
  pipewire pipewire-pulse wireplumber dbus
  rtkit polkitd
  stress-ng sox
  python3 python3-xlib python3-numpy
)

exec "$(dirname "$0")/../../scripts/deps.sh" "${packages[@]}"

#!/usr/bin/env bash
# Runs bench_onair with a sound device present: a private PulseAudio with a
# null sink (the virtual sound card of bench/e2e), so the device row can be
# measured on a machine without a sound card. Arguments go to bench_onair.
#   bench/onair-device.sh [--seconds 60] ...
# Needs the packages of bench/e2e/deps.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${BENCH:-${BUILD_DIR:-$root/build}/bin/bench_onair}
[ -x "$bench" ] || { echo "no $bench: build first (scripts/build.sh)" >&2; exit 1; }
command -v pulseaudio >/dev/null || { echo "pulseaudio missing: run bench/e2e/deps.sh" >&2; exit 1; }

dir=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$dir"; }
trap cleanup EXIT INT TERM
mkdir -p "$dir/run" && chmod 700 "$dir/run"
export XDG_RUNTIME_DIR=$dir/run PULSE_SERVER=unix:$dir/run/pulse.sock
pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit --log-target=file:"$dir/pulse.log" \
  --load="module-native-protocol-unix socket=$dir/run/pulse.sock auth-anonymous=1" \
  --load="module-null-sink sink_name=vsink rate=44100 channels=2" \
  --load="module-null-sink sink_name=cuesink rate=44100 channels=2" &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "the private sound server did not start" >&2; exit 1; }
# An idle null sink works in 2-second blocks; a reader keeps it ticking.
parec --device=vsink.monitor --latency-msec=10 --raw >/dev/null &
pids+=($!)
# A second sink for pre-listen (--prelisten on --prelisten-device server:cuesink),
# kept ticking the same way. The default sink stays vsink.
pactl set-default-sink vsink
parec --device=cuesink.monitor --latency-msec=10 --raw >/dev/null &
pids+=($!)
sleep 2.5
echo "load before: $(uptime)"
"$bench" "$@"
echo "load after:  $(uptime)"

#!/usr/bin/env bash
# Builds the audio engine's tests with ThreadSanitizer into build-tsan/ (or
# $TSAN_BUILD_DIR) and runs them: the ring across two threads, the mixer,
# the engine with its decoder, notifier and watchdog threads, the cart wall
# on a device that goes away, damaged files, random presses, and the as-run
# log's writer thread with the plays handed to it. Any report
# fails the run. scripts/sanitize.sh runs this and the presses with more seeds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TSAN_BUILD_DIR:-$root/build-tsan}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAFELTON_SANITIZE=thread \
  -DTAFELTON_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target test_mixer test_audioengine test_loudness test_cartwall test_audioinput \
  test_enginestress test_asrunlog asrun_kill_child
cd "$build"
# Qt and FFmpeg are not built with the sanitizer; their own threads stay out of it.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp ${TSAN_OPTIONS:-}"
ctest --output-on-failure -R '^(make_audio_fixtures|test_mixer|test_audioengine|test_loudness|test_cartwall|test_audioinput|test_enginestress|test_asrunlog)$'

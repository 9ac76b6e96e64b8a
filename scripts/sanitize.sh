#!/usr/bin/env bash
# Sanitizer runs, each in a build folder of its own:
#   asan  AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer over
#         every test (clang); the same build holds the fuzz targets
#         (scripts/fuzz.sh).
#   tsan  ThreadSanitizer over the engine and wall tests (scripts/tsan.sh),
#         the random-press stress among them, run again with further seeds.
# The first report fails the run. Prints how long each part took.
# Usage: scripts/sanitize.sh [asan] [tsan]     (both unless told)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=asanbuild.sh
. "$root/scripts/asanbuild.sh"
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(tsan asan)

"$root/scripts/deps.sh"
export QT_QPA_PLATFORM=offscreen

asan() {
  local build
  build=$(asan_build_folder "$root")
  # The fuzz targets' configuration, with the tests: one build serves both.
  asan_configure "$root" "$build"
  cmake --build "$build" -j "$(nproc)"
  (cd "$build" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
     LSAN_OPTIONS=suppressions=$root/tests/lsan.supp ctest --output-on-failure -j "$(nproc)")
}

tsan() {
  "$root/scripts/tsan.sh"
  # More random orders of presses than the plain run tries.
  local build=${TSAN_BUILD_DIR:-$root/build-tsan}
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp"
  for seed in 1 2 3; do
    echo "tsan: stress with seed $seed"
    (cd "$build" && TAFELTON_STRESS_SEED=$seed ctest --output-on-failure -R '^(make_audio_fixtures|test_enginestress)$' >/dev/null) \
      || { echo "tsan: stress failed with TAFELTON_STRESS_SEED=$seed" >&2; return 1; }
  done
}

for part in "${parts[@]}"; do
  start=$SECONDS
  case $part in
    asan) asan ;;
    tsan) tsan ;;
    *) echo "unknown part: $part (asan, tsan)" >&2; exit 2 ;;
  esac
  echo "sanitize: $part passed in $((SECONDS - start)) s"
done

#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) and runs each for
# a bounded time, seeded from fuzz/corpus/. What a run finds is kept in the
# build folder's corpus and grows over runs; a crash, a leak, a slow input or
# an allocation above the limit fails the run and leaves its input in
# <build>/artifacts/.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=asanbuild.sh
. "$root/scripts/asanbuild.sh"
# The sanitizer script's ASan build: the same configuration builds both.
build=$(asan_build_folder "$root")
seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Every target fuzz/CMakeLists.txt builds: one per fuzz/fuzz_*.cpp.
  for source in "$root"/fuzz/fuzz_*.cpp; do
    name=${source##*/}
    targets+=("${name%.cpp}")
  done
fi

"$root/scripts/deps.sh"
asan_configure "$root" "$build"
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
# An allocation the system cannot grant fails as it does outside ASan (a null
# pointer for the code to handle) instead of ending the run.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# The readers must not be sent to the user's own configuration.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

failed=0
report=()
for target in "${targets[@]}"; do
  seeds=$root/fuzz/corpus/${target#fuzz_}
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target/
  mkdir -p "$corpus" "$artifacts"
  log=$build/$target.log
  status=ok
  # 10 s for one input, 2 GB in all: a reader that spins or fills memory
  # counts as a crash. The audio decoder holds FFmpeg to 128 MB in one
  # allocation, so there one above 256 MB counts too.
  malloc_limit=2048
  asan_options=$ASAN_OPTIONS
  case $target in
    fuzz_audiodecoder) malloc_limit=256 ;;
    fuzz_settings)
      # Qt's settings parser reserves room for the element count an
      # "@Variant(...)" value claims (up to 100 GB) and gives up when the
      # data ends. Outside ASan that room is never touched, or the system
      # refuses it and Qt gives up at once (the program starts normally with
      # such a file, also under a 1.2 GB address-space limit); under ASan
      # the reservation alone touches an eighth of its size in shadow
      # memory. So here the system refuses what no settings file needs:
      # malloc gives null above 256 MB, as outside ASan, while operator new
      # above it is still reported.
      malloc_limit=256
      asan_options=$asan_options:max_allocation_size_mb=256 ;;
  esac
  if ! ASAN_OPTIONS=$asan_options "$build/bin/$target" -max_total_time="$seconds" -timeout=10 \
       -malloc_limit_mb=$malloc_limit -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$seeds" >"$log" 2>&1; then
    status=FAILED
    failed=1
    echo "---- $target failed; its log ends:" >&2
    tail -n 40 "$log" >&2
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  files=$(find "$corpus" -type f | wc -l)
  report+=("$(printf '%-20s %8s s %12s runs %8s/s %7s inputs  %s' "$target" "$seconds" "${runs:-?}" "${rate:-?}" "$files" "$status")")
done

echo "fuzz: $(date -u +%FT%TZ), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%s\n' "${report[@]}"
bad=$(printf '%s\n' "${report[@]}" | grep -c 'FAILED$' || true)
echo "fuzz: $(( ${#targets[@]} - bad )) passed, $bad failed"
exit $failed

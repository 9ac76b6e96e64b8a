#!/usr/bin/env bash
# The tree's format (.clang-format) and the checks of .clang-tidy over the
# program's code. Fails on the first file out of format or on any finding.
#   scripts/lint.sh           both (clang-tidy reads build/compile_commands.json,
#                             which scripts/build.sh writes)
#   scripts/lint.sh format    the format only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh" clang-format clang-tidy
mapfile -t files < <(git ls-files '*.h' '*.cpp' | grep -E '^(src|tests|bench|fuzz)/')
clang-format --dry-run --Werror "${files[@]}"
echo "lint: ${#files[@]} files in format"
[ "${1:-}" != format ] || exit 0
build=${BUILD_DIR:-$root/build}
[ -f "$build/compile_commands.json" ] || { echo "lint: no $build/compile_commands.json (run scripts/build.sh)" >&2; exit 1; }
mapfile -t sources < <(git ls-files 'src/*.cpp')
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "${sources[@]/#/$root/}" > "$build/clang-tidy.log" 2>&1 || {
  grep -E "warning:|error:" "$build/clang-tidy.log" | sort -u >&2
  echo "lint: clang-tidy found the above (whole output: $build/clang-tidy.log)" >&2
  exit 1
}
echo "lint: clang-tidy clean over ${#sources[@]} files"

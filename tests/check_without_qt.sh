#!/usr/bin/env bash
# Fails when a test binary of the audio library links Qt, by either of two
# looks: the libraries CMake hands its linker, directly or through other
# libraries (LINKS_FILE, one "target: names..." line each), and the shared
# libraries the binary loads (ldd). The linker drops a library nothing
# calls, so only the first sees Qt linked in vain; only the second sees it
# come in through a shared library. Each look must first see Qt where it is
# (CONTROL_TARGET's line, CONTROL_BINARY), else it proves nothing.
# Usage: check_without_qt.sh LINKS_FILE CONTROL_TARGET CONTROL_BINARY BINARY...
set -uo pipefail

links=${1:?usage: check_without_qt.sh LINKS_FILE CONTROL_TARGET CONTROL_BINARY BINARY...}
control_target=${2:?}
control_binary=${3:?}
shift 3
qt='(^|[ /:])(Qt[0-9]*::|libQt)'
bad=0

linked_qt() {  # linked_qt TARGET: the Qt names in its line; fails when it has no line
  local line
  line=$(grep -m1 "^$1: " "$links") || { echo "$1: no line in $links" >&2; return 2; }
  { grep -oE "${qt}[A-Za-z0-9_.]*" <<<"${line#*: }" || true; } | tr -d ' ' | sort -u | tr '\n' ' '
}

loaded_qt() {  # loaded_qt BINARY: the Qt libraries it loads; fails when ldd does
  local libraries
  libraries=$(ldd "$1") || { echo "$1: ldd failed" >&2; return 2; }
  awk '{print $1}' <<<"$libraries" | { grep -E '^libQt' || true; } | tr '\n' ' '
}

found=$(linked_qt "$control_target") || exit 1
[ -n "$found" ] || { echo "the link walk sees no Qt in $control_target: it proves nothing"; bad=1; }
found=$(loaded_qt "$control_binary") || exit 1
[ -n "$found" ] || { echo "ldd sees no Qt in $control_binary: it proves nothing"; bad=1; }

[ $# -gt 0 ] || { echo "no binaries to check"; exit 1; }
for binary in "$@"; do
  name=$(basename "$binary")
  fine=1
  if found=$(linked_qt "$name"); then
    [ -z "$found" ] || { echo "$name links $found"; fine=0; }
  else
    fine=0
  fi
  if found=$(loaded_qt "$binary"); then
    [ -z "$found" ] || { echo "$name loads $found"; fine=0; }
  else
    fine=0
  fi
  if [ $fine -eq 1 ]; then echo "ok   $name"; else bad=1; fi
done
exit $bad

#!/usr/bin/env bash
# Installs the built program into a staging folder (DESTDIR) and checks the
# tree a package would carry: the program, its data where it looks for them,
# and the desktop files valid and agreeing with each other.
# Usage: check_install.sh BUILD_DIR APP_ID DATA_FROM_BIN ICON_SIZES...
# DATA_FROM_BIN: the way from the program's folder to its data, as the
# program has it built in.
set -uo pipefail

build=$1
app=$2
data_from_bin=$3
shift 3
sizes=("$@")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0

check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    failures=$((failures + 1))
  fi
}

# Width and height of a PNG from its header ("W H").
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d %d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

if ! DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$stage.log" 2>&1; then
  cat "$stage.log"
  rm -f "$stage.log"
  echo "FAIL cmake --install"
  exit 1
fi
rm -f "$stage.log"
root=$stage/usr
share=$root/share

check "program in bin/" test -x "$root/bin/tafelton"
check "language catalogue in share/tafelton/lang" test -f "$share/tafelton/lang/lang.ini"
check "the program's way to its data leads there" test -f "$root/bin/$data_from_bin/lang/lang.ini"
check "English language file" test -f "$share/tafelton/lang/en.lang"
check "English manual in share/tafelton/docs/manual" test -f "$share/tafelton/docs/manual/manual_en.html"
check "the manual's pictures beside it" bash -c "ls '$share/tafelton/docs/manual/'*.png >/dev/null"
check "no notes for developers among the data" test ! -e "$share/tafelton/docs/manual/README.md"
check "nothing else in bin/" test "$(ls "$root/bin")" = tafelton
check "no test or benchmark installed" bash -c "! find '$stage' -name 'test_*' -o -name 'bench_*' | grep -q ."

desktop=$share/applications/$app.desktop
metainfo=$share/metainfo/$app.metainfo.xml
check "desktop entry passes desktop-file-validate" desktop-file-validate "$desktop"
check "metainfo passes appstreamcli validate" appstreamcli validate --no-net --strict "$metainfo"
check "desktop entry starts the installed program with a file" grep -qx 'Exec=tafelton %f' "$desktop"
check "desktop entry names the cart type" grep -qx 'MimeType=application/x-tafelton-cart;' "$desktop"
check "desktop entry names the installed icon" grep -qx "Icon=$app" "$desktop"
check "metainfo launches the desktop entry" grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo"

check "scalable icon" test -f "$share/icons/hicolor/scalable/apps/$app.svg"
for size in "${sizes[@]}"; do
  png=$share/icons/hicolor/${size}x${size}/apps/$app.png
  check "icon ${size}x${size} is a PNG of that size" test "$(png_size "$png" 2>/dev/null)" = "$size $size"
done

# The file type as the desktop compiles it: *.cart is a cart, a kind of text.
mime=$share/mime
check "MIME package installed" test -f "$mime/packages/$app.xml"
if update-mime-database "$mime" 2>"$stage/mime.log"; then
  check "*.cart is application/x-tafelton-cart" grep -qx '[0-9]*:application/x-tafelton-cart:\*\.cart' "$mime/globs2"
  check "a cart is a kind of text/plain" grep -qx 'application/x-tafelton-cart text/plain' "$mime/subclasses"
else
  cat "$stage/mime.log"
  check "update-mime-database accepts the MIME package" false
fi

# The installed program runs from the staged tree (no display needed here).
check "installed program answers --version" bash -c "'$root/bin/tafelton' --version | grep -q ."

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "staged install: all checks passed"

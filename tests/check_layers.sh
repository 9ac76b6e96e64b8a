#!/usr/bin/env bash
# Fails when a file includes a header from a folder above its own. The
# folders from the ground up; a folder may include its own and those listed
# before it. Libraries: audio/ (no Qt), wall/, models/ (no Widgets), gui/, app/.
set -euo pipefail
src=${1:?usage: check_layers.sh SRC_DIR}
floors=(
  audio/common audio/decode audio/output audio/engine
  wall
  models/base models/files models/settings models/talkover models/i18n models/appearance models/documents
  models/favourites models/remote models/soundoutput models/loudness models/prelisten models/window models/asrun models/slots
  models/webremote
  gui/base gui/widgets gui/dialogs gui/menus gui/mainwindow
  app
)
declare -A floor
for i in "${!floors[@]}"; do floor[${floors[$i]}]=$i; done
bad=0
while IFS= read -r file; do
  rel=${file#"$src"/}
  here=$(dirname "$rel")
  [ -n "${floor[$here]+x}" ] || { echo "$rel: its folder $here has no floor in check_layers.sh"; bad=1; continue; }
  while IFS= read -r inc; do
    there=$(dirname "$inc")
    [ -n "${floor[$there]+x}" ] || continue   # a generated or outside header
    if [ "${floor[$there]}" -gt "${floor[$here]}" ]; then
      echo "$rel includes $inc: $there lies above $here"
      bad=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -name '*.h' -o -name '*.cpp' | sort)
# The audio library builds without Qt.
if grep -rln '#include <Q' "$src/audio"; then
  echo "the files above include Qt; audio/ links no Qt"
  bad=1
fi
exit $bad

#!/usr/bin/env bash
# Builds the Debian package: a release build installed under /usr, packed by
# CPack with the libraries it needs found by dpkg-shlibdeps.
# The .deb lands in build-package/ (or $PACKAGE_DIR); its path is printed last.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${PACKAGE_DIR:-$root/build-package}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTAFELTON_BUILD_TESTS=OFF -DTAFELTON_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" -j "$(nproc)"
(cd "$out" && cpack -G DEB >/dev/null)
ls -1t "$out"/*.deb | head -n 1

# Sourced by scripts/sanitize.sh and scripts/fuzz.sh. One build folder holds
# the tests under ASan and UBSan and the fuzz targets; both scripts configure
# it here, so the two runs in a row never find it configured otherwise and
# rebuild it.

# The folder, from ASAN_BUILD_DIR or under the given source root.
asan_build_folder() {
  echo "${ASAN_BUILD_DIR:-$1/build-asan}"
}

# Configures the folder: asan_configure <source root> <build folder>.
asan_configure() {
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAFELTON_BUILD_FUZZ=ON -DTAFELTON_BUILD_TESTS=ON -DTAFELTON_BUILD_BENCH=OFF >/dev/null
}

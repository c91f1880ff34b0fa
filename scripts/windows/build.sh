#!/usr/bin/env bash
# Builds the Windows program, vekta-dezez.exe, into BUILD_DIR (default
# build-windows): the Windows Qt first, once, from Debian's source (see
# build-qt.sh), then the program from the same sources as the Linux one.
#
#   build.sh [BUILD_DIR] [TARGET...]
#
# Prints nothing but the build's own lines; the Qt prefix is written to
# BUILD_DIR/qt-prefix for the test and package steps.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-windows}
shift || true

qt=$("$root/scripts/windows/build-qt.sh" | tail -1)
# Qt's toolchain file loads the cross toolchain it was built with; this
# checkout's own is named here, so the cached Qt does not depend on the
# folder it was built from.
"$qt/bin/qt-cmake" -S "$root" -B "$build" -G Ninja \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
echo "$qt" >"$build/qt-prefix"
nice -n 19 cmake --build "$build" ${1:+--target "$@"}

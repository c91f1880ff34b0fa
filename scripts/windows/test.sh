#!/usr/bin/env bash
# `make test-windows`: builds the Windows unit tests and packages, and the
# Linux program to compare the clock's face with, then runs
# tests/windows/wine_tests.sh under Wine on a private X desktop.
#
#   test.sh [WINDOWS_BUILD_DIR] [LINUX_BUILD_DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-windows}
linux_build=${2:-build}

"$root/scripts/install-deps.sh" >&2
"$root/scripts/windows/build.sh" "$build" core_tests ui_tests foreign_window_geometry windows_package

# The Linux program, alone, for the comparison of the faces.
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
nice -n 19 cmake --build "$linux_build" --target vekta-dezez

packages=$build/packages
exec "$root/tests/desktop/with-desktop.sh" -- "$root/tests/windows/wine_tests.sh" "$build" \
  "$(cat "$packages/stage.path")" "$(cat "$packages/installer.path")" "$linux_build/vekta-dezez"

#!/usr/bin/env bash
# Builds the Debian package the way Debian builds its packages (`make
# package`), and checks it.
#
#   build-package.sh BUILD_DIR
#
# The build folder is the package's own: the program alone (no tests, no
# benchmarks), CMake's build type None so that only Debian's flags apply,
# and those flags from dpkg-buildflags with every hardening feature
# (stack protector, _FORTIFY_SOURCE, format checks, relro and -z now, PIE).
# The package is checked with lintian at its most pedantic, and its desktop
# entry and AppStream metadata with their validators; their verdicts are
# printed, and any of them failing fails the build.
set -euo pipefail

if (($# != 1)); then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/.." && pwd)
build=$1
cd "$source_dir"

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake reads no CPPFLAGS: the preprocessor's flags go with the compiler's,
# as Debian's own CMake builds pass them.
cflags="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
    "-DCMAKE_C_FLAGS=$cflags" "-DCMAKE_CXX_FLAGS=$cxxflags" \
    "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" \
    -DBUILD_TESTING=OFF -DVEKTA_BENCHMARKS=OFF >/dev/null
cmake --build "$build"

version=$(sed -n 's/^CPACK_PACKAGE_VERSION:STRING=//p' "$build/CMakeCache.txt")
version=${version:-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")}
newest=$(sed -n '1s/^vekta-dezez (\([^)]*\)).*/\1/p' packaging/changelog)
if [[ $newest != "$version" ]]; then
    echo "package: packaging/changelog's newest entry is $newest, the program is $version;" \
        "add an entry for $version first" >&2
    exit 1
fi

rm -f "$build"/vekta-dezez_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || {
    cat "$build/cpack.log" >&2
    exit 1
}
deb=$(ls "$build"/vekta-dezez_*.deb)
echo "package: $deb"

status=0
echo "package: lintian -I --pedantic"
# lintian warns when it runs as root, which changes nothing in its checks.
lintian -I --pedantic --fail-on error,warning,info,pedantic "$deb" 2>&1 |
    grep -v '^running with root privileges is not recommended!$' || true
lintian -I --pedantic --fail-on error,warning,info,pedantic "$deb" >/dev/null 2>&1 || status=1

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
metainfo=$unpacked/usr/share/metainfo/io.github.vekta_dezez.VektaDezez.metainfo.xml
echo "package: desktop-file-validate"
desktop-file-validate "$unpacked/usr/share/applications/vekta-dezez.desktop" || status=1
echo "package: appstreamcli validate --pedantic"
appstreamcli validate --pedantic --no-net "$metainfo" || status=1
if command -v appstream-util >/dev/null; then
    # The screenshot's address is not fetched: the project has no public
    # home yet (see VEKTA_HOMEPAGE_URL).
    echo "package: appstream-util validate --nonet"
    appstream-util validate --nonet "$metainfo" || status=1
fi
if ((status)); then
    echo "package: the checks above found problems" >&2
fi
exit "$status"

#!/usr/bin/env bash
# The Debian package, without touching the system: builds it from BUILD_DIR,
# lets apt judge it (simulation only), unpacks it into a temporary folder, and
# runs the unpacked program through its bin/ link on a private display: a
# click on the round button must play the mode cue from the unpacked cue files.
#
#   package_test.sh BUILD_DIR
set -euo pipefail

if (($# != 1)); then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/vekta-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
step() { echo "package test: $*"; }
die() {
    echo "package test: FAIL: $*" >&2
    exit 1
}

# The package is made from what the build installs, so first bring the
# installed targets up to date (a no-op after `make test`'s build).
cmake --build "$build" --target vekta-dezez vekta_icons vekta_package_docs >/dev/null
step "building the package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; die "cpack failed"; }
debs=("$work"/out/vekta-dezez_*.deb)
[[ -f ${debs[0]} && ${#debs[@]} == 1 ]] || die "expected one vekta-dezez_*.deb, found: ${debs[*]}"
deb=${debs[0]}
step "built $(basename "$deb"), Depends: $(dpkg-deb -f "$deb" Depends)"

# apt's verdict on installing it; --simulate changes nothing on the system.
if ! apt-get install --simulate "$deb" >"$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    die "apt-get install --simulate refused the package"
fi
grep -q '^Inst vekta-dezez ' "$work/apt.log" || { cat "$work/apt.log" >&2; die "apt would not install it"; }
step "apt-get --simulate: $(grep -c '^Inst ' "$work/apt.log") package(s) to install," \
    "$(grep -c '^Remv ' "$work/apt.log" || true) to remove"
grep -q '^Remv ' "$work/apt.log" && die "installing it would remove packages: $(grep '^Remv ' "$work/apt.log")"

# The unpacked layout: program and cues side by side, a relative link in bin/.
root="$work/root"
dpkg-deb -x "$deb" "$root"
program="$root/usr/lib/vekta-dezez"
[[ -L $root/usr/bin/vekta-dezez ]] || die "usr/bin/vekta-dezez is not a link"
[[ $(readlink "$root/usr/bin/vekta-dezez") == ../lib/vekta-dezez/vekta-dezez ]] ||
    die "usr/bin/vekta-dezez points at $(readlink "$root/usr/bin/vekta-dezez")"
for f in vekta-dezez 1.wav 2.wav 13.wav; do
    [[ -f $program/$f ]] || die "usr/lib/vekta-dezez/$f is missing"
done
for f in usr/share/applications/vekta-dezez.desktop \
    usr/share/metainfo/io.github.vekta_dezez.VektaDezez.metainfo.xml \
    usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/vekta-dezez.png \
    usr/share/icons/hicolor/scalable/apps/vekta-dezez.svg usr/share/doc/vekta-dezez/copyright \
    usr/share/doc/vekta-dezez/changelog.gz usr/share/man/man1/vekta-dezez.1.gz \
    usr/share/lintian/overrides/vekta-dezez; do
    [[ -f $root/$f ]] || die "$f is missing"
done
# The changelog's newest entry is this version, and both compressed files
# are what gzip -9n makes of their sources (no name, no time stamp).
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/vekta-dezez/changelog.gz" | head -1 | grep -qF "vekta-dezez ($version)" ||
    die "the changelog's newest entry is not $version"
cmp -s "$root/usr/share/doc/vekta-dezez/changelog.gz" <(gzip -9n <"$source_dir/packaging/changelog") ||
    die "changelog.gz is not packaging/changelog through gzip -9n"
cmp -s "$root/usr/share/man/man1/vekta-dezez.1.gz" <(gzip -9n <"$source_dir/packaging/vekta-dezez.1") ||
    die "vekta-dezez.1.gz is not packaging/vekta-dezez.1 through gzip -9n"
[[ $(dpkg-deb -f "$deb" Recommends) == "pulseaudio | pipewire-pulse" ]] ||
    die "Recommends is '$(dpkg-deb -f "$deb" Recommends)', not a sound server"
# The manual page renders without a warning from man.
warnings=$(man --warnings -l "$root/usr/share/man/man1/vekta-dezez.1.gz" 2>&1 >/dev/null) || true
[[ -z $warnings ]] || die "man warns about the manual page: $warnings"
# The installed metadata together: its launchable names the installed entry.
appstreamcli validate-tree --no-net "$root" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; die "appstreamcli validate-tree failed"; }

# On the private desktop (see hear_mode_cue.sh): start the unpacked program
# through the link, click its button, record the sink.
step "running the unpacked program on a private display"
status=0
"$source_dir/tests/desktop/with-desktop.sh" -- \
    "$here/hear_mode_cue.sh" "$root/usr/bin/vekta-dezez" "$work" || status=$?

# Nothing started from the unpacked tree may outlive the test.
for exe in /proc/[0-9]*/exe; do
    target=$(readlink "$exe" 2>/dev/null) || continue
    if [[ $target == "$root"/* ]]; then
        pid=${exe#/proc/}
        pid=${pid%/exe}
        echo "package test: process $pid ($target) outlived the desktop; killing it" >&2
        kill -KILL "$pid" 2>/dev/null || true
        status=1
    fi
done
((status == 0)) || die "the unpacked program failed on the desktop (status $status)"
step "passed"

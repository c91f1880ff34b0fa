#!/usr/bin/env bash
# `make install` and `make uninstall` from a build folder, into a temporary
# DESTDIR: everything the package needs lands there, and uninstalling leaves
# no file behind and no folder of the program's own.
#
#   install_test.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vekta-install.XXXXXX")
# cmake --install rewrites the build folder's manifest: the one of the
# user's last `make install` is put back afterwards.
manifest=$build/install_manifest.txt
if [[ -f $manifest ]]; then
    cp -p "$manifest" "$work/users-manifest"
fi
restore() {
    if [[ -f $work/users-manifest ]]; then
        cp -p "$work/users-manifest" "$manifest"
    else
        rm -f "$manifest"
    fi
    rm -rf "$work"
}
trap restore EXIT
fail() {
    echo "install test: FAIL: $*" >&2
    exit 1
}

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
installed=$(cd "$work/root" && find . ! -type d | sort)
for f in ./usr/bin/vekta-dezez ./usr/lib/vekta-dezez/vekta-dezez ./usr/lib/vekta-dezez/1.wav \
    ./usr/share/man/man1/vekta-dezez.1.gz ./usr/share/doc/vekta-dezez/changelog.gz \
    ./usr/share/applications/vekta-dezez.desktop; do
    grep -qxF "$f" <<<"$installed" || fail "$f was not installed"
done
cp "$manifest" "$work/manifest"

DESTDIR="$work/root" "$here/../uninstall.sh" "$work/manifest" >"$work/uninstall.log" ||
    { cat "$work/uninstall.log" >&2; fail "uninstall.sh failed"; }
left=$(cd "$work/root" && find . ! -type d)
[[ -z $left ]] || fail "left behind after uninstalling: $left"
for folder in usr/lib/vekta-dezez usr/share/doc/vekta-dezez; do
    [[ ! -d $work/root/$folder ]] || fail "the folder $folder is left behind"
done
echo "install test: $(wc -l <<<"$installed") files installed and all removed again"

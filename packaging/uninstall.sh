#!/usr/bin/env bash
# Removes what `make install` put in place (`make uninstall`).
#
#   [DESTDIR=...] uninstall.sh INSTALL_MANIFEST
#
# The manifest is the list CMake writes of every file it installed, with the
# PREFIX of then; DESTDIR, as `make install` was given it, goes in front. The program's own folder is removed
# once it is empty; shared folders (bin, share/applications, the icon theme)
# stay. The user's settings are not touched.
set -euo pipefail

if (($# != 1)); then
    echo "usage: $0 INSTALL_MANIFEST" >&2
    exit 2
fi
manifest=$1
if [[ ! -f $manifest ]]; then
    echo "uninstall: $manifest not found: nothing was installed from this build folder" >&2
    exit 1
fi

folders=()
while IFS= read -r file || [[ -n $file ]]; do
    [[ -n $file ]] || continue
    file=${DESTDIR:-}$file
    if [[ -e $file || -L $file ]]; then
        rm -f -- "$file"
        echo "removed $file"
    fi
    case $file in
    */lib/vekta-dezez/* | */share/doc/vekta-dezez/*) folders+=("$(dirname -- "$file")") ;;
    esac
done <"$manifest"
for folder in $(printf '%s\n' "${folders[@]}" | sort -u); do
    rmdir --ignore-fail-on-non-empty -- "$folder" 2>/dev/null || true
done

#!/usr/bin/env bash
# Checks that every tracked C and C++ file under src/, tests/, bench/, tools/
# and fuzz/ is formatted the way the repository's .clang-format asks.
#
#   check-format.sh [REPO_ROOT]
#
# REPO_ROOT defaults to the repository holding this script. Lists each file
# clang-format would change and exits 1 if there is any; 0 when all are clean.
# CLANG_FORMAT picks the binary; by default clang-format-14 (Debian 12's),
# else plain clang-format: other versions format some constructs differently.
set -euo pipefail

root=${1:-"$(dirname "$0")/../.."}
cd "$root"
root=$(git rev-parse --show-toplevel) || {
    echo "check-format: $PWD is not in a git checkout" >&2
    exit 2
}
cd "$root"

if [ -n "${CLANG_FORMAT:-}" ]; then
    clang_format=$CLANG_FORMAT
elif command -v clang-format-14 >/dev/null; then
    clang_format=clang-format-14
elif command -v clang-format >/dev/null; then
    clang_format=clang-format
else
    echo "check-format: clang-format not found (Debian package clang-format)" >&2
    exit 2
fi
if [ ! -f .clang-format ]; then
    echo "check-format: $root/.clang-format is missing" >&2
    exit 2
fi

files=()
while IFS= read -r -d '' file; do
    case "$file" in
        # Code we did not write keeps its own style.
        */third_party/* | third_party/*) continue ;;
        # wayland-scanner output, in case it ever gets written into the tree.
        *-client-protocol.h | *-protocol.c) continue ;;
    esac
    # Tracked but deleted in the work tree: nothing to check.
    [ -f "$file" ] || continue
    files+=("$file")
done < <(git ls-files -z -- \
    'src/*.cpp' 'src/*.h' 'src/*.c' 'tests/*.cpp' 'tests/*.h' 'tests/*.c' \
    'bench/*.cpp' 'bench/*.h' 'bench/*.c' 'tools/*.cpp' 'tools/*.h' 'tools/*.c' \
    'fuzz/*.cpp' 'fuzz/*.h' 'fuzz/*.c')

differing=()
broken=0
for file in "${files[@]}"; do
    if ! out=$("$clang_format" --style=file --dry-run --Werror "$file" 2>&1); then
        if [[ $out == *clang-format-violations* ]]; then
            differing+=("$file")
        else
            # Not a formatting difference: an unreadable file or a bad
            # .clang-format. Show clang-format's own words.
            echo "$file: clang-format failed: ${out%%$'\n'*}" >&2
            broken=1
        fi
    fi
done
[ $broken -eq 0 ] || exit 2

if [ ${#differing[@]} -eq 0 ]; then
    echo "check-format: ${#files[@]} files formatted as .clang-format asks"
    exit 0
fi
for file in "${differing[@]}"; do
    echo "$file: formatted otherwise than .clang-format asks"
done
echo "check-format: ${#differing[@]} of ${#files[@]} files differ;" \
    "$clang_format -i FILE rewrites one in place" >&2
exit 1

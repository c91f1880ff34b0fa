#!/usr/bin/env bash
# Makes the Windows packages from a Windows build: a portable zip and an NSIS
# installer, both holding the same folder.
#
#   make-package.sh BUILD_DIR QT_PREFIX VERSION ICON OUT_DIR
#
# BUILD_DIR holds vekta-dezez.exe and its sound cues; QT_PREFIX is the
# Windows Qt it was linked with. Writes OUT_DIR/VEKTA-Dezez-VERSION-windows-x64.zip
# and OUT_DIR/VEKTA-Dezez-VERSION-setup.exe.
set -euo pipefail

if [ $# -ne 5 ]; then
  echo "usage: $0 BUILD_DIR QT_PREFIX VERSION ICON OUT_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
qt=$(cd "$2" && pwd)
version=$3
icon=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
mkdir -p "$5"
out=$(cd "$5" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

triplet=x86_64-w64-mingw32
gcc_runtime=/usr/lib/gcc/$triplet/12-posix
name=VEKTA-Dezez-$version
stage=$out/$name
rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles"

# The program, its cues, Qt and the compiler's runtime. Qt finds its plugins
# in the folders beside the executable.
cp "$build/vekta-dezez.exe" "$build/1.wav" "$build/2.wav" "$build/13.wav" "$stage/"
for module in Core Gui Widgets Network; do
  cp "$qt/bin/Qt6$module.dll" "$stage/"
done
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$gcc_runtime/libstdc++-6.dll" "$gcc_runtime/libgcc_s_seh-1.dll" \
   "/usr/$triplet/lib/libwinpthread-1.dll" "$stage/"
# Symbols are of no use to the user and make up most of the DLLs' size.
find "$stage" -name '*.exe' -o -name '*.dll' | while read -r f; do
  "$triplet-strip" --strip-unneeded "$f"
done

# Every DLL any of them needs is either shipped or part of Windows.
shipped=$(cd "$stage" && find . -name '*.dll' -printf '%f\n' | tr 'A-Z' 'a-z')
missing=$(find "$stage" -name '*.exe' -o -name '*.dll' | while read -r f; do
    "$triplet-objdump" -p "$f" | sed -n 's/^[[:space:]]*DLL Name: //p'
  done | tr 'A-Z' 'a-z' | sort -u | while read -r dll; do
    grep -qxF "$dll" <<<"$shipped" && continue
    [ -f "/usr/$triplet/lib/lib${dll%.dll}.a" ] && continue # a Windows DLL
    case "$dll" in api-ms-win-*) continue ;; esac
    echo "$dll"
  done)
if [ -n "$missing" ]; then
  echo "make-package: DLLs needed but neither shipped nor part of Windows: $missing" >&2
  exit 1
fi

# The portable zip: the folder as it is, to unpack anywhere.
zip_file=$out/$name-windows-x64.zip
rm -f "$zip_file"
(cd "$out" && zip -q -r -9 "$zip_file" "$name")

# The installer's file lists: what to put where, and the same undone, so
# the uninstaller removes exactly what was installed.
files=$out/installer-files.nsh
unfiles=$out/uninstaller-files.nsh
: >"$files"
: >"$unfiles"
(cd "$stage" && find . -type d | sort) | while read -r dir; do
  rel=${dir#./}
  win=${rel//\//\\}
  if [ "$dir" = . ]; then
    echo 'SetOutPath "$INSTDIR"' >>"$files"
  else
    echo "SetOutPath \"\$INSTDIR\\$win\"" >>"$files"
  fi
  (cd "$stage/$dir" && find . -maxdepth 1 -type f -printf '%f\n' | sort) | while read -r f; do
    echo "File \"$stage/$rel${rel:+/}$f\"" >>"$files"
    echo "Delete \"\$INSTDIR\\$win${win:+\\}$f\"" >>"$unfiles"
  done
done
(cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r dir; do
  rel=${dir#./}
  echo "RMDir \"\$INSTDIR\\${rel//\//\\}\"" >>"$unfiles"
done
echo 'SetOutPath "$INSTDIR"' >>"$files"

setup=$out/$name-setup.exe
makensis -V2 -NOCD \
  "-DVERSION=$version" "-DSTAGE=$stage" "-DFILES=$files" "-DUNFILES=$unfiles" \
  "-DICON=$icon" "-DOUTFILE=$setup" "$here/installer.nsi" >&2

# Where the pieces are, for the tests of the packages.
echo "$stage" >"$out/stage.path"
echo "$setup" >"$out/installer.path"

for f in "$build/vekta-dezez.exe" "$stage/vekta-dezez.exe" "$zip_file" "$setup"; do
  printf '%-60s %8d KiB\n' "${f#"$out"/}" $(( $(stat -c %s "$f") / 1024 ))
done

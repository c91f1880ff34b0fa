#!/usr/bin/env bash
# Cross-builds Qt 6.4.2 (Core, Gui, Widgets, Network) for 64-bit Windows from
# Debian's own qt6-base source package, once, into a cache folder outside the
# checkout. The installed Qt sits in a folder named after a hash of the Qt
# options and source fixes below, so it is rebuilt only when those change.
#
# Prints the Qt prefix on its last line of stdout. Everything else goes to
# stderr; the long build itself logs to build.log beside the prefix.
#
# With --check it only tells: the prefix and status 0 when that Qt is built
# already, status 1 otherwise (and builds nothing).
#
# Environment: VEKTA_CACHE (default ${XDG_CACHE_HOME:-$HOME/.cache}/vekta-dezez),
# VEKTA_QT_JOBS (default: the number of CPUs).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
cache=${VEKTA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vekta-dezez}
qt_version=6.4.2

log() { echo "build-qt: $*" >&2; }
check_only=false
[ "${1:-}" = --check ] && check_only=true

host_qt_version() { dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true; }

# --- Packages ---------------------------------------------------------------
# The cross compilers, the host Qt whose moc/rcc/uic the Windows Qt uses (the
# versions must match exactly), the tools to unpack a Debian source package,
# and what the rest of the Windows build needs (NSIS, Wine).
$check_only || "$root/scripts/install-deps.sh" \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  cmake ninja-build dpkg-dev xz-utils qt6-base-dev qt6-base-dev-tools \
  nsis wine wine64 zip debian-archive-keyring >&2

host_qt=$(host_qt_version)
case "$host_qt" in
  "$qt_version"+*) ;;
  *) log "the host Qt is $host_qt, the Windows Qt is built from $qt_version: they must match"; exit 1 ;;
esac

# --- Qt options -------------------------------------------------------------
# Only the modules the clock uses, and Qt Test for its widget tests. Each
# feature switched off here is one the Windows program does not need; two of
# them are needed for the build to work at all with Debian's +dfsg source,
# see the notes beside them.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DBUILD_WITH_PCH=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_opengl=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_ssl=OFF
  # With ssl off the Schannel TLS backend is still built, and fails.
  -DFEATURE_schannel=OFF
  # Debian's source drops src/3rdparty/wintab (wintab.h), which the Windows
  # platform plugin includes for tablet events.
  -DFEATURE_tabletevent=OFF
)
# Changing this text (or the fixes it names) makes a new Qt.
fixes_id="dynamicgl-needs-opengl-v1"
key=$(printf '%s\n' "$qt_version" "$host_qt" "${qt_options[@]}" "$fixes_id" \
      "$(cat "$toolchain")" | sha256sum | cut -c1-12)
prefix="$cache/qt-$qt_version-mingw64-$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
$check_only && exit 1

# --- Source -----------------------------------------------------------------
# A private apt configuration with one deb-src line for the same mirror the
# machine uses: the machine's own apt sources and lists stay as they are.
src_dir="$cache/src"
apt_dir="$cache/apt"
mkdir -p "$src_dir" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
if ! ls "$src_dir"/qt6-base_"$qt_version"+*.dsc >/dev/null 2>&1; then
  mirror=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
  if [ -z "$mirror" ]; then
    mirror=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' \
             /etc/apt/sources.list 2>/dev/null || true)
  fi
  mirror=${mirror:-http://deb.debian.org/debian}
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main" \
    > "$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -q)
  log "fetching the qt6-base source from $mirror"
  apt-get "${apt_opts[@]}" update >&2
  (cd "$src_dir" && apt-get "${apt_opts[@]}" source --download-only "qt6-base=$host_qt" >&2)
fi
dsc=$(ls "$src_dir"/qt6-base_"$qt_version"+*.dsc | head -1)
tree="$src_dir/qtbase-$key"
if [ ! -f "$tree/.fixed" ]; then
  rm -rf "$tree"
  # Unpacked with Debian's own patches applied: the Windows Qt gets the same
  # fixes as the Linux one.
  dpkg-source --no-check -x "$dsc" "$tree" >&2

  # Fix: with opengl off, qwindowswindow.cpp still compiles its dynamicgl
  # parts, which call into the OpenGL support (isSoftwareGl() asks whether
  # software OpenGL was loaded, which a build without OpenGL never does).
  # Each of them is made to need opengl as well; the other branches are the
  # ones a Qt without dynamicgl takes anyway.
  f="$tree/src/plugins/platforms/windows/qwindowswindow.cpp"
  n=$(grep -c '^#if QT_CONFIG(dynamicgl)$' "$f" || true)
  [ "$n" -ge 1 ] || { log "no dynamicgl block in $f: check the fix"; exit 1; }
  sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' "$f"
  touch "$tree/.fixed"
fi

# --- Build ------------------------------------------------------------------
build="$cache/build-qt-$key"
mkdir -p "$build"
log "building Qt $qt_version for Windows into $prefix (log: $build/build.log)"
jobs=${VEKTA_QT_JOBS:-$(nproc)}
{
  cmake -G Ninja -S "$tree" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${qt_options[@]}"
  # The lowest priority: the machine's other work goes first.
  nice -n 19 cmake --build "$build" --parallel "$jobs"
  cmake --install "$build"
} >"$build/build.log" 2>&1 || { log "the Qt build failed, see $build/build.log"; tail -30 "$build/build.log" >&2; exit 1; }
touch "$prefix/.complete"
log "Qt installed in $prefix"
echo "$prefix"

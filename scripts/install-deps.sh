#!/usr/bin/env bash
# Installs the Debian packages a task of this project needs, and only those
# that are missing. Safe to run again and again.
#
#   install-deps.sh [--list] run|test|package
#   install-deps.sh PACKAGE...
#
# run      building the program and running it; on a machine with no display
#          (neither DISPLAY nor WAYLAND_DISPLAY set) also the private desktop
#          that scripts/run-clock.sh brings up.
# test     everything `make test` uses: the build, the test libraries, the
#          private desktop and the other desktops the tests run the clock on.
# package  building the Debian package and checking it.
# With --list it prints the packages of the set, one a line, and installs
# nothing. Given package names instead, it installs those.
set -euo pipefail

# The compiler, CMake and the libraries the program is built against; the
# font is what the dialogs are drawn in where no other is installed.
build_pkgs=(cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins
  libgl-dev libx11-dev libxcb1-dev libxfixes-dev libxss-dev libxext-dev libxi-dev
  libpulse-dev libsndfile1-dev libwayland-dev wayland-protocols plasma-wayland-protocols fonts-dejavu-core)
# What scripts/run-clock.sh runs for a private desktop: the X server, the
# window manager, the tray, the sound server, and the tools that find the
# clock's window and take the screenshot.
private_desktop_pkgs=(xvfb openbox trayer xdotool x11-utils imagemagick
  pulseaudio pulseaudio-utils)
# Test and benchmark libraries, the format check, and the tools and desktops
# the tests drive.
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev clang-format
  x11-xserver-utils sox faketime dbus procps
  desktop-file-utils appstream dpkg-dev x11-apps locales python3-gi libglib2.0-bin
  sway xwayland waybar grim wtype mutter iproute2
  gnome-shell gnome-shell-extension-appindicator kwin-wayland
  at-spi2-core python3-pyatspi bindfs fuse3)
# Debian's build flags and shlibdeps, and the checkers the package goes through.
package_pkgs=(dpkg-dev lintian desktop-file-utils appstream appstream-util)

list_only=0
if [[ ${1:-} == --list ]]; then
  list_only=1
  shift
fi
case ${1:-test} in
run)
  wanted=("${build_pkgs[@]}")
  if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    wanted+=("${private_desktop_pkgs[@]}")
  fi
  ;;
test) wanted=("${build_pkgs[@]}" "${private_desktop_pkgs[@]}" "${test_pkgs[@]}" "${package_pkgs[@]}") ;;
package) wanted=("${build_pkgs[@]}" "${package_pkgs[@]}") ;;
*) wanted=("$@") ;;
esac

if ((list_only)); then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

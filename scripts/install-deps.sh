#!/usr/bin/env bash
# Installs the Debian packages this project needs to build, run and test,
# and only those that are missing. Safe to run again and again. Given
# package names as arguments, it installs those instead.
set -euo pipefail

build_pkgs=(cmake ninja-build g++ make pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev qt6-qpa-plugins
  libgl-dev libx11-dev libxcb1-dev libxfixes-dev libxss-dev libxext-dev libxi-dev libxtst-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
  libwayland-dev wayland-protocols plasma-wayland-protocols)
desktop_pkgs=(xvfb openbox trayer xdotool x11-utils x11-xserver-utils imagemagick
  pulseaudio pulseaudio-utils sox faketime dbus procps
  desktop-file-utils appstream dpkg-dev x11-apps locales python3-gi libglib2.0-bin
  sway xwayland waybar grim wtype mutter iproute2
  gnome-shell gnome-shell-extension-appindicator kwin-wayland)

if [ $# -gt 0 ]; then
  wanted=("$@")
else
  wanted=("${build_pkgs[@]}" "${desktop_pkgs[@]}")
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

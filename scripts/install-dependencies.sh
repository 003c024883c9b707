#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Velmora need.
set -euo pipefail

packages=(
  cmake g++ make pkg-config ninja-build
  qt6-base-dev libgl-dev libqt6svg6 adwaita-icon-theme
  libimobiledevice-dev libusbmuxd-dev libplist-dev
  libusb-1.0-0-dev libssl-dev libavahi-client-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  procps python3 valgrind
  fonts-dejavu-core
  xvfb xdotool libxcb1-dev openbox
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that building, running and testing need,
# but only when some are missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake g++ clang pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev libxkbcommon-dev
  libasound2-dev libx11-dev
  g++-mingw-w64-x86-64-posix wine wine64
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 xvfb openbox trayer xdotool x11-utils imagemagick desktop-file-utils fonts-dejavu-core
  locales
  libglib2.0-dev libglib2.0-bin
)

missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"

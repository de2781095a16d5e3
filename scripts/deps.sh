#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that are missing, in three lists:
#   scripts/deps.sh run      what building, running and packaging the program need
#   scripts/deps.sh windows  what building the Windows program and its packages needs
#   scripts/deps.sh test     the first two and everything the tests need (the default)
set -euo pipefail

RUN_PACKAGES=(
  build-essential cmake g++ pkg-config file
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev libxkbcommon-dev
  qt6-wayland libasound2-dev libx11-dev
)

# The cross compiler, the SVG renderer for the pictures, msitools for the
# MSI (wixl builds it, msibuild and msiinfo edit and read it) and the signer.
WINDOWS_PACKAGES=(
  cmake g++-mingw-w64-x86-64-posix librsvg2-bin python3
  msitools wixl osslsigncode
)

TEST_PACKAGES=(
  clang
  wine wine64
  openssl
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 xvfb openbox trayer xdotool x11-utils imagemagick desktop-file-utils fonts-dejavu-core
  xclip
  locales
  appstream lintian
  dbus-daemon haskell-status-notifier-item-utils weston
  libglib2.0-dev libglib2.0-bin
)

case "${1:-test}" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  windows) PACKAGES=("${WINDOWS_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [run|test|windows]" >&2; exit 2 ;;
esac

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

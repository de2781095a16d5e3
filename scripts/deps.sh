#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that are missing, in two lists:
#   scripts/deps.sh run    what building, running and packaging the program need
#   scripts/deps.sh test   that and everything the tests need (the default)
set -euo pipefail

RUN_PACKAGES=(
  build-essential cmake g++ pkg-config file
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev libxkbcommon-dev
  libasound2-dev libx11-dev
)

TEST_PACKAGES=(
  clang
  g++-mingw-w64-x86-64-posix wine wine64
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 xvfb openbox trayer xdotool x11-utils imagemagick desktop-file-utils fonts-dejavu-core
  librsvg2-bin
  locales
  appstream lintian
  dbus-daemon haskell-status-notifier-item-utils
  libglib2.0-dev libglib2.0-bin
)

case "${1:-test}" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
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

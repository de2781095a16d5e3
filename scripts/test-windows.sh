#!/usr/bin/env bash
# Cross-builds the Windows program and its tests with mingw-w64 into build-win/ and runs
# them under Wine in a throwaway Wine prefix; the e2e-win tests bring their own
# X desktop, tray and prefix. Extra arguments go to ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-win"

for tool in x86_64-w64-mingw32-g++-posix wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "$tool is missing; scripts/deps.sh installs it" >&2; exit 1; }
done

cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_WERROR=ON -DVANTOREL_GUI=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

# A fresh prefix each run: nothing left over from earlier runs or from the
# user's own ~/.wine, and nothing left behind.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-wine.XXXXXX")
export WINEPREFIX
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
export WINEDEBUG=-all
# No Mono or Gecko to offer: their install dialogs would wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The tests need no display; without one Wine opens no window anywhere.
unset DISPLAY WAYLAND_DISPLAY
# Wine takes the ANSI code page from the locale; the tests expect the Western
# one (1252), which the C locale gives.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

start=$(date +%s)
# One server for the whole run, started before anything else uses the
# prefix: tests started in parallel would otherwise race to start their own
# when the first one's idle timeout ends, and a loser dies before printing
# anything.
wineserver -p
wineboot --init >/dev/null 2>&1
echo "Wine prefix ready in $(($(date +%s) - start)) s"

cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"

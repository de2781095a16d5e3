#!/usr/bin/env bash
# Installs what is missing, builds the program alone with Debian's hardening
# flags into build-package/ and makes the Debian package of it,
# vantorel_<version>_<arch>.deb, in the top folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-package"
"$top/scripts/deps.sh" run

# The flags are dpkg-buildflags' alone (CMAKE_BUILD_TYPE=None), as in
# Debian's own builds, with every hardening option (bind now as well). Given
# on the command line, so a build folder made earlier takes them too.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=None -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/vantorel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
cp "$build"/vantorel_*.deb "$top/"
ls "$top"/vantorel_*.deb

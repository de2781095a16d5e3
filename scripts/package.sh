#!/usr/bin/env bash
# Installs what is missing, builds the program alone with Debian's hardening
# flags into build-package/ and makes the Debian package of it,
# vantorel_<version>_<arch>.deb, in the top folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-package"
"$top/scripts/deps.sh" run

# CMAKE_BUILD_TYPE=None: the flags are dpkg-buildflags' alone, as in Debian's own builds.
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=None -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF \
  "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/vantorel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
cp "$build"/vantorel_*.deb "$top/"
ls "$top"/vantorel_*.deb

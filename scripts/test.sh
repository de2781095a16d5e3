#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test (unit, integration, gui and end-to-end); then, when the mingw-w64
# compiler and Wine are there, the Windows unit tests under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test
cmake -S "$top" -B "$top/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_WERROR=ON >/dev/null
cmake --build "$top/build-test" -j"$(nproc)"
(cd "$top/build-test" && ctest --output-on-failure -j"$(nproc)" "$@")

if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  "$top/scripts/test-windows.sh" "$@"
else
  echo "Windows unit tests skipped: x86_64-w64-mingw32-g++-posix or wine is missing"
fi

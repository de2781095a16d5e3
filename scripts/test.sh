#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test (unit, integration, gui and end-to-end).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_WERROR=ON >/dev/null
cmake --build "$top/build-test" -j"$(nproc)"
cd "$top/build-test"
ctest --output-on-failure -j"$(nproc)" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds Vantorel and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" run
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target vantorel
exec "$top/build/src/vantorel" "$@"

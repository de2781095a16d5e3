#!/usr/bin/env bash
# Installs what is missing, cross-builds the release vantorel.exe with
# mingw-w64 into build-package-win/ and writes, in the top folder,
# vantorel-<version>-x64.msi (the per-user installer) and
# vantorel-<version>-x64.zip (the portable copy); see "Install on Windows" in
# README.md.
#
#   scripts/package-windows.sh [--sign FILE.pfx [--timestamp URL]]
#
# With --sign, the program and the installer are signed with osslsigncode;
# the certificate's password, if it has one, comes from the environment
# variable VANTOREL_SIGN_PASSWORD.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-package-win"

sign=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sign | --timestamp)
      [ $# -ge 2 ] || { echo "$1 needs a value" >&2; exit 2; }
      # A relative certificate path means one in the caller's folder.
      value=$2
      [ "$1" = --sign ] && value=$(realpath -- "$2")
      sign+=("$1" "$value")
      shift 2 ;;
    *) echo "usage: $0 [--sign FILE.pfx [--timestamp URL]]" >&2; exit 2 ;;
  esac
done

"$top/scripts/deps.sh" windows

# Release: optimised, and stripped (-s) at link time, as users download it.
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVANTOREL_WERROR=ON -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s -DCMAKE_SHARED_LINKER_FLAGS_RELEASE=-s >/dev/null
cmake --build "$build" -j"$(nproc)" --target vantorel vantorel_msi_actions
python3 "$top/scripts/windows-packages.py" --inputs "$build/packaging/windows-inputs.json" \
  --out-dir "$top" "${sign[@]}"

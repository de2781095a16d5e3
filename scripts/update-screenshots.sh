#!/usr/bin/env bash
# Copies the pictures the last end-to-end runs took (build-test/ for Linux,
# build-win/ for Windows under Wine) over the committed ones: look at them,
# then commit what changed. Test runs never write into the source tree.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
copied=0
for build in "$top/build-test" "$top/build-win"; do
  [ -d "$build/screenshots" ] || continue
  for picture in "$build"/screenshots/*.png; do
    [ -e "$picture" ] || continue
    case "$(basename "$picture")" in
      vantorel-desktop.png) target="$top/resources/screenshots/" ;;  # the AppStream screenshot
      *) target="$top/docs/screenshots/" ;;
    esac
    cp "$picture" "$target"
    copied=$((copied + 1))
  done
done
echo "$copied picture(s) copied; git status shows which changed"

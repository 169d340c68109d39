#!/usr/bin/env bash
# The web build's figures beside the native window's, in one run on this machine
# (bench/web.md): the native player under Xvfb at 1280x720, then the page in headless
# chromium at 1280x720 (load times, frame times of levels 1, 5, 11 and 13, download sizes).
#   bench/web_frames.sh            after tools/build release and tools/web build
# HB_SHOTS=DIR also writes the page's screenshots (menu, level 1, a portrait phone).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
native="$top/build/release/bench/desktop_frame_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "native window (Xvfb, Mesa's software GL, 1280x720), the first 20 s of game time in play:"
for level in 1 5 11 13; do
  xvfb-run -a -s "-screen 0 1280x720x24" "$native" --levels=$level-$level --seconds=20 2>/dev/null | grep '^level='
done

# A farm with every level open, made by the native console, for the page to play from.
printf 'pref set LevelUnlocked 14\n' | "$top/build/release/haybrook" --headless --prefs "$work/open.db" >/dev/null
echo "page (headless chromium, SwiftShader's WebGL 2, 1280x720), the first 1200 frames in play:"
HB_MEASURE_STORE="$work/open.db" node "$top/tools/web-test/page_test.js" "$top/build/web" --measure

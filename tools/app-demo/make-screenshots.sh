#!/usr/bin/env bash
# The project window's screenshots under Xvfb: three 3-second lavfi movies with a tone (testsrc and
# testsrc2 as 640x360 H.264, smptebars as an NTSC DVD program stream) in a temporary Movies folder,
# shown by app-demo on a 1400x900 screen, which writes window.png, browser-hidden.png,
# theme-panel.png, sound-panel.png, capacity-panel.png, iso-question.png, burn-setup.png,
# status-running.png and status-done.png.
# Usage: tools/app-demo/make-screenshots.sh <build dir> <output dir>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <build dir> <output dir>" >&2; exit 2; }
BUILD="$(realpath "$1")"
OUT="$(realpath -m "$2")"
cd "$(dirname "$0")/../.."
mkdir -p "$OUT"

MOVIES="$(mktemp -d)/Movies"
trap 'rm -rf "$(dirname "$MOVIES")"' EXIT
bash tools/sample-clips.sh "$MOVIES"

# A step that never ends stops the demo (it has a watchdog of its own too).
SCREEN_SIZE=1400x900 bash tools/screenshot.sh "$OUT" timeout 300 "$BUILD/app/app-demo" \
    "$MOVIES/Test Card.mp4" "$MOVIES/Moving Pattern.mp4" "$MOVIES/Colour Bars.mpg"

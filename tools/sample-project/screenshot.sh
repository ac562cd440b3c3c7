#!/usr/bin/env bash
# Starts the application under Xvfb on a sample project of three 3-second clips and leaves the
# screenshot taken once every thumbnail is in: three titled tiles, the option bar, the browser pane.
# Usage: tools/sample-project/screenshot.sh <build-dir> <out.png>
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 <build-dir> <out.png>" >&2; exit 2; }
BUILD="$(realpath "$1")"
OUT="$(realpath -m "$2")"
cd "$(dirname "$0")/../.."

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
bash tools/sample-clips.sh "$WORK"
"$BUILD/app/make-sample-project" "$WORK/Summer.tavlo" "Summer 2026" \
    "$WORK/Test Card.mp4" "$WORK/Moving Pattern.mp4" "$WORK/Colour Bars.mpg"

# A home of its own: the run leaves the user's settings and support folder alone.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
mkdir -p "$HOME"
SCREEN_SIZE="${SCREEN_SIZE:-1400x900}" bash tools/screenshot.sh "$OUT" "$BUILD/app/tavlo" "$WORK/Summer.tavlo"

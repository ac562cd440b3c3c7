#!/usr/bin/env bash
# The media browser's screenshot: a temporary Movies folder with three 3-second clips (one 4:3,
# one in a subfolder) and a text file, shown by browser-demo under Xvfb.
# Usage: tools/browser-demo/make-screenshot.sh <build dir> <output.png>
set -euo pipefail
BUILD="$(realpath "$1")"
OUT="$(realpath -m "$2")"
cd "$(dirname "$0")/../.."

MOVIES="$(mktemp -d)/Movies"
trap 'rm -rf "$(dirname "$MOVIES")"' EXIT
mkdir -p "$MOVIES/Holiday"
clip() { ffmpeg -nostdin -loglevel error -f lavfi -i "testsrc2=size=$1:rate=25" -t 3 -pix_fmt yuv420p -y "$2"; }
clip 640x360 "$MOVIES/Beach Day.mp4"
clip 640x480 "$MOVIES/Old Camcorder.mov"
clip 640x360 "$MOVIES/Holiday/Mountains.m4v"
echo "not a movie" > "$MOVIES/notes.txt"

bash tools/screenshot.sh "$OUT" "$BUILD/app/browser-demo" "$MOVIES"

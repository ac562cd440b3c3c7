#!/usr/bin/env bash
# Writes three 3-second movies with a tone into <folder> for the screenshots: "Test Card.mp4" and
# "Moving Pattern.mp4" (lavfi testsrc and testsrc2, 640x360 H.264 with AAC) and "Colour Bars.mpg"
# (smptebars as an NTSC DVD program stream).
# Usage: tools/sample-clips.sh <folder>
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <folder>" >&2; exit 2; }
mkdir -p "$1"
# clip <lavfi video source> <tone Hz> <file> [output options...]
clip() {
    local source="$1" tone="$2" file="$3"
    shift 3
    ffmpeg -nostdin -loglevel error -f lavfi -i "$source" -f lavfi -i "sine=frequency=$tone:sample_rate=48000" \
        -t 3 "$@" -y "$file"
}
clip "testsrc=size=640x360:rate=30000/1001" 440 "$1/Test Card.mp4" -c:v libx264 -pix_fmt yuv420p -c:a aac
clip "testsrc2=size=640x360:rate=30000/1001" 660 "$1/Moving Pattern.mp4" -c:v libx264 -pix_fmt yuv420p -c:a aac
clip "smptebars=size=720x480:rate=30000/1001" 880 "$1/Colour Bars.mpg" -target ntsc-dvd

#!/usr/bin/env bash
# Runs a program in a virtual X screen and leaves the PNG it takes of the screen.
# Usage: tools/screenshot.sh <output.png> <program> [arguments...]   (SCREEN_SIZE=WxH, default 900x600)
# The program learns the path from TAVLO_SCREENSHOT, waits until it shows what it should, writes the
# screen there and quits; this script only gives it a screen and cleans up.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <output.png> <program> [arguments...]" >&2; exit 2; }
OUT="$(realpath -m "$1")"
shift

DISPLAY_NUMBER=99
while [ -e "/tmp/.X${DISPLAY_NUMBER}-lock" ]; do DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1)); done
Xvfb ":${DISPLAY_NUMBER}" -screen 0 "${SCREEN_SIZE:-900x600}x24" -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${DISPLAY_NUMBER}" ] && break
    sleep 0.1
done

DISPLAY=":${DISPLAY_NUMBER}" QT_QPA_PLATFORM=xcb TAVLO_SCREENSHOT="$OUT" "$@"
echo "$OUT"

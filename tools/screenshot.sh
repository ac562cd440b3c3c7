#!/usr/bin/env bash
# Runs a program in a virtual X screen and leaves the PNG it takes of the screen.
# Usage: [SCREEN_SIZE=WxH] tools/screenshot.sh <output.png> <program> [arguments...]
# The program learns the path from TAVLO_SCREENSHOT, waits until it shows what it should, writes the
# screen there and quits; this script only gives it a screen (900x600 unless SCREEN_SIZE says
# otherwise) and cleans up. A program that takes several shots is given a folder instead.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <output.png> <program> [arguments...]" >&2; exit 2; }
OUT="$(realpath -m "$1")"
shift
SCREEN_SIZE="${SCREEN_SIZE:-900x600}"
[[ "$SCREEN_SIZE" =~ ^[0-9]+x[0-9]+$ ]] || { echo "$0: SCREEN_SIZE must be WxH, not $SCREEN_SIZE" >&2; exit 2; }

DISPLAY_NUMBER=99
while [ -e "/tmp/.X${DISPLAY_NUMBER}-lock" ]; do DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1)); done
Xvfb ":${DISPLAY_NUMBER}" -screen 0 "${SCREEN_SIZE}x24" -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${DISPLAY_NUMBER}" ] && break
    sleep 0.1
done

DISPLAY=":${DISPLAY_NUMBER}" QT_QPA_PLATFORM=xcb TAVLO_SCREENSHOT="$OUT" "$@"
echo "$OUT"

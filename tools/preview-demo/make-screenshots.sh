#!/usr/bin/env bash
# The preview player's screenshots under Xvfb, for each theme given (default: standard and aurora,
# whose padded frames show the highlight): a three-title project of lavfi movies with its real
# preview menu, the player in a window and title 2 selected by the Right key, two shots a second
# apart; then the preview and remote windows over a document window, a click on the remote's Right
# button and the Right key from the keyboard (xdotool), which select title 3.
# Usage: tools/preview-demo/make-screenshots.sh <build dir> <output dir> [theme...]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <build dir> <output dir> [theme...]" >&2; exit 2; }
BUILD="$(realpath "$1")"
OUT="$(realpath -m "$2")"
shift 2
THEMES=("$@")
[ ${#THEMES[@]} -gt 0 ] || THEMES=(standard aurora)
mkdir -p "$OUT"

DISPLAY_NUMBER=99
while [ -e "/tmp/.X${DISPLAY_NUMBER}-lock" ]; do DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1)); done
Xvfb ":${DISPLAY_NUMBER}" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${DISPLAY_NUMBER}" ] && break
    sleep 0.1
done

for theme in "${THEMES[@]}"; do
    DISPLAY=":${DISPLAY_NUMBER}" QT_QPA_PLATFORM=xcb TAVLO_PREVIEW_SHOTS="$OUT" TAVLO_PREVIEW_THEME="$theme" \
        "$BUILD/app/tavlo_tests" --gtest_filter='PreviewScreenshots.*'
done
ls "$OUT"/*.png

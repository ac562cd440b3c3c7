#!/usr/bin/env bash
# Builds the preview art painter and rewrites "preview-bezel.png" and "proremote-bg.png" in
# resources/.
# Usage: tools/preview-art/make-art.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="${1:-build-preview-art}"
cmake -S tools/preview-art -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j 4
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/preview-art" resources

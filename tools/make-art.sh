#!/usr/bin/env bash
# Builds the art painter and regenerates the bundled images and the remove sound in resources/.
# Usage: tools/make-art.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-artgen}"
cmake -S tools/artgen -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j 4
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/artgen" resources

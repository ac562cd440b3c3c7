#!/usr/bin/env bash
# Installs what the project needs from Debian's packages (only what is missing), then configures
# and builds. Usage: tools/setup.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
    g++ cmake make pkg-config
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    ffmpeg genisoimage libdvdread-dev libdvdnav-dev lsdvd dvdauthor time
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
    qt6-base-dev qt6-multimedia-dev libplist-dev libburn-dev libtag1-dev
    libplist-utils python3
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    fonts-dejavu-core fonts-liberation2 xvfb xauth xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

BUILD_DIR="${1:-build}"
shift || true
cmake -S . -B "$BUILD_DIR" "$@" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

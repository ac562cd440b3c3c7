#!/usr/bin/env bash
# Sets everything up, builds, and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh build
if [ -x build/app/tavlo ]; then
    exec build/app/tavlo "$@"
fi
echo "The application is not built yet: only the DVD framework and its tests exist (see README)."

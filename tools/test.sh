#!/usr/bin/env bash
# Sets everything up, builds, and runs every test; then runs the framework's tests once more
# under AddressSanitizer and UndefinedBehaviorSanitizer, since the framework parses outside bytes.
# The framework and production benchmarks run once on tiny inputs first: they must keep working,
# their figures mean nothing here.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh build
bash bench/run.sh --smoke
bash bench/production.sh --smoke

(cd build && ctest --output-on-failure -j "$(nproc)")

bash tools/setup.sh build-asan -DMARL_SANITIZE=ON -DMARL_FRAMEWORK_ONLY=ON
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$(nproc)")

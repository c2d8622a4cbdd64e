#!/usr/bin/env bash
# Installs what is missing, builds the program with everything installing
# puts beside it (not the tests), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

build=${VORLIX_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target vorlix_installable
exec "$build/app/vorlix"

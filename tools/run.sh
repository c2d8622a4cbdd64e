#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

build=${VORLIX_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The icons too: `cmake --install` after this command needs them.
cmake --build "$build" -j "$(nproc)" --target vorlix vorlix_icons
exec "$build/app/vorlix"

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   VORLIX_BUILD_DIR   build folder (default: build)
#   VORLIX_SANITIZE=1  build with the address and undefined-behaviour sanitizers
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

build=${VORLIX_BUILD_DIR:-build}
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${CI:-}" = true ]; then
    flags+=(-DVORLIX_WERROR=ON)
fi
if [ "${VORLIX_SANITIZE:-0}" = 1 ]; then
    flags+=(-DVORLIX_SANITIZE=ON -DVORLIX_BUILD_BENCH=OFF)
fi

cmake -S . -B "$build" "${flags[@]}"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then
# says why each skipped test was skipped.
#   bash tools/test.sh [CMAKE_OPTION...]   options for the configure
#                                          (-DVORLIX_DESKTOP=OFF, ...)
#   VORLIX_BUILD_DIR   build folder (default: build)
#   VORLIX_SANITIZE=1  build with the address and undefined-behaviour
#                      sanitizers, and run the tests with the options and
#                      suppressions they need
#   CC, CXX            the compilers of a new build folder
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
    # A finding ends its test with a failure. Leaks inside system libraries
    # are suppressed (tests/lsan.supp); options already set come after
    # these, and so win.
    export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi

cmake -S . -B "$build" "${flags[@]}" "$@"
cmake --build "$build" -j "$(nproc)"

results=$(cd "$build" && pwd)/Testing/results.xml
rm -f "$results"
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --output-junit "$results" || status=$?
if [ -f "$results" ]; then
    python3 tools/skip_reasons.py "$results"
fi
exit "$status"

#!/usr/bin/env bash
# The project configured afresh where Qt 6 cannot be found, and where xcb
# cannot: each configure says so in one line, its only line about either,
# and gives the terminal program without the desktop module. Naming no
# build type, each gets RelWithDebInfo and says so.
#
#   fresh_configure.sh <source folder> <C compiler> <C++ compiler>
set -euo pipefail

source_folder=$1
c_compiler=$2
cxx_compiler=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "fresh_configure: $*" >&2
    exit 1
}

# expect_terminal_only LABEL MISSING [NAME=VALUE...] -- [CMAKE_OPTION...]
expect_terminal_only() {
    local label=$1 missing=$2
    shift 2
    local environment=()
    while [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    shift
    # Folders named for neither, so that only the configure's words count.
    cases=$((cases + 1))
    local folder=$scratch/$cases log=$scratch/$cases.log
    env "${environment[@]}" cmake -S "$source_folder" -B "$folder" \
        -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" \
        -DVORLIX_BUILD_TESTS=OFF -DVORLIX_BUILD_BENCH=OFF "$@" > "$log" 2>&1 ||
        fail "$label: the configure failed: $(tail -n 5 "$log")"
    local line="-- VORLIX: $missing not found: building the terminal program only (VORLIX_DESKTOP=OFF)"
    [ "$(grep -cxF -- "$line" "$log")" = 1 ] || fail "$label: no line \"$line\" in: $(cat "$log")"
    [ "$(grep -c 'Qt\|xcb' "$log")" = 1 ] || fail "$label: more said of Qt or xcb: $(cat "$log")"
    grep -qxF -- "-- VORLIX: no build type given: building RelWithDebInfo" "$log" ||
        fail "$label: no line about the build type in: $(cat "$log")"
    grep -qx 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' "$folder/CMakeCache.txt" ||
        fail "$label: the build type is not RelWithDebInfo"
    local targets
    targets=$(cmake --build "$folder" --target help)
    grep -qw vorlix <<< "$targets" || fail "$label: no target vorlix"
    ! grep -qE 'vorlix_desktop_module|vorlix_icons|vorlix_platform_qt' <<< "$targets" ||
        fail "$label: a desktop target is made"
    echo "fresh_configure: $label: ok"
}

cases=0
expect_terminal_only "no Qt" "Qt 6 Widgets" -- -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
# pkg-config finds no module at all.
mkdir "$scratch/modules"
expect_terminal_only "no xcb" xcb PKG_CONFIG_LIBDIR="$scratch/modules" PKG_CONFIG_PATH= --

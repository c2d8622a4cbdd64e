#!/usr/bin/env bash
# Makes the Debian package: installs what is missing, builds the program
# for /usr in a build folder of the package's own (without the tests), and
# packs what installing puts there into build/package/vorlix_VERSION_ARCH.deb.
#   bash tools/package.sh [CMAKE OPTION...]
#   VORLIX_BUILD_DIR   build folder (default: build); the package's build
#                      is its subfolder package-build
# The options configure the package's build afresh each time, nothing else:
# -DVORLIX_DESKTOP=OFF gives vorlix-nox, the terminal program alone.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

build=${VORLIX_BUILD_DIR:-build}
tree=$build/package-build
# Debian's compiler and linker flags for packages, every hardening among
# them; CMake takes no CPPFLAGS, so they go before the compilers' flags.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
cmake --fresh -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DVORLIX_BUILD_TESTS=OFF -DVORLIX_BUILD_BENCH=OFF "$@"
cmake --build "$tree" -j "$(nproc)"
cpack --config "$tree/CPackConfig.cmake" -B "$build/package"

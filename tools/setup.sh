#!/usr/bin/env bash
# Installs whatever the build and the tests need and is not yet on this
# Debian 12 machine. Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
    build-essential cmake pkg-config python3
    libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
    qt6-base-dev libgl-dev libxcb1-dev qt6-wayland
    clang libclang-rt-dev clang-tidy
    xvfb xauth xdotool xclip openbox x11-xkb-utils procps
    libsasl2-2 libsasl2-dev libsasl2-modules-otp libsasl2-modules-db
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "setup: installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
fi

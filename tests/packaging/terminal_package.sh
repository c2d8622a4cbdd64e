#!/usr/bin/env bash
# The package of the build without the desktop, vorlix-nox: made by the
# README's package command with -DVORLIX_DESKTOP=OFF (Qt not even looked
# for), checked as the desktop package is, and, as root, installed by apt,
# used for a login in the terminal and removed without a trace.
#   bash tests/packaging/terminal_package.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: terminal_package.sh BUILD_DIR}

VORLIX_BUILD_DIR=$build bash tools/package.sh \
    -DVORLIX_DESKTOP=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON --no-warn-unused-cli
deb=$(realpath "$build"/package/vorlix-nox_*.deb)
python3 tests/packaging/package_test.py "$deb" .

if [ "$(id -u)" -ne 0 ] || dpkg-query -W vorlix vorlix-nox > /dev/null 2>&1; then
    echo "SKIP: apt install of $deb: not root, or a vorlix package is installed already"
    exit 0
fi
trap 'dpkg --purge vorlix-nox > /dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" > "$build/apt-install.log" 2>&1 ||
    { tail -20 "$build/apt-install.log"; exit 1; }
/usr/bin/vorlix --version
# RFC 2289's MD5 example, from a pipe, as a server would ask it.
got=$(echo "This is a test." | /usr/bin/vorlix otp-md5 99 TeSt 2>/dev/null)
[ "$got" = "BAIL TUFT BITS GANG CHEF THY" ] || { echo "vorlix-nox computed '$got'"; exit 1; }
man -w vorlix > /dev/null
files=$(dpkg -L vorlix-nox | while read -r f; do [ -f "$f" ] && echo "$f"; done)
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vorlix-nox > "$build/apt-remove.log" 2>&1
for f in $files; do
    if [ -e "$f" ]; then
        echo "left behind by apt purge vorlix-nox: $f"
        exit 1
    fi
done
echo "vorlix-nox: installed, computed RFC 2289's example, removed without a trace"

#!/usr/bin/env bash
# Installs whatever the build, the tests and the package need and is not
# yet on this Debian 12 machine, as root or through sudo. Safe to run again:
# with nothing missing it prints nothing. apt's own output goes to a log
# file; the terminal gets a few lines of progress and "setup: done", or
# the log's name and its last lines when apt fails.
#   VORLIX_SETUP_LOG   the log file (default: a new one in $TMPDIR or /tmp)
set -euo pipefail

packages=(
    build-essential cmake pkg-config python3
    libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
    qt6-base-dev libgl-dev libxcb1-dev qt6-wayland
    clang libclang-rt-dev clang-tidy
    xvfb xauth xdotool xclip openbox x11-xkb-utils x11-apps procps gdb weston
    libsasl2-2 libsasl2-dev libsasl2-modules-otp libsasl2-modules-db
    dpkg-dev file lintian appstream desktop-file-utils bash-completion man-db
    at-spi2-core dbus-x11 python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

# Without root, and without a sudo that lets us in: what is missing, and
# what an administrator can run instead.
refuse() {
    {
        echo "setup: cannot install what is missing: not root, and $1."
        echo "setup: an administrator can install it with this command, run as root:"
        echo "    apt-get update && apt-get install -y ${missing[*]}"
    } >&2
    exit 1
}
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null; then
        refuse "sudo is not installed"
    fi
    # Asks for the password here, on the terminal, when sudo needs one.
    if ! said=$(sudo -v 2>&1); then
        reason=$(printf '%s\n' "$said" | grep -v '^[[:space:]]*$' | tail -n 1)
        reason=${reason#sudo: }
        refuse "sudo refused${reason:+: ${reason%.}}"
    fi
    as_root=(sudo)
fi

log=${VORLIX_SETUP_LOG:-$(mktemp "${TMPDIR:-/tmp}/vorlix-setup.XXXXXX.log")}
: > "$log"

# apt-get as root, its output in the log. sudo resets the environment, so
# the debconf front end is set by env behind it.
run_apt() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get -q "$@" < /dev/null
}
step() {
    local what=$1
    shift
    echo "setup: $what"
    if ! run_apt "$@" >> "$log" 2>&1; then
        echo "setup: $what failed; the end of apt's log, $log:" >&2
        tail -n 12 "$log" | sed 's/^/    /' >&2
        exit 1
    fi
}

echo "setup: missing: ${missing[*]} (apt's output goes to $log)"
step "updating the package lists" update
# What apt would fetch: "N upgraded, M newly installed, ..." and "Need to
# get SIZE of archives." ("Need to get PART/SIZE" when some are cached).
plan=$(run_apt install --print-uris -y "${missing[@]}" 2>> "$log") || true
read -r upgraded installed < <(printf '%s\n' "$plan" |
    sed -nE 's/^([0-9]+) upgraded, ([0-9]+) newly installed.*/\1 \2/p') || true
size=$(printf '%s\n' "$plan" | sed -nE 's#^Need to get ([^/]*)(/.*)? of archives\.$#\1#p')
if [ -n "${installed:-}" ] && [ -n "$size" ]; then
    count=$((upgraded + installed))
    echo "setup: installing $count package$( ((count == 1)) || echo s), $size to download"
else
    echo "setup: installing them and what they need"
fi
step "downloading" install -y --download-only "${missing[@]}"
step "unpacking and configuring" install -y "${missing[@]}"
echo "setup: done"

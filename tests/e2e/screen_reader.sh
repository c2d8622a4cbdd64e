#!/usr/bin/env bash
# The real program read as a screen reader reads it: on the virtual
# desktop, with a session bus of the run's own and the accessibility bus
# and registry on it (at-spi2-core), screen_reader.py reads the windows
# over AT-SPI with pyatspi, listens to every event they send, and drives
# the program with xdotool: it types a marker into the secret field,
# which no text or event may carry, and checks the names, roles,
# relations and announcements (screen_reader.py says which).
#
#   screen_reader.sh <vorlix binary> <screen_reader.py>
#
# Every wait is bounded. Where the accessibility bus cannot start at all,
# the run says why and ends with status 77, which ctest shows as skipped.
set -euo pipefail

vorlix=$1
reader=$2
e2e_name=screen_reader
# shellcheck source=desktop_session.sh
source "$(dirname "$0")/desktop_session.sh"
require_tools Xvfb openbox xdotool timeout dbus-daemon dbus-send

# pyatspi belongs to the system's Python, whichever python3 comes first.
atspi_python=/usr/bin/python3
bus_launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$bus_launcher" ] || fail "$bus_launcher is missing (bash tools/setup.sh installs at-spi2-core)"
"$atspi_python" -c 'import pyatspi' 2> /dev/null ||
    fail "pyatspi is missing (bash tools/setup.sh installs python3-pyatspi)"

skip() {
    echo "$e2e_name: SKIP: $*" >&2
    exit 77
}

start_desktop

# A session bus of the run's own, which finds the accessibility bus's
# launcher where the system installed it.
cat > "$scratch/session.conf" << EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch</listen>
  <auth>EXTERNAL</auth>
  <servicedir>/usr/share/dbus-1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$scratch/session.conf" --nofork --print-address=3 \
    3> "$scratch/bus-address" > "$scratch/session-bus.log" 2>&1 &
session_bus_pid=$!
launcher_pid=''

# The buses are stopped when the run ends: what the launcher started (the
# accessibility bus, and the registry that the bus starts), deepest first,
# then the launcher, then the session bus.
descendants() {
    local child
    for child in $(pgrep -P "$1" || true); do
        descendants "$child"
        echo "$child"
    done
}
stop_buses() {
    other_pids=()
    if [ -n "$launcher_pid" ]; then
        mapfile -t other_pids < <(descendants "$launcher_pid")
        other_pids+=("$launcher_pid")
    fi
    other_pids+=("$session_bus_pid")
}
stop_buses
wait_until 10 grep -q . "$scratch/bus-address" ||
    skip "no session bus starts here: $(tail -n 1 "$scratch/session-bus.log")"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$scratch/bus-address")
export DBUS_SESSION_BUS_ADDRESS

# The launcher starts the accessibility bus, which starts the registry
# when it is first asked for.
"$bus_launcher" --launch-immediately > "$scratch/bus-launcher.log" 2>&1 &
launcher_pid=$!
stop_buses
a11y_bus() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress
}
if ! wait_until 15 a11y_bus; then
    said=$(tail -n 1 "$scratch/bus-launcher.log")
    if kill -0 "$launcher_pid" 2> /dev/null; then
        skip "the accessibility bus does not answer within 15 s${said:+: $said}"
    fi
    skip "the accessibility bus does not start here: its launcher ended${said:+: $said}"
fi
stop_buses

# Qt's bridge serves the registry from the start, as it does when a
# screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_program
stop_buses

status=0
timeout 150 "$atspi_python" "$reader" 'Qz7Kv3Xj' > "$scratch/reader.log" 2>&1 || status=$?
case $status in
0) cat "$scratch/reader.log" ;;
77) skip "the accessibility registry cannot be reached: $(tail -n 1 "$scratch/reader.log")" ;;
*) fail "the screen reader's read (status $status)" ;;
esac
wait_for_exit
echo "$e2e_name: ok"

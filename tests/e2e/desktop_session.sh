# shellcheck shell=bash
# What the end-to-end runs share, sourced by each script of this folder
# once it has set $vorlix (the program) and $e2e_name (its own name, for
# messages): a scratch folder, bounded waits, a virtual desktop (Xvfb with
# openbox, a display of its own) and the program on it, driven the way a
# person drives it (xdotool types and clicks). Every process started here,
# and every process whose id a script adds to $other_pids, is stopped and
# the scratch folder removed however the run ends.

: "${vorlix:?the script sets it}" "${e2e_name:?the script sets it}"

require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" > /dev/null; then
            echo "$e2e_name: $tool is missing (bash tools/setup.sh installs it)" >&2
            exit 1
        fi
    done
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-e2e.XXXXXX")
xvfb_pid='' openbox_pid='' vorlix_pid='' xclip_pid=''
other_pids=()

stop() {
    local pid
    for pid in "$vorlix_pid" "$xclip_pid" "${other_pids[@]}" "$openbox_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2> /dev/null; then
            kill "$pid" 2> /dev/null || true
            timeout 5 tail --pid="$pid" -f /dev/null 2> /dev/null || kill -9 "$pid" 2> /dev/null || true
        fi
    done
    rm -rf "$scratch"
}
trap stop EXIT

fail() {
    echo "$e2e_name: FAILED: $*" >&2
    for log in "$scratch"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; cat "$log" >&2; }
    done
    exit 1
}

# Polls a command until it succeeds, for at most $1 seconds.
wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" > /dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# A home, runtime and configuration folder of the run's own, and nothing
# from the caller's environment that changes how Qt draws or which
# display it uses.
mkdir -m 700 "$scratch/runtime"
mkdir "$scratch/home" "$scratch/config"
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/config
unset WAYLAND_DISPLAY QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_FONT_DPI QT_SCREEN_SCALE_FACTORS
export QT_QPA_PLATFORM=xcb
# libxkbcommon-x11 hands strndup atom names that have no terminator within
# the buffer (strndup stops at its count, which is sound); AddressSanitizer's
# strict string checks would call that an overflow. Everything else of the
# sanitizer build stays on for the program.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS=$ASAN_OPTIONS:strict_string_checks=0
fi

start_desktop() {
    # Xvfb picks a free display itself and writes its number when it is ready.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$scratch/display" \
        > "$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_until 20 grep -q '[0-9]' "$scratch/display" || fail "Xvfb did not start"
    DISPLAY=":$(tr -dc 0-9 < "$scratch/display")"
    export DISPLAY

    openbox > "$scratch/openbox.log" 2>&1 &
    openbox_pid=$!
    # get_desktop answers once a window manager runs.
    wait_until 20 xdotool get_desktop || fail "openbox did not start"
}

title='OTP One-Time Passphrase Generator'
window=''
launcher=() # a command that the program runs under, if any

# Starts the program and waits until its main window shows and keeps still.
start_program() {
    "${launcher[@]}" "$vorlix" > "$scratch/vorlix.log" 2>&1 &
    vorlix_pid=$!
    wait_until 30 xdotool search --onlyvisible --name "^$title" || fail "no window appeared"
    window=$(xdotool search --onlyvisible --name "^$title" | head -n 1)
    timeout 10 xdotool windowactivate --sync "$window" || fail "the window cannot be activated"
    # The program puts its frame back in place once the window manager has
    # framed it; clicks are aimed only after that.
    wait_until 10 window_settled || fail "the window does not keep still"
}

window_settled() {
    local before after
    before=$(xdotool getwindowgeometry "$window")
    sleep 0.2
    after=$(xdotool getwindowgeometry "$window")
    [ "$before" = "$after" ]
}

# Ends when the program has exited; its status must be 0.
wait_for_exit() {
    local status=0
    timeout 20 tail --pid="$vorlix_pid" -f /dev/null || fail "the program did not end"
    wait "$vorlix_pid" || status=$?
    vorlix_pid=''
    [ "$status" -eq 0 ] || fail "exit status $status"
}

# The main dialog's template: 270 units wide, and 155 high above the
# status line along its bottom, which is status_cy high.
status_cy=16
dialog_cx=270
dialog_cy=$((status_cy + 155))

# Clicks a control given by its template rectangle (dialog units from the
# dialog's lower-left corner): at (dx, dy) units into it from its left
# edge and its vertical middle, with button $5 (1 unless given). The
# pixels follow the window's real size, so any font works.
click() {
    local x=$1 y=$2 cy=$3 dx=$4 button=${5:-1}
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local px=$(((x + dx) * WIDTH / dialog_cx))
    local py=$(((dialog_cy - y - cy / 2) * HEIGHT / dialog_cy))
    xdotool mousemove --window "$window" "$px" "$py" click "$button"
    sleep 0.1
}

# The controls of the main dialog: x, y, cy and where to click in them.
params() { click 103 $((status_cy + 138)) 8 20; }
secret() { click 103 $((status_cy + 122)) 8 20; }
secret_middle_button() { click 103 $((status_cy + 122)) 8 20 2; }
compute() { click 132 $((status_cy + 77)) 14 60; }
copy() { click 132 $((status_cy + 60)) 14 60; }
fetch() { click 132 $((status_cy + 44)) 14 60; }
words() { click 10 $((status_cy + 68)) 10 3; }
hex() { click 10 $((status_cy + 53)) 10 3; }
md5() { click 73 $((status_cy + 61)) 10 3; }
sha1() { click 73 $((status_cy + 51)) 10 3; }
cr() { click 9 $((status_cy + 16)) 10 3; }
lf() { click 46 $((status_cy + 16)) 10 3; }
none() { click 81 $((status_cy + 16)) 10 3; }
autodecrement() { click 133 $((status_cy + 28)) 10 3; }

# Types text, any characters of it (a UTF-8 locale lets xdotool read them).
type_text() {
    LC_ALL=C.UTF-8 xdotool type --delay 15 -- "$1"
}

#!/usr/bin/env bash
# The secret leaves no trace in the real program's memory, and the program
# keeps its memory to itself. On the virtual desktop, a marker secret is
# typed and computed, typed and deleted, and pasted from another program
# with Ctrl+V, Shift+Insert and the middle button and computed; after
# each, the running program's memory is read and must hold no run of four
# of the marker's characters in any form (scan_memory.py says which), and
# while the secret is in its field, none outside the secret pages. The
# process must be undumpable, with a core-file limit of zero.
#
#   secret_memory.sh <vorlix binary> <scan_memory.py>
#
# Reading another process's memory needs the right to (root here and in
# CI). A check that cannot run where this runs says so loudly and the run
# ends with status 77, which ctest shows as skipped; every check that ran
# must have passed.
set -euo pipefail

vorlix=$1
scanner=$2
e2e_name=secret_memory
# shellcheck source=desktop_session.sh
source "$(dirname "$0")/desktop_session.sh"
require_tools Xvfb openbox xdotool xclip xkbcomp timeout python3 setpriv

# Twelve characters from five blocks (Cyrillic, Greek, Latin-1, Latin
# Extended-A, currency), no four neighbours from one block. A find needs
# four of them in a row: in UTF-16 eight given bytes, in UTF-8 eight or
# more, in UTF-32 sixteen. For bytes at random that is 2^-64 a place, and
# the scan tries about 10^8 places for each of 18 runs, 4 forms and 3
# layouts: odds of a false find near 10^-9. Data that does hold such
# characters (Unicode and font tables, keymaps, locale names) orders them
# by code point or by one alphabet, never interleaved like this.
marker='Жψß€ğΩŧЂæλřЉ'
marker_length=12

skipped=()

# Processes of "the user": without CAP_SYS_PTRACE where this run has it,
# so that the program's dumpable flag alone decides whether another
# process of its user may open its memory.
as_user=()
if ! grep -Eq '^CapEff:[[:space:]]+0+$' /proc/self/status; then
    as_user=(setpriv --bounding-set -sys_ptrace --)
fi
launcher=("${as_user[@]}")

start_desktop

# xdotool types a character the keymap lacks by binding it to a spare key
# for a moment, and the program may read the key after the binding is
# gone: the marker's characters get keys of their own first (F1 to F12,
# which this run never presses), in an order that puts no two neighbours
# of the marker on neighbouring keys.
keys=$(python3 -c '
import sys
marker = sys.argv[1]
order = [0, 6, 1, 7, 2, 8, 3, 9, 4, 10, 5, 11]
for key, at in enumerate(order):
    print("key <FK%02d> { type = \"ONE_LEVEL\", [ U%04X ] };" % (key + 1, ord(marker[at])))
' "$marker")
xkbcomp -w 0 - "$DISPLAY" << EOF || fail "the keymap for the marker cannot be loaded"
xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types { include "complete" };
    xkb_compat { include "complete" };
    xkb_symbols { include "pc+us+inet(evdev)" $keys };
};
EOF

start_program
pid=$vorlix_pid

# ---------------------------------------------------------- the process

grep -Eq '^Max core file size +0 +0 +bytes' "/proc/$pid/limits" ||
    fail "the core-file limit is not 0 and 0: $(grep 'core file' "/proc/$pid/limits")"
echo "$e2e_name: core-file limit 0, soft and hard: ok"

# A process may open another's memory when they share a user and the
# other is dumpable; an undumpable one only a holder of CAP_SYS_PTRACE
# may open. A dumpable process started alike shows that the probe works.
opens_memory() {
    "${as_user[@]}" python3 -c 'import sys; open("/proc/%s/mem" % sys.argv[1], "rb")' "$1" \
        2> /dev/null
}
"${as_user[@]}" sleep 300 &
control=$!
other_pids+=("$control")
if ! opens_memory "$control"; then
    skipped+=("undumpable: here even a dumpable process of the same user is closed to others (Yama's ptrace_scope?)")
elif opens_memory "$pid"; then
    fail "the program is dumpable: another process of its user opens its memory"
else
    echo "$e2e_name: undumpable: ok"
fi

# -------------------------------------------------------------- memory

clipboard_holds_words() {
    timeout 5 xclip -o -selection clipboard | grep -Eqx '[A-Z]+( [A-Z]+){5}'
}

# Computes the passphrase of 99 test and the secret in the field, copies
# it and prints what another program reads from the clipboard: six words,
# and not the ones of the computation before (the clipboard is emptied).
passphrase() {
    xclip -selection clipboard < /dev/null
    params
    xdotool key ctrl+a
    type_text '99 test'
    compute
    copy
    wait_until 10 clipboard_holds_words || fail "no passphrase reached the clipboard"
    timeout 5 xclip -o -selection clipboard
}

# Scans the memory; what it finds goes to the scan log, and the status is
# the scanner's (2: no right to read the memory).
scan_status=0
scan() {
    scan_status=0
    python3 "$scanner" "$pid" "$marker" > "$scratch/scan.log" 2>&1 || scan_status=$?
}

expect_clean_memory() {
    local label=$1
    scan
    [ "$scan_status" -eq 0 ] ||
        fail "$label: the memory holds the secret:"$'\n'"$(cat "$scratch/scan.log")"
    echo "$e2e_name: $label: no trace of the secret: ok ($(tail -n 1 "$scratch/scan.log" | cut -d' ' -f2-3))"
}

# While the secret is in its field, the last scan must have seen it where
# it is, and only there: in the field's and the window system's secret
# pages.
check_secret_pages_alone() {
    local label=$1
    local elsewhere
    elsewhere=$(grep -v 'in a secret page\|MiB read\|passed over' "$scratch/scan.log" || true)
    if [ "$scan_status" -ne 1 ] || [ -n "$elsewhere" ]; then
        fail "$label: the secret lies elsewhere than its field, or the scan is blind:"$'\n'"$(cat "$scratch/scan.log")"
    fi
    echo "$e2e_name: $label: the secret lies in its secret pages alone: ok"
}

expect_secret_pages_alone() {
    scan
    check_secret_pages_alone "$1"
}

selection_is() {
    cmp -s <(timeout 5 xclip -o -selection "$1") "$2"
}

secret
type_text "$marker"
sleep 0.3
scan
if [ "$scan_status" -eq 2 ]; then
    skipped+=("the memory scans: $(head -n 1 "$scratch/scan.log")")
else
    check_secret_pages_alone "typed"

    typed=$(passphrase)
    expect_clean_memory "typed and computed"

    secret
    type_text "$marker"
    for ((i = 0; i < marker_length; i++)); do
        xdotool key BackSpace
    done
    sleep 0.3
    expect_clean_memory "typed and deleted"

    # Another program holds the marker on the clipboard, or in the primary
    # selection (selecting the parameters takes that over); Ctrl+V,
    # Shift+Insert and the middle button bring it in. Right after the paste
    # it must lie in the secret pages alone, and after the computation
    # nowhere: no buffer of the transfer keeps it.
    printf '%s' "$marker" > "$scratch/marker"
    for way in ctrl+v shift+Insert middle-button; do
        selection=clipboard
        if [ "$way" = middle-button ]; then
            selection=primary
        fi
        xclip -quiet -selection "$selection" "$scratch/marker" > "$scratch/xclip-$way.log" 2>&1 &
        other_pids+=("$!")
        wait_until 10 selection_is "$selection" "$scratch/marker" ||
            fail "xclip did not fill the $selection selection"
        if [ "$way" = middle-button ]; then
            secret_middle_button
        else
            secret
            xdotool key "$way"
        fi
        sleep 0.3
        expect_secret_pages_alone "pasted with $way"
        pasted=$(passphrase)
        [ "$pasted" = "$typed" ] || fail "$way gives $pasted, typing the marker $typed"
        expect_clean_memory "pasted with $way and computed"
    done
fi

xdotool key Escape
wait_for_exit

for check in "${skipped[@]}"; do
    echo "$e2e_name: SKIPPED: $check" >&2
done
if ((${#skipped[@]})); then
    exit 77
fi
echo "$e2e_name: passed"

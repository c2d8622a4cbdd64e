#!/usr/bin/env bash
# The command line's --copy on a virtual desktop, read with xclip as
# another program reads it: the command prints and ends at once; its
# offering process holds the passphrase in its locked pages alone, gives
# it to whoever asks, and is gone when the offer's time is up (shortened
# here with the hidden --offer-seconds) with the clipboard empty, or as
# soon as another program copies, leaving that program's text; nothing
# the desktop's libraries say reaches the terminal; a copy that cannot be
# made (no display; a Wayland compositor that refuses the offer) fails the
# command and leaves no process behind. A renewal's line (--init) is
# copied as a passphrase is, by a process that holds neither secret.
#
#   copy_offer.sh <vorlix binary> <text_in_memory.py>
set -euo pipefail

vorlix=$1
finder=$2
e2e_name=copy_offer
# shellcheck source=desktop_session.sh
source "$(dirname "$0")/desktop_session.sh"
require_tools Xvfb openbox xdotool xclip weston timeout python3 pgrep

start_desktop

# A seed of this run's own names its offering processes, which have no
# other tie to this script once the command has ended.
seed=ke$$
challenge="otp-md5 99 $seed"
passphrase=$(python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
import otp_reference as ref
print(ref.words(ref.value("MD5", sys.argv[2].encode(), b"This is a test.", 99)))
' "$(dirname "$0")/../cli" "$seed")

offering() {
    pgrep -f -- "--offer-seconds=$1 $challenge\$"
}

clipboard() {
    timeout 5 xclip -o -selection clipboard 2> /dev/null
}

clipboard_is() {
    [ "$(clipboard)" = "$1" ]
}

clipboard_is_empty() {
    [ -z "$(clipboard)" ]
}

# Runs the command with the secret on standard input; its standard error
# in $scratch/errors.
copy_command() {
    echo 'This is a test.' | env -u XDG_RUNTIME_DIR "$vorlix" --copy "$@" "$challenge" \
        2> "$scratch/errors"
}

# ------------------------------------------------------- the offer's time

started=$SECONDS
printed=$(copy_command --offer-seconds=3) || fail "the copy failed: $(cat "$scratch/errors")"
[ "$printed" = "$passphrase" ] || fail "printed '$printed', not '$passphrase'"
# Qt warns of the missing XDG_RUNTIME_DIR, in the offering process.
[ ! -s "$scratch/errors" ] || fail "the terminal got: $(cat "$scratch/errors")"
((SECONDS - started < 3)) || fail "the command waited for its offer to end"
helper=$(offering 3) || fail "no process offers the passphrase"
other_pids+=("$helper")
echo "$e2e_name: the command printed and ended, nothing on its standard error: ok"

clipboard_is "$passphrase" || fail "the clipboard holds '$(clipboard)'"
echo "$e2e_name: another program reads the passphrase: ok"

wait_until 10 test ! -d "/proc/$helper" || fail "the offer outlived its time"
clipboard_is_empty || fail "after the offer the clipboard holds '$(clipboard)'"
echo "$e2e_name: the offer ended with its time, the clipboard empty: ok"

# ------------------------------------------------- another program copies

copy_command --offer-seconds=45 > /dev/null || fail "the copy failed: $(cat "$scratch/errors")"
helper=$(offering 45) || fail "no process offers the passphrase"
other_pids+=("$helper")
# Before anyone reads the offer: what a program that asks gets passes
# through the desktop's libraries, which free it without a wipe.
status=0
python3 "$finder" "$helper" "$passphrase" > "$scratch/memory.log" 2>&1 || status=$?
case $status in
0) echo "$e2e_name: the offering process holds the passphrase in its locked pages alone: ok" ;;
2) echo "$e2e_name: SKIPPED: the memory check: $(head -n 1 "$scratch/memory.log")" >&2 ;;
*) fail "the passphrase lies in ordinary memory:"$'\n'"$(cat "$scratch/memory.log")" ;;
esac
clipboard_is "$passphrase" || fail "the clipboard holds '$(clipboard)'"
printf 'another text' > "$scratch/other"
xclip -quiet -selection clipboard "$scratch/other" > "$scratch/xclip.log" 2>&1 &
xclip_pid=$!
wait_until 10 test ! -d "/proc/$helper" || fail "the offer outlived another program's copy"
clipboard_is 'another text' || fail "the other program's text is gone: '$(clipboard)'"
echo "$e2e_name: another program's copy ends the offer and keeps its text: ok"

# ---------------------------------------------------------- a renewal

current='This is the current secret' new='This is the new secret'
renewal=$(python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
import otp_reference as ref
print(ref.init_response("word", ref.value("MD5", sys.argv[2].encode(), sys.argv[3].encode(), 99),
                        "md5 499 ab1234", ref.value("MD5", b"ab1234", sys.argv[4].encode(), 499)))
' "$(dirname "$0")/../cli" "$seed" "$current" "$new")
printed=$(printf '%s\n' "$current" "$new" "$new" |
    env -u XDG_RUNTIME_DIR "$vorlix" --init --init-seed=ab1234 --copy --offer-seconds=44 \
        "$challenge" 2> "$scratch/errors") || fail "the renewal's copy failed: $(cat "$scratch/errors")"
[ "$printed" = "$renewal" ] || fail "printed '$printed', not '$renewal'"
helper=$(offering 44) || fail "no process offers the renewal"
other_pids+=("$helper")
clipboard_is "$renewal" || fail "the clipboard holds '$(clipboard)', not the renewal"
echo "$e2e_name: another program reads the renewal's line: ok"
# The process began as a copy of the command once the secrets were wiped:
# neither is anywhere in it, not even in its locked pages. It is stopped
# while it is read, so that its offer cannot end meanwhile.
kill -STOP "$helper"
for secret in "$current" "$new"; do
    status=0
    python3 "$finder" "$helper" "$secret" > "$scratch/memory.log" 2>&1 || status=$?
    [ "$status" -ne 2 ] || break
    ! grep -q ' at 0x' "$scratch/memory.log" ||
        fail "the secret '$secret' lies in the offering process:"$'\n'"$(cat "$scratch/memory.log")"
done
kill "$helper" && kill -CONT "$helper"
case $status in
2) echo "$e2e_name: SKIPPED: the memory check: $(head -n 1 "$scratch/memory.log")" >&2 ;;
*) echo "$e2e_name: the renewal's offering process has neither secret: ok" ;;
esac

# ------------------------------------------------------ a copy not made

# A display that cannot be reached: the passphrase is printed, the copy
# fails, and no offering process is left.
status=0
printed=$(echo 'This is a test.' |
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=vorlix-none "$vorlix" --copy --offer-seconds=7 \
        "$challenge" 2> "$scratch/errors") || status=$?
[ "$status" -eq 1 ] || fail "a copy without a display gives status $status"
[ "$printed" = "$passphrase" ] || fail "printed '$printed', not '$passphrase'"
grep -q '^vorlix: cannot copy to the clipboard' "$scratch/errors" ||
    fail "no word of the failed copy: $(cat "$scratch/errors")"
[ "$(wc -l < "$scratch/errors")" -eq 1 ] || fail "more than its line: $(cat "$scratch/errors")"
! offering 7 > /dev/null || fail "a process is left after the failed copy"
echo "$e2e_name: a copy without a display fails, and leaves no process: ok"

# A Wayland compositor that refuses the offer of a program without a
# focused window, as compositors do (weston, without a screen of its own).
XDG_RUNTIME_DIR=$scratch/runtime weston --backend=headless-backend.so --socket=vorlix-e2e \
    --idle-time=0 > "$scratch/weston.log" 2>&1 &
other_pids+=("$!")
wait_until 20 test -S "$scratch/runtime/vorlix-e2e" || fail "weston did not start"
status=0
printed=$(echo 'This is a test.' |
    env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=vorlix-e2e "$vorlix" --copy \
        --offer-seconds=8 "$challenge" 2> "$scratch/errors") || status=$?
[ "$status" -eq 1 ] || fail "a refused copy gives status $status"
[ "$printed" = "$passphrase" ] || fail "printed '$printed', not '$passphrase'"
[ "$(cat "$scratch/errors")" = "vorlix: cannot copy to the clipboard: the desktop refused it" ] ||
    fail "not the refusal's line: $(cat "$scratch/errors")"
! offering 8 > /dev/null || fail "a process is left after the refused copy"
echo "$e2e_name: a compositor that refuses the offer fails the copy, and leaves no process: ok"

echo "$e2e_name: passed"

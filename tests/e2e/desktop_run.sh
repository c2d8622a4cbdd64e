#!/usr/bin/env bash
# The real program on a real (virtual) desktop, used as a person uses it:
# Xvfb with openbox, xdotool typing and clicking, xclip reading and filling
# the clipboard from another process. The passphrases are checked against
# the RFC 2289 vectors, byte for byte with their line end.
#
#   desktop_run.sh <vorlix binary> <rfc2289-vectors.txt>
#
# Every wait is bounded; Xvfb, openbox and the program are stopped and the
# scratch folder removed however the run ends.
set -euo pipefail

vorlix=$1
vectors=$2
e2e_name=desktop_run
# shellcheck source=desktop_session.sh
source "$(dirname "$0")/desktop_session.sh"
require_tools Xvfb openbox xdotool xclip timeout

# Without a display, and with one that cannot be reached, the program ends
# with its one line and status 1 (and Qt's own abort never shows).
expect_no_display() {
    local label=$1 status=0
    shift
    env "$@" "$vorlix" > "$scratch/out" 2> "$scratch/err" < /dev/null || status=$?
    [ "$status" -eq 1 ] || fail "$label: exit status $status, wanted 1"
    [ ! -s "$scratch/out" ] || fail "$label: wrote to standard output"
    printf 'vorlix: cannot open the display\n' | cmp -s - "$scratch/err" ||
        fail "$label: standard error holds: $(cat "$scratch/err")"
    echo "desktop_run: $label: ok"
}
expect_no_display "no display" -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
expect_no_display "unreachable display" -u WAYLAND_DISPLAY DISPLAY=:9999

start_desktop

# ----------------------------------------------------------- the program

# The RFC 2289 vector of an algorithm, pass phrase, seed and count: the
# hex form or the six words.
vector() {
    local algorithm=$1 phrase=$2 seed=$3 count=$4 form=$5 line
    line=$(grep -E "^$algorithm +$phrase +$seed +$count " "$vectors") || fail "no vector $*"
    # shellcheck disable=SC2086
    set -- $line
    shift $(($# - 10))
    if [ "$form" = hex ]; then echo "$1 $2 $3 $4"; else echo "$5 $6 $7 $8 $9 ${10}"; fi
}

clipboard_is() {
    cmp -s <(timeout 5 xclip -o -selection clipboard) "$1"
}

# Waits until another program reads exactly the expected bytes from the
# clipboard.
expect_clipboard() {
    local label=$1
    printf '%s' "$2" > "$scratch/expected"
    if ! wait_until 10 clipboard_is "$scratch/expected"; then
        timeout 5 xclip -o -selection clipboard > "$scratch/got" 2> /dev/null || true
        fail "$label: the clipboard holds $(od -An -tx1 "$scratch/got" | tr -d '\n')," \
            "wanted $(od -An -tx1 "$scratch/expected" | tr -d '\n')"
    fi
    echo "desktop_run: $label: ok"
}

# ---------------------------------------------------------- first run

start_program

# MD5, six words, line feed: "This is a test." with 99 test.
md5
words
lf
params
type_text '99 test'
secret
type_text 'This is a test.'
# The secret never leaves its field: selecting, copying and cutting it
# reach neither selection, and leave it as it was.
xdotool key ctrl+a ctrl+c ctrl+Insert ctrl+x shift+Delete
sleep 0.3
for selection in primary clipboard; do
    held=$(timeout 5 xclip -o -selection "$selection" 2> /dev/null || true)
    [[ $held != *'is a test'* ]] || fail "the secret reached the $selection selection"
done
echo "desktop_run: the secret stays in its field: ok"
compute
copy
expect_clipboard "MD5 words + LF" "$(vector MD5 'This is a test\.' TeSt 99 words)"$'\n'

# The secret field was emptied by Compute: type it again. Hex with CR.
hex
cr
secret
type_text 'This is a test.'
compute
copy
expect_clipboard "MD5 hex + CR" "$(vector MD5 'This is a test\.' TeSt 99 hex)"$'\r'

# Another program puts a challenge on the clipboard; Fetch brings it into
# the parameters field, and SHA-1 words with no line end come out of it.
printf '99 alpha1' | xclip -quiet -selection clipboard > "$scratch/xclip.log" 2>&1 &
xclip_pid=$!
printf '99 alpha1' > "$scratch/challenge"
wait_until 10 clipboard_is "$scratch/challenge" || fail "xclip did not fill the clipboard"
fetch
sha1
words
none
secret
type_text 'AbCdEfGhIjK'
compute
copy
expect_clipboard "Fetch, SHA1 words, no line end" "$(vector SHA1 AbCdEfGhIjK alpha1 99 words)"
xclip_pid=''

# The user moves the window, then presses Escape.
xdotool windowmove "$window" 333 222
sleep 0.3
timeout 10 xdotool windowactivate --sync "$window" || fail "the window cannot be activated"
xdotool key Escape
wait_for_exit

profile=$XDG_CONFIG_HOME/VORLIX.ini
[ -f "$profile" ] || fail "no profile was written"
grep -qx 'HashAlg=data:02000000' "$profile" || fail "profile: algorithm is not SHA1"
grep -qx 'AppendStr=data:00000000' "$profile" || fail "profile: line end is not NONE"
grep -qx 'DispWord=data:01000000' "$profile" || fail "profile: display is not words"
grep -qx 'Params=text:99 alpha1' "$profile" || fail "profile: parameters are not the fetched ones"
if grep -q 'This is a test\|AbCdEfGhIjK' "$profile"; then fail "profile: holds a secret"; fi
position=$(grep '^POINT=' "$profile")
[ "$position" != 'POINT=data:6400000064000000' ] || fail "profile: the move was not stored"
echo "desktop_run: profile after Escape: ok ($position)"

# -------------------------------------------------------- second run

# The stored position comes back exactly; the frame's close button (Alt+F4
# through the window manager) ends the program as well.
start_program
xdotool key alt+F4
wait_for_exit
[ "$(grep '^POINT=' "$profile")" = "$position" ] ||
    fail "position changed over a run: $position, then $(grep '^POINT=' "$profile")"
echo "desktop_run: position round trip and close button: ok"
echo "desktop_run: 1 passed, 0 failed"

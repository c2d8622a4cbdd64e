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
require_tools Xvfb openbox xdotool xclip xwd timeout

# Without a display, and with one that cannot be reached, the program ends
# with status 1 and its line (and Qt's own abort never shows). Without one
# at all, a second line points to the command line.
no_display_line='vorlix: cannot open the display'
command_line_hint='vorlix: to compute in a terminal, give the challenge: vorlix otp-md5 499 ke1234 (see vorlix --help)'
expect_no_display() {
    local label=$1 expected=$2 status=0
    shift 2
    env "$@" "$vorlix" > "$scratch/out" 2> "$scratch/err" < /dev/null || status=$?
    [ "$status" -eq 1 ] || fail "$label: exit status $status, wanted 1"
    [ ! -s "$scratch/out" ] || fail "$label: wrote to standard output"
    printf '%s\n' "$expected" | cmp -s - "$scratch/err" ||
        fail "$label: standard error holds: $(cat "$scratch/err")"
    echo "desktop_run: $label: ok"
}
expect_no_display "no display" "$no_display_line"$'\n'"$command_line_hint" \
    -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
expect_no_display "unreachable display" "$no_display_line" -u WAYLAND_DISPLAY DISPLAY=:9999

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
# The copy asks clipboard managers to keep it out of their history.
hint=$(timeout 5 xclip -o -selection clipboard -t x-kde-passwordManagerHint 2> /dev/null || true)
[ "$hint" = secret ] || fail "the copy carries no password hint (got '$hint')"
echo "desktop_run: password hint: ok"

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

# ------------------------------------------------ challenges from servers

# A server prints its challenge with the algorithm first, and another
# program puts the whole line on the clipboard. Fetch and Compute take it
# without editing: the line picks its algorithm (title, button, profile)
# and its seed is lower-cased, so RFC 2289's values come out of the seeds
# as the RFC prints them.

# Offers text on the clipboard from another program, as a terminal does.
offer_clipboard() {
    printf '%s' "$1" | xclip -quiet -selection clipboard > "$scratch/xclip.log" 2>&1 &
    xclip_pid=$!
    printf '%s' "$1" > "$scratch/challenge"
    wait_until 10 clipboard_is "$scratch/challenge" || fail "xclip did not fill the clipboard"
}

expect_title() {
    local got
    got=$(xdotool getwindowname "$window")
    [ "$got" = "$title [$2]" ] || fail "$1: the title reads \"$got\""
}

# The profile says SHA1 from the first run; the line says MD5.
start_program
words
lf
autodecrement
offer_clipboard $'otp-md5 99 TeSt ext, Response: \n'
fetch
secret
type_text 'This is a test.'
compute
copy
expect_clipboard "otp-md5 line, words + LF" "$(vector MD5 'This is a test\.' TeSt 99 words)"$'\n'
xclip_pid=''
expect_title "otp-md5 line" MD5

# The choice stays: a plain challenge typed next is computed with MD5.
params
xdotool key ctrl+a
type_text '0 test'
secret
type_text 'This is a test.'
compute
copy
expect_clipboard "plain line after it, MD5" "$(vector MD5 'This is a test\.' TeSt 0 words)"$'\n'

# An upper-case prefix, a mixed-case seed, hex with CR.
hex
cr
offer_clipboard 'OTP-SHA1 99 AlPhA1 ext'
fetch
secret
type_text 'AbCdEfGhIjK'
compute
copy
expect_clipboard "OTP-SHA1 line, hex + CR" "$(vector SHA1 AbCdEfGhIjK alpha1 99 hex)"$'\r'
xclip_pid=''
expect_title "OTP-SHA1 line" SHA1

xdotool key Escape
wait_for_exit
grep -qx 'HashAlg=data:02000000' "$profile" || fail "profile: the line's algorithm is not stored"
grep -qx 'Params=text:OTP-SHA1 98 AlPhA1 ext' "$profile" ||
    fail "profile: parameters are $(grep '^Params=' "$profile")"
echo "desktop_run: challenges from servers: ok"

# ------------------------------------------------------- the keyboard

# The arrow keys choose within a radio group, around its ends and never
# into the next group; the secret typed and Enter pressed computes. The
# passphrase field starts empty, so only that computation can fill the
# clipboard with this vector.
start_program
words
params
xdotool key ctrl+a
type_text '99 test'
sha1
xdotool key Down Down # SHA1, around to MD4, then MD5
none
xdotool key Right Right # NONE, around to CR, then LF
secret
type_text 'This is a test.'
xdotool key Return
copy
expect_clipboard "arrows to MD5 and LF, Enter computes" \
    "$(vector MD5 'This is a test\.' TeSt 99 words)"$'\n'
xdotool key Escape
wait_for_exit
grep -qx 'HashAlg=data:01000000' "$profile" || fail "profile: the arrows did not store MD5"
grep -qx 'AppendStr=data:02000000' "$profile" || fail "profile: the arrows did not store LF"
echo "desktop_run: the keyboard's choices in the profile: ok"

# ------------------------------------------ the keyboard login, long work

# A login with the keyboard alone: the focus starts in the parameters,
# Tab goes on to the secret, Enter computes, the next Enter copies (the
# line end is LF, from the run before).
start_program
xdotool key ctrl+a
type_text 'otp-md5 99 TeSt'
xdotool key Tab
type_text 'This is a test.'
xdotool key Return Return
login_passphrase="$(vector MD5 'This is a test\.' TeSt 99 words)"$'\n'
expect_clipboard "the keyboard login: challenge, Tab, secret, Enter, Enter" "$login_passphrase"

# A computation too long to wait for runs between the window's other work:
# its progress repaints, another program's paste of what the window
# copied is answered at once, and Escape stops it with the parameters as
# they were (the next Escape closes the window, which stores them).
params
xdotool key ctrl+a
type_text 'otp-md4 400000000 x'
xdotool key Tab
type_text 'This is a test.'
xdotool key Return
sleep 0.5
xwd -id "$window" -silent > "$scratch/progress1.xwd"
# The status line moves on by whole percents, each a fraction of a second
# here and a few seconds in a sanitizer build on a busy machine.
window_moved_on() {
    xwd -id "$window" -silent > "$scratch/progress2.xwd" &&
        ! cmp -s "$scratch/progress1.xwd" "$scratch/progress2.xwd"
}
wait_until 30 window_moved_on || fail "the window showed no progress while it computed"
printf '%s' "$login_passphrase" > "$scratch/expected"
timeout 1 xclip -o -selection clipboard > "$scratch/got" ||
    fail "another program's paste got no answer within a second while the window computed"
cmp -s "$scratch/got" "$scratch/expected" || fail "the paste while computing got another text"
xdotool key Escape
sleep 0.5
kill -0 "$vorlix_pid" 2> /dev/null || fail "Escape ended the program instead of the computation"
xdotool key Escape
wait_for_exit
grep -qx 'Params=text:otp-md4 400000000 x' "$profile" ||
    fail "profile: parameters after the stop are $(grep '^Params=' "$profile")"
echo "desktop_run: a long computation repaints, answers a paste and stops on Escape: ok"

# ------------------------------------------------ placement on the screen

# A position in the profile, given as the 16 hex digits of its data.
store_position() {
    sed -i "s/^POINT=.*/POINT=data:$1/" "$profile"
}

# The profile's position: x and y, each 4 bytes little-endian and signed.
stored_position() {
    local hex half value
    hex=$(sed -n 's/^POINT=data:\([0-9a-f]\{16\}\)$/\1/p' "$profile")
    [ -n "$hex" ] || fail "profile: no position"
    for half in "${hex:0:8}" "${hex:8:8}"; do
        value=$((16#${half:6:2}${half:4:2}${half:2:2}${half:0:2}))
        ((value < 2 ** 31)) || value=$((value - 2 ** 32))
        printf '%s ' "$value"
    done
}

# Starts the program on the stored position, closes it at once and checks
# the frame's lower-left corner (x, y) it stored against the bounds:
#   placed LABEL MIN_X MAX_X MIN_Y MAX_Y
# The bounds may use WIDTH and HEIGHT, the window's size without its frame
# (in the screen's pixels), and SCALE.
placed() {
    local label=$1 x y
    start_program
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool key alt+F4
    wait_for_exit
    read -r x y <<< "$(stored_position)"
    (($2 <= x && x <= $3 && $4 <= y && y <= $5)) ||
        fail "$label: the window was at $x, $y (size ${WIDTH}x$HEIGHT), wanted x in [$2, $3], y in [$4, $5]"
    echo "desktop_run: $label: ok ($x, $y)"
}

# Far beyond the top right corner: fully on the 1280 x 1024 screen, in that
# corner (the window manager's frame is a few pixels wide, its title bar
# some rows high).
store_position b80b0000b80b0000 # 3000, 3000
SCALE=1
placed "off-screen position, into the corner" \
    '1280 - WIDTH - 10' '1280 - WIDTH' '1024 - HEIGHT - 50' '1024 - HEIGHT - 1'
# A place near the top of the screen at scale 1 is off the screen at scale
# 2, where the screen is 640 x 512 of Qt's pixels.
store_position 84030000bc020000 # 900, 700
SCALE=2
QT_SCALE_FACTOR=$SCALE placed "a scale 1 position at scale 2, onto the screen" \
    '0' '640 - WIDTH / SCALE' '0' '512 - HEIGHT / SCALE - 1'

# ------------------------------------------------- the command line's copy

# vorlix --copy prints the passphrase and leaves it on the clipboard with
# the line end the window chose (LF, from the run before) and the password
# hint; the command ends at once, even under $(...), while a process of its
# own offers the text until another program copies.
copy_out=$(printf 'This is a test.\n' |
    timeout 20 setsid -w "$vorlix" --copy otp-md5 99 TeSt 2> "$scratch/copy.err") ||
    fail "vorlix --copy: exit status $?: $(cat "$scratch/copy.err")"
[ "$copy_out" = "$(vector MD5 'This is a test\.' TeSt 99 words)" ] ||
    fail "vorlix --copy printed '$copy_out'"
[ ! -s "$scratch/copy.err" ] || fail "vorlix --copy wrote: $(cat "$scratch/copy.err")"
expect_clipboard "vorlix --copy" "$(vector MD5 'This is a test\.' TeSt 99 words)"$'\n'
hint=$(timeout 5 xclip -o -selection clipboard -t x-kde-passwordManagerHint 2> /dev/null || true)
[ "$hint" = secret ] || fail "vorlix --copy: no password hint (got '$hint')"
offering=$(pgrep -f -- "--copy otp-md5 99 TeSt") || fail "vorlix --copy: nobody offers the text"
printf 'another copy' | xclip -selection clipboard
wait_until 10 bash -c "! kill -0 $offering" ||
    fail "vorlix --copy still offers after another program copied"
echo "desktop_run: the command line's copy: ok"
echo "desktop_run: 1 passed, 0 failed"

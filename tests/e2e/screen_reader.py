#!/usr/bin/python3
"""Reads the running program over AT-SPI as a screen reader reads it.

    screen_reader.py MARKER

The program's main window must be showing, with its first-run settings,
on the display and accessibility bus of the environment. The read:

1. The main window's tree: each window and control in its role, named,
   with its description, labelled-by and label-for relations and check
   state, in reading order, the radio buttons inside their group boxes.
2. With every event of the program listened to, driven with xdotool as a
   user drives it: MARKER typed into the secret field, whose text is then
   one '*' for each character and whose every event carries '*' only;
   MD5 clicked, and the window's new title announced as its new name;
   the parameters typed and Compute clicked, and the status announced
   (the status bar's name changes and a notification with its text
   shows); Fetch clicked twice with no text on the clipboard, and the
   same refusal announced each time.
3. The About box's tree, read from the top down, its icon named; then
   its OK clicked.
4. Nowhere, in any text, name, description or event, any three
   neighbouring characters of MARKER.

Then Exit is clicked. Status 0 when all holds, 1 with what did not on
standard error, 77 when the registry cannot be reached.
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TITLE = "OTP One-Time Passphrase Generator"

MAIN_TREE = f"""\
dialog '{TITLE}'
  label 'Enter OTP Parameters:' label-for 'Enter OTP Parameters'
  text 'Enter OTP Parameters' labelled-by 'Enter OTP Parameters:' editable
  push button '-1' described 'Lower the sequence number by one'
  label 'Secret Password:' label-for 'Secret Password'
  password text 'Secret Password' labelled-by 'Secret Password:' editable
  label 'One-Time Passphrase:' label-for 'One-Time Passphrase'
  text 'One-Time Passphrase' labelled-by 'One-Time Passphrase:' editable
  panel 'Display As' label-for 'Words, Hex'
    radio button 'Words' labelled-by 'Display As' checked
    radio button 'Hex' labelled-by 'Display As'
  panel 'Hash Algorithm' label-for 'MD4, MD5, SHA1'
    radio button 'MD4' labelled-by 'Hash Algorithm' checked
    radio button 'MD5' labelled-by 'Hash Algorithm'
    radio button 'SHA1' labelled-by 'Hash Algorithm'
  push button 'Compute One-Time Passphrase'
  push button 'Copy Passphrase to Clipboard'
  push button 'Fetch OTP Params from Clipboard'
  panel 'Append to Clipboard Copy' label-for 'CR, LF, NONE'
    radio button 'CR' labelled-by 'Append to Clipboard Copy'
    radio button 'LF' labelled-by 'Append to Clipboard Copy'
    radio button 'NONE' labelled-by 'Append to Clipboard Copy' checked
  check box 'Automatic Decrement'
  push button 'About...'
  push button 'Exit'
  status bar 'Fetch or type the challenge, then type your secret pass phrase.'
    notification 'Fetch or type the challenge, then type your secret pass phrase.'
"""

ABOUT_TITLE = "About VORLIX  (OS/2 One-Time Passphrase Generator)"
ABOUT_TREE = f"""\
dialog '{ABOUT_TITLE}' modal
  label 'One-Time Passphrase Generator'
  image 'VORLIX'
  label 'Derived from an RFC 2289 OTP calculator'
  label 'Digests: RFC 1320, RFC 1321, FIPS 180-1'
  label 'OS/2 GUI: 1.1.0.1 29-Sep-1997'
  label 'This version: the VORLIX developers'
  push button 'OK'
"""

# The marker is shorter than RFC 2289's ten characters, which the status says.
COMPUTED = ("Computed MD5 for sequence 99, as six words. "
            "RFC 2289 asks for a secret of at least 10 characters.")
NOTHING_FETCHED = "The clipboard holds no text; nothing was fetched."

problems = []


def problem(text):
    problems.append(text)
    print("screen_reader.py: " + text, file=sys.stderr)


def wait_for(find, seconds, what):
    """What find() gives once it gives something, within seconds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    problem("waited %d s in vain for %s" % (seconds, what))
    return None


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def targets(node, kind):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == kind:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def read_tree(node, depth=0):
    """The lines of a window's tree as the tests above write them."""
    role = node.getRoleName()
    line = "  " * depth + "%s '%s'" % (role, node.name)
    if node.description:
        line += " described '%s'" % node.description
    labelled_by = targets(node, pyatspi.RELATION_LABELLED_BY)
    if labelled_by:
        line += " labelled-by '%s'" % ", ".join(labelled_by)
    label_for = targets(node, pyatspi.RELATION_LABEL_FOR)
    if label_for:
        line += " label-for '%s'" % ", ".join(label_for)
    state = node.getState()
    for name, flag in (("checked", pyatspi.STATE_CHECKED), ("modal", pyatspi.STATE_MODAL)):
        if state.contains(flag):
            line += " " + name
    if role in ("text", "password text") and state.contains(pyatspi.STATE_EDITABLE):
        line += " editable"
    lines = [line]
    for child in children(node):
        lines += read_tree(child, depth + 1)
    return lines


def expect_tree(window, expected, what):
    got = "\n".join(read_tree(window)) + "\n"
    if got != expected:
        problem("%s reads\n%s\nwanted\n%s" % (what, got, expected))
    else:
        print("screen_reader.py: %s reads as it should" % what)


def find(node, role, name=None):
    if node.getRoleName() == role and (name is None or node.name == name):
        return node
    for child in children(node):
        found = find(child, role, name)
        if found:
            return found
    return None


def texts(node):
    """Every text, name and description of a tree."""
    found = [node.name or "", node.description or ""]
    if "Text" in pyatspi.listInterfaces(node):
        found.append(node.queryText().getText(0, -1))
    for child in children(node):
        found += texts(child)
    return found


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=20)


def click(node):
    x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")


class Events:
    """Every event of the program, in words, while the steps run."""

    KINDS = ["object:text-changed", "object:text-caret-moved", "object:text-selection-changed",
             "object:property-change", "object:state-changed", "object:children-changed",
             "focus:", "window:"]

    def __init__(self):
        self.seen = []
        pyatspi.Registry.registerEventListener(self.hear, *self.KINDS)

    def hear(self, event):
        try:
            source = event.source
            role, name = source.getRoleName(), source.name
        except Exception:  # the source went while the event came
            role, name = "?", "?"
        data = event.any_data
        self.seen.append({"type": event.type, "role": role, "name": name, "source": event.source,
                          "detail1": event.detail1, "detail2": event.detail2,
                          "data": "" if data is None else str(data)})

    def of(self, kind, role):
        return [e for e in self.seen if e["type"].startswith(kind) and e["role"] == role]

    def run(self, steps, pause=0.8):
        """Runs each step, then pause seconds of listening, in the loop."""
        queue = list(steps)

        def next_step():
            if not queue:
                pyatspi.Registry.stop()
                return False
            queue.pop(0)()
            return True

        # The program learns of the listeners first.
        GLib.timeout_add(int(pause * 1000), next_step)
        GLib.timeout_add_seconds(100, lambda: problem("the steps took too long") or
                                 pyatspi.Registry.stop())
        pyatspi.Registry.start()


def runs_of(marker, length=3):
    return [marker[i:i + length] for i in range(len(marker) - length + 1)]


def carries(text, marker):
    return any(run in text for run in runs_of(marker))


def main():
    marker = sys.argv[1]
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
    except Exception as error:
        print("screen_reader.py: no registry: %s" % error, file=sys.stderr)
        return 77

    def program():
        for app in children(desktop):
            if app is not None and app.name == "vorlix":
                return app
        return None

    app = wait_for(program, 20, "the program on the registry")
    if app is None:
        return 1
    main_window = wait_for(lambda: find(app, "dialog", TITLE), 10, "the main window")
    if main_window is None:
        return 1
    expect_tree(main_window, MAIN_TREE, "the main window")

    secret = find(main_window, "password text")
    params = find(main_window, "text", "Enter OTP Parameters")
    md5 = find(main_window, "radio button", "MD5")
    compute = find(main_window, "push button", "Compute One-Time Passphrase")
    fetch = find(main_window, "push button", "Fetch OTP Params from Clipboard")
    status = find(main_window, "status bar")
    about_button = find(main_window, "push button", "About...")
    if None in (secret, params, md5, compute, fetch, status, about_button):
        problem("a control to drive is missing")
        return 1

    events = Events()
    read_secret = {}

    def read_the_secret_field():
        text = secret.queryText()
        read_secret.update(text=text.getText(0, -1), count=text.characterCount,
                           caret=text.caretOffset)

    about = {}

    def read_about():
        box = wait_for(lambda: find(app, "dialog", ABOUT_TITLE), 10, "the About box")
        if box is not None:
            about["lines"] = "\n".join(read_tree(box)) + "\n"
            about["texts"] = texts(box)
            # Closed with a click, not with Escape: Qt's bridge holds a copy
            # of each key event until the registry answers, and drops it
            # unfreed when the window it was for has gone by then (Escape's
            # release, once the press has closed the box), which the leak
            # check of a sanitizer build then reports.
            click(find(box, "push button", "OK"))
        else:
            xdotool("key", "Escape")

    events.run([
        lambda: click(secret),
        lambda: xdotool("type", "--delay", "60", marker),
        read_the_secret_field,
        lambda: click(md5),
        lambda: click(params),
        lambda: xdotool("type", "--delay", "30", "99 test"),
        lambda: click(compute),
        lambda: click(fetch),
        lambda: click(fetch),
        lambda: click(about_button),
        read_about,
    ])
    tree_texts = texts(main_window) + about.get("texts", [])

    # The secret field: placeholders only, one for each character.
    stars = "*" * len(marker)
    if read_secret != {"text": stars, "count": len(marker), "caret": len(marker)}:
        problem("the secret field read %s after typing, wanted %s, %d characters, caret at the end"
                % (read_secret, stars, len(marker)))
    secret_events = [e for e in events.seen if e["role"] == "password text"]
    inserted = [e["data"] for e in secret_events if e["type"] == "object:text-changed:insert"]
    if inserted[:len(marker)] != ["*"] * len(marker):
        problem("typing into the secret field told %s, wanted one '*' for each key" % inserted)
    removed = [e["data"] for e in secret_events if e["type"] == "object:text-changed:delete"]
    if removed != [stars]:
        problem("emptying the secret field told %s, wanted %s" % (removed, stars))
    for event in secret_events:
        if event["type"].startswith("object:text-changed") and set(event["data"]) - {"*"}:
            problem("the secret field sent %s" % event)
    print("screen_reader.py: the secret field said %d keys and its emptying, in '*'"
          % len(inserted))

    # The title, and the status after each command.
    renamed = [e["source"].name for e in events.of("object:property-change:accessible-name",
                                                   "dialog")]
    if TITLE + " [MD5]" not in renamed:
        problem("no name change of the window to its new title: %s" % renamed)
    if not events.of("object:property-change:accessible-name", "status bar"):
        problem("the status bar's name never changed")
    shown = [e["name"] for e in events.of("object:state-changed:showing", "notification")
             if e["detail1"] == 1]
    wanted = [COMPUTED, NOTHING_FETCHED, NOTHING_FETCHED]
    if shown != wanted:
        problem("the notifications that showed: %s, wanted %s" % (shown, wanted))
    else:
        print("screen_reader.py: the status was announced after each command: %s" % shown)

    if "lines" in about and about["lines"] != ABOUT_TREE:
        problem("the About box reads\n%s\nwanted\n%s" % (about["lines"], ABOUT_TREE))
    elif "lines" in about:
        print("screen_reader.py: the About box reads from the top down")

    # Nothing of the secret anywhere.
    for event in events.seen:
        if carries(" ".join(str(v) for k, v in event.items() if k != "source"), marker):
            problem("an event carries the secret: %s" % event)
    for text in tree_texts:
        if carries(text, marker):
            problem("a text carries the secret: %r" % text)
    print("screen_reader.py: %d events heard, none with the secret" % len(events.seen))

    click(find(main_window, "push button", "Exit"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

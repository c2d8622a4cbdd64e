// The command line's copy to the desktop clipboard.
#pragma once

namespace cli {

// Puts text, with the line end and the password hint of the dialog's copy,
// on the desktop clipboard, and keeps offering it from a process of its
// own until another program copies: a desktop clipboard holds only what
// a running program offers, and the command ends at once. Returns when
// the text is on the clipboard; false, with the reason in problem, when
// there is no display or the copy failed.
bool copy_in_background(const char *text, const char *&problem);

} // namespace cli

// The command line's copy to the desktop clipboard.
#pragma once

#include "base/secret_buffer.h"

namespace cli {

// Puts text, with the line end and the password hint of the dialog's copy,
// on the desktop clipboard, and keeps offering it from a process of its
// own (a desktop clipboard holds only what a running program offers, and
// the command ends at once) for seconds, or until another program copies.
// When the time is up the offering process empties the clipboard, so that
// nothing of the offer stays there. That process keeps the text in a
// locked buffer of its own and wipes its copy of text; nothing it says
// (the desktop's own messages included) reaches the terminal. Returns when
// the text is on the clipboard; false, with the reason in problem, when
// there is no display or the desktop did not take the offer, and then no
// process is left offering.
bool copy_in_background(base::SecretBuffer &text, int seconds, const char *&problem);

} // namespace cli

// The main dialog: its procedure and the two helpers that belong to it.
#pragma once

#include "platform/api/pmwin.h"

// The procedure of template DLG_MAIN: the options mirror appSettings,
// the commands compute, copy, fetch, decrement, show the About box and
// close, and the status line tells what each of the first four did;
// WM_CLOSE stores the position and the parameters, then posts WM_QUIT.
// The passphrase on show is always that of the parameters and choices on
// show: a change of either takes it away. A computation that takes more
// than a moment runs in slices on a timer, shows its progress, and stops
// on Escape, on its button (which reads Stop meanwhile) or on the close.
MRESULT MainDialogProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2);

// Names the algorithm of appSettings in mainWindow's title.
void update_title();

// Lowers the sequence number of dialog's parameters field by one and says
// so in the status line. A plain challenge is rebuilt as "<number> <seed>";
// one that names its algorithm ("otp-md5 497 lo2763 ext") keeps all but
// its number. Leaves the field unchanged, saying why, when its text is no
// challenge (see parse_challenge), when the number is 0 or 1, and when the
// rebuilt text would be longer than 127 characters. True when it lowered.
bool decrement_sequence(HWND dialog);

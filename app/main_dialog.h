// The main dialog: its procedure and the two helpers that belong to it.
#pragma once

#include "platform/api/pmwin.h"

// The procedure of template DLG_MAIN: the options mirror appSettings,
// the commands compute, copy, fetch, decrement, show the About box and
// close; WM_CLOSE stores the position and the parameters, then posts
// WM_QUIT.
MRESULT MainDialogProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2);

// Names the algorithm of appSettings in mainWindow's title.
void update_title();

// Lowers the sequence number of dialog's parameters field by one and
// rebuilds the field as "<number> <seed>". Leaves the field unchanged when
// its text does not start with a number (an optional "+" and decimal
// digits, at most 4294967295) followed by a seed word, when the number is
// 0 or 1, and when the rebuilt text would be longer than 127 characters.
void decrement_sequence(HWND dialog);

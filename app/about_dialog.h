// The About box, run modally by the main dialog.
#pragma once

#include "platform/api/pmwin.h"

// The procedure of template DLG_ABOUT: OK dismisses the box, everything
// else is the default dialog procedure's.
MRESULT AboutDialogProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2);

/*
 * Answers the box's messages: OK ends it with TRUE, while any other command leaves the switch for
 * the default procedure.
 */
#include "app/about_dialog.h"

MRESULT AboutDialogProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
    switch (message) {
    case WM_INITDLG:
        return MRFROMLONG(TRUE); // no focus is set
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            WinDismissDlg(dialog, TRUE);
            return MRFROMLONG(0);
        }
        break;
    }
    return WinDefDlgProc(dialog, message, mp1, mp2);
}

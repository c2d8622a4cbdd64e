// The program's three globals, each set once by main and valid for the
// rest of the run.
#pragma once

#include "platform/api/os2def.h"

class OtpSettings;

extern HAB appAnchor;            // anchor block of the program's one thread
extern OtpSettings *appSettings; // the one settings object
extern HWND mainWindow;          // the main dialog; null while it handles WM_INITDLG

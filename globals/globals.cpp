/*
 * Defines the shared globals, null before and after a Session.
 */
#include "globals/globals.h"

HAB appAnchor = NULLHANDLE;
OtpSettings *appSettings = nullptr;
HWND mainWindow = NULLHANDLE;

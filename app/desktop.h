// The program on the desktop: the main dialog and its message loop.
#pragma once

// Opens the main dialog with the stored settings, runs the message loop
// until the dialog closes, writes the settings back, and gives the exit
// status: 0, or 1 (with its line on standard error) when there is no
// display or the main dialog cannot be made.
int run_desktop();

// Text between the main dialog and the clipboard, in the CF_TEXT format.
#pragma once

// Puts text, followed by the line end of appSettings->appendText() (none
// for a value outside 0..2), on the clipboard, in a shared block that then
// belongs to the clipboard. Returns 1, or 0 when the block cannot be had,
// in which case the clipboard keeps what it held.
int clipboard_copy(const char *text);

// Copies the clipboard's text, at most size - 1 characters and a
// terminator, into buffer and returns the number of characters copied: 0
// when the clipboard cannot be opened, holds no text or an empty one, and
// when size is 0 (nothing is written then).
unsigned clipboard_fetch(char *buffer, unsigned size);

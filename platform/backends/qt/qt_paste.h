// Where a paste into the secret field comes from, and what it leaves.
//
// On X11 the field asks the selection's owner itself, over a connection of
// its own (qt_x11_paste.h): the text goes from the socket into a
// base::SecretBuffer and through none of Qt's or libxcb's buffers.
// Elsewhere (Wayland, and a selection that the program owns, whose text
// Qt holds already) Qt's clipboard is the only way in: its bytes are taken
// as UTF-8 and moved into a SecretBuffer at once, and the array that Qt
// hands on is wiped when it is the reader's alone. What Qt keeps of its
// own is out of reach: on Wayland the data offer keeps the bytes that it
// read until the clipboard changes, and frees them unwiped.
#pragma once

#include "base/secret_buffer.h"

#include <cstddef>
#include <cstdint>

namespace platform::qt {

// Ctrl+V and Shift+Insert paste the clipboard; the middle button the
// primary selection.
enum class PasteSelection { clipboard, primary };

struct PasteRequest {
    PasteSelection selection;
    std::uint32_t time; // the X server's time of the key or click; 0: now
    std::size_t most;   // bytes of the text to read at most
};

// What a read of a selection's text gave.
enum class PasteStatus {
    text,    // the text's first bytes are in PastedBytes
    none,    // the selection holds no text (no owner, or no form of text)
    tooLong, // the owner sends the text in parts: more than a field takes
    failed,  // no answer in time, or the desktop cannot be asked
};

enum class PasteEncoding {
    utf8,
    latin1,       // ISO 8859-1, an X11 STRING
    compoundText, // an X11 COMPOUND_TEXT: ISO 8859-1 until its first escape
};

struct PastedBytes {
    base::SecretBuffer bytes; // at most the request's most bytes
    PasteEncoding encoding = PasteEncoding::utf8;
    bool more = false; // the text goes on past bytes
};

// Reads the text of the request's selection into out: from the desktop,
// or from the stand-in that tests put in place.
PasteStatus read_paste(const PasteRequest &request, PastedBytes &out);

// The pasted text's first line, up to its first CR, LF or NUL, as UTF-8
// in line. text when it fits in room bytes; tooLong when it does not, or
// when it runs on past what was read; failed when the bytes are no text
// in their encoding (ill-formed UTF-8, a COMPOUND_TEXT escape). line holds
// nothing unless the answer is text.
PasteStatus paste_line(const PastedBytes &pasted, std::size_t room, base::SecretBuffer &line);

} // namespace platform::qt

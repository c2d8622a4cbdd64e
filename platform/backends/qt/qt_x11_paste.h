// Reading an X selection's text straight into locked memory, over a
// connection to the X server of the reader's own (xcb): Qt's connection
// and its buffers never see the text.
//
// The reader makes an unmapped InputOnly window and asks the owner to
// convert the selection to UTF8_STRING, else STRING, else TEXT, into a
// property of that window; it waits for the owner's SelectionNotify until
// the time is up. It then learns the property's type and size, and reads
// the text itself from the connection's socket, a part at a time into
// stack memory that is wiped, and on into the caller's SecretBuffer: had
// libxcb read that reply, the text would stay in the connection's input
// buffer, which libxcb frees unwiped with the connection. The property is
// deleted, the window destroyed and the connection closed however the
// read ends; no reply or event that xcb hands back holds any of the text.
#pragma once

#include "platform/backends/qt/qt_paste.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace platform::qt {

// Reads the text of the request's selection on display (null: $DISPLAY)
// into out, within wait. failed when the display cannot be reached, when
// the owner does not answer in time, or on any fault of the connection;
// tooLong for an incremental transfer (INCR), which owners use for texts
// far longer than any field; none when there is no owner or it has no
// text in a form read here. out.bytes holds at most request.most bytes;
// out.more says whether the text goes on.
PasteStatus read_x11_selection(const char *display, const PasteRequest &request,
                               std::chrono::milliseconds wait, PastedBytes &out);

// The reading of the text itself: receives the GetProperty reply to the
// request `sequence` (the low 16 bits are compared, as the protocol sends
// them) from the connection's socket, passing over the events, errors and
// replies of other requests that come before it, and appends the first
// `most` bytes of its value to bytes. False, adding nothing, when the
// request failed, the value is not of the given type in 8-bit format, or
// the connection breaks or stays silent past the deadline.
bool receive_property_value(int socket, unsigned int sequence, std::uint32_t type, std::size_t most,
                            std::chrono::steady_clock::time_point deadline,
                            base::SecretBuffer &bytes);

} // namespace platform::qt

// A seam for the secret field's tests: a stand-in for the desktop that a
// paste reads from, to give the field any answer an owner could give.
#pragma once

#include "platform/backends/qt/qt_paste.h"

namespace platform::qt::paste_testing {

using PasteSource = PasteStatus (*)(const PasteRequest &request, PastedBytes &out);

// Every paste from now on reads from source (null: the desktop again).
void replace_source(PasteSource source);

} // namespace platform::qt::paste_testing

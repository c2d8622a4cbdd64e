// What the core makes of a template's class and style bits for the
// display backend: the facts of a frame and of a control (backend.h),
// decided here once, so that no backend reads a style bit.
#pragma once

#include "platform/window/backend.h"

namespace platform {

// The facts of a frame with the template's WS_ and FS_ style bits and its
// FCF_ frame flags; modal: run by WinDlgBox.
FrameFacts frame_facts(ULONG style, ULONG frame_flags, bool modal);

// The facts of a control of class window_class (WC_BUTTON, WC_STATIC,
// WC_ENTRYFIELD) with the template's style bits. Each class reads its own
// bits only: BS_ for buttons, ES_ for entry fields, SS_ and DT_ for
// statics, where the same bit means different things.
ControlFacts control_facts(ULONG window_class, ULONG style);

} // namespace platform

// Starting Qt: whether a display is configured at all, checked before the
// application object exists, and the application object itself, made with
// a fixed argument list. Internal to the Qt backend.
#pragma once

#include <memory>

class QApplication;

namespace platform::qt {

// The program's name: Qt's whole argument list, and the name in the
// start-up failure message.
inline constexpr char programName[] = "vorlix";

// False when Qt's platform plugin cannot reach a display server for sure:
// no platform named (or xcb, or wayland) and none of DISPLAY and
// WAYLAND_DISPLAY set for it. Platforms that need no server (offscreen,
// vnc, ...) always pass.
bool displayConfigured();

// The application object. When Qt aborts while making it (its display
// cannot be opened after all), the process ends here instead, with the
// line "vorlix: cannot open the display" on standard error and status 1.
// Qt's other messages of that time are passed on once it is made.
std::unique_ptr<QApplication> startApplication();

} // namespace platform::qt

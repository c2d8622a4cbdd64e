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
// WAYLAND_DISPLAY set for it, nor (for Wayland) the default socket that
// Wayland clients use when WAYLAND_DISPLAY is unset,
// $XDG_RUNTIME_DIR/wayland-0. Platforms that need no server (offscreen,
// vnc, ...) always pass.
bool display_configured();

// True when the only display is a Wayland compositor at the default
// socket: no platform named, DISPLAY and WAYLAND_DISPLAY unset. Qt would
// try X11 then, so it is started on Wayland by name.
bool on_default_wayland_socket();

// The application object, on Wayland by name where on_default_wayland_socket
// says so. When Qt aborts while making it (its display
// cannot be opened after all), the process ends here instead, with the
// line "vorlix: cannot open the display" on standard error and status 1.
// Qt's other messages of that time are passed on once it is made.
std::unique_ptr<QApplication> start_application();

} // namespace platform::qt

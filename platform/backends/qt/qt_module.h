// What the desktop backend's module and its loader agree on.
#pragma once

namespace platform {
class Backend;
}

// The module's file, looked for beside the program and, installed, in the
// program's library folder.
inline constexpr char desktopModuleName[] = "vorlix-desktop.so";

// The one symbol the module exports: its backend, made on the first call.
inline constexpr char desktopModuleEntry[] = "vorlix_desktop_backend";
extern "C" platform::Backend *vorlix_desktop_backend();

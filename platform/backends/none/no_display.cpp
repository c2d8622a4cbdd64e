// The default backend of a build without the desktop module: there is
// none. Opening the display fails as it does where no display can be
// reached, and the first attempt says why, so that the caller's own
// message (the window cannot open, the copy cannot be made) reads right.
#include "platform/window/backend.h"

#include <cerrno>
#include <cstdio>

namespace platform {

Backend *default_backend() {
    static bool told = false;
    if (!told) {
        std::fprintf(stderr, "%s: this build has no desktop window\n",
                     program_invocation_short_name);
        told = true;
    }
    return nullptr;
}

} // namespace platform

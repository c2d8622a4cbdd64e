/*
 * Keeps one backend pointer for the process, never deleted here.
 */
#include "platform/window/backend_testing.h"
#include "platform/window/window_state.h"

namespace platform {
namespace {
Backend *installed = nullptr;
}

void set_backend(Backend *backend) {
    installed = backend;
}

Backend *current_backend() {
    // Null before first use and after set_backend(nullptr); either way the default is fetched once
    // and kept.
    if (installed == nullptr) {
        installed = default_backend();
    }
    return installed;
}

} // namespace platform

#include "platform/window/backend_testing.h"
#include "platform/window/window_state.h"

namespace platform {
namespace {
Backend *installed = nullptr;
}

void setBackend(Backend *backend) {
    installed = backend;
}

Backend *currentBackend() {
    if (installed == nullptr) {
        installed = defaultBackend();
    }
    return installed;
}

} // namespace platform

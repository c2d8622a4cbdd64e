// Presentation parameters: what the program tells a screen reader of a
// window beyond what the template says, kept by the core and handed to
// the backend whole after each change.
#include "platform/window/style_facts.h"
#include "platform/window/window_state.h"

#include <cstring>
#include <string_view>

namespace platform {
namespace {

bool is_static_text(const Window &window) {
    return !window.isFrame &&
           control_facts(window.windowClass, window.style).kind == ControlKind::staticText;
}

} // namespace

} // namespace platform

using namespace platform;

BOOL WinSetPresParam(HWND window, ULONG id, ULONG size, PVOID value) {
    Window *target = find_window(window);
    if (target == nullptr || (value == nullptr && size != 0)) {
        return FALSE;
    }
    Presentation next = target->presentation;
    switch (id) {
    case PP_DESCRIPTION: {
        const std::string_view text(static_cast<const char *>(value), size);
        next.description = text.substr(0, text.find('\0'));
        break;
    }
    case PP_STATUS: {
        ULONG status = 0;
        if (size != sizeof status || !is_static_text(*target)) {
            return FALSE;
        }
        std::memcpy(&status, value, sizeof status);
        next.status = status != 0;
        break;
    }
    default:
        return FALSE;
    }
    target->presentation = next;
    core().backend->setPresentation(window, target->presentation);
    return TRUE;
}

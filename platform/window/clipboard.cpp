// The clipboard: one for the process, over the backend's desktop
// clipboard. The core keeps who has it open, the block it took, and the
// copies of its text that it handed out while open.
#include "platform/window/shared_memory.h"
#include "platform/window/window_state.h"

#include <cstring>
#include <deque>

namespace platform {
namespace {

struct Clipboard {
    HAB owner = NULLHANDLE;         // the anchor that has it open
    const void *block = nullptr;    // the text block it took, if any
    std::deque<std::string> copies; // handed out by WinQueryClipbrdData
};

Clipboard &clipboard() {
    static Clipboard instance;
    return instance;
}

bool openBy(HAB hab) {
    return hab != NULLHANDLE && clipboard().owner == hab;
}

void releaseBlock() {
    if (clipboard().block != nullptr) {
        shared_memory::release(clipboard().block);
        clipboard().block = nullptr;
    }
}

void close() {
    for (std::string &copy : clipboard().copies) {
        base::secure_wipe(copy);
    }
    clipboard().copies.clear();
    clipboard().owner = NULLHANDLE;
    core().backend->clipboardClose();
}

} // namespace

void clipboardAnchorEnded(HAB anchor) {
    if (openBy(anchor)) {
        close();
    }
}

void clipboardShutdown() {
    releaseBlock();
    shared_memory::releaseAll();
}

} // namespace platform

using namespace platform;

BOOL WinOpenClipbrd(HAB hab) {
    if (core().anchors.find(hab) == nullptr || clipboard().owner != NULLHANDLE ||
        !core().backend->clipboardOpen()) {
        return FALSE;
    }
    clipboard().owner = hab;
    return TRUE;
}

BOOL WinCloseClipbrd(HAB hab) {
    if (!openBy(hab)) {
        return FALSE;
    }
    close();
    return TRUE;
}

BOOL WinEmptyClipbrd(HAB hab) {
    if (!openBy(hab)) {
        return FALSE;
    }
    core().backend->clipboardEmpty();
    releaseBlock();
    return TRUE;
}

BOOL WinSetClipbrdData(HAB hab, std::uintptr_t data, ULONG format, ULONG formatInfo) {
    const void *block = reinterpret_cast<const void *>(data);
    const std::size_t size = shared_memory::untakenSize(block);
    if (!openBy(hab) || format != CF_TEXT || (formatInfo & CFI_POINTER) == 0 || size == 0) {
        return FALSE;
    }
    // The text ends at its terminator, or at the end of the block.
    const char *bytes = static_cast<const char *>(block);
    std::string text(bytes, strnlen(bytes, size));
    core().backend->clipboardSetText(text);
    base::secure_wipe(text);
    releaseBlock();
    shared_memory::take(block);
    clipboard().block = block;
    return TRUE;
}

std::uintptr_t WinQueryClipbrdData(HAB hab, ULONG format) {
    if (!openBy(hab) || format != CF_TEXT) {
        return 0;
    }
    // Each copy lives until the clipboard closes, so earlier answers stay
    // valid; it is read in place, leaving no other copy behind.
    std::deque<std::string> &copies = clipboard().copies;
    copies.emplace_back();
    if (!core().backend->clipboardText(copies.back())) {
        copies.pop_back();
        return 0;
    }
    return reinterpret_cast<std::uintptr_t>(copies.back().c_str());
}

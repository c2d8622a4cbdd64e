// Windows: lookup and destruction, texts, check states, positions, the
// enabled, visible and focus states, and the procedure of the controls.
#include "platform/window/window_state.h"

#include "base/utf8.h"

#include <algorithm>
#include <cstring>

namespace platform {

Window *findWindow(HWND window) {
    return core().windows.find(window);
}

Window *findFrame(HWND window) {
    Window *found = findWindow(window);
    return found != nullptr && found->isFrame ? found : nullptr;
}

Window *findControl(HWND window) {
    Window *found = findWindow(window);
    return found != nullptr && !found->isFrame ? found : nullptr;
}

Window *frameOf(HWND window) {
    const Window *found = findWindow(window);
    return found == nullptr ? nullptr : findWindow(found->frame);
}

std::size_t limitOf(const Window &field) {
    return std::min<std::size_t>(field.textLimit, field.text.capacity());
}

bool isCheckable(const Window &window) {
    if (window.isFrame || window.windowClass != WC_BUTTON) {
        return false;
    }
    const ULONG kind = window.style & BS_KIND_MASK;
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
           kind == BS_AUTORADIOBUTTON;
}

POINTL framePosition(HWND frame) {
    Window *target = findFrame(frame);
    if (target == nullptr) {
        return POINTL{};
    }
    if (const std::optional<POINTL> now = core().backend->framePosition(frame)) {
        target->rect.x = now->x;
        target->rect.y = now->y;
    }
    return POINTL{target->rect.x, target->rect.y};
}

bool storeText(Window &window, std::string_view text) {
    std::string_view kept = text.substr(0, text.find('\0'));
    if (!window.isFrame && window.windowClass == WC_ENTRYFIELD) {
        kept = kept.substr(0, base::utf8_fit(kept, limitOf(window)));
    }
    window.text.assign(kept);
    return kept.size() != text.size();
}

void setText(HWND window, std::string_view text) {
    Window *target = findWindow(window);
    if (target == nullptr) {
        return;
    }
    storeText(*target, text);
    core().backend->setWindowText(window, target->text.view());
}

void setCheck(HWND control, int state) {
    Window *target = findControl(control);
    if (target == nullptr || !isCheckable(*target)) {
        return;
    }
    target->check = state != 0 ? 1 : 0;
    core().backend->setCheckState(control, target->check);
}

void setEnabled(HWND window, bool enabled) {
    if (Window *target = findWindow(window)) {
        target->enabled = enabled;
        core().backend->enableWindow(window, enabled);
    }
}

void setVisible(HWND window, bool visible) {
    if (Window *target = findWindow(window)) {
        target->visible = visible;
        core().backend->showWindow(window, visible);
    }
}

void setFocus(HWND control, FocusReason reason) {
    Window *target = findControl(control);
    Window *frame = frameOf(control);
    if (target == nullptr || frame == nullptr) {
        return;
    }
    frame->focus = control;
    core().backend->setFocus(control, reason);
}

void activate(HWND frame) {
    Window *target = findFrame(frame);
    if (target == nullptr) {
        return;
    }
    core().active = frame;
    core().backend->activateFrame(frame);
    if (target->focus != NULLHANDLE) {
        core().backend->setFocus(target->focus, FocusReason::Other);
    }
}

bool acceptsInput(HWND window) {
    const Window *target = findWindow(window);
    const Window *frame = frameOf(window);
    if (target == nullptr || frame == nullptr || !target->enabled || !target->visible ||
        !frame->enabled || !frame->visible) {
        return false;
    }
    // A showing system-modal frame takes the input of every frame made
    // before it; frames made after it (its own boxes) still get theirs.
    bool blocked = false;
    core().windows.forEach([&](LHANDLE handle, const Window &other) {
        if (other.isFrame && handle > target->frame && other.visible &&
            (other.style & FS_SYSMODAL) != 0) {
            blocked = true;
        }
    });
    return !blocked;
}

bool destroyWindow(HWND window) {
    Window *target = findWindow(window);
    if (target == nullptr) {
        return false;
    }
    if (!target->isFrame) {
        if (Window *frame = findWindow(target->frame)) {
            std::erase(frame->controls, window);
            if (frame->focus == window) {
                frame->focus = NULLHANDLE;
            }
        }
        core().windows.remove(window);
        core().backend->destroyWindow(window);
        return true;
    }
    // Owned frames go first, then the controls, then the frame itself.
    std::vector<HWND> owned;
    core().windows.forEach([&](LHANDLE handle, const Window &other) {
        if (other.isFrame && other.owner == window) {
            owned.push_back(handle);
        }
    });
    for (const HWND frame : owned) {
        destroyWindow(frame);
    }
    target = findWindow(window);
    if (target == nullptr) {
        return true;
    }
    const std::vector<HWND> controls = target->controls;
    for (const HWND control : controls) {
        destroyWindow(control);
    }
    if (core().active == window) {
        core().active = NULLHANDLE;
    }
    core().windows.remove(window);
    core().backend->destroyWindow(window);
    return true;
}

void destroyQueueWindows(HMQ queue) {
    std::vector<HWND> frames;
    core().windows.forEach([&](LHANDLE handle, const Window &window) {
        if (window.isFrame && window.queue == queue) {
            frames.push_back(handle);
        }
    });
    for (const HWND frame : frames) {
        destroyWindow(frame); // a no-op for a frame that went with its owner
    }
    if (Queue *target = core().queues.find(queue)) {
        target->messages.clear();
    }
}

MRESULT controlProcedure(HWND control, ULONG message, MPARAM mp1, MPARAM) {
    Window *target = findControl(control);
    if (target == nullptr) {
        return nullptr;
    }
    switch (message) {
    case BM_CLICK:
        // Exactly what the user's click does: the same checks, the same
        // notification or command, posted behind what waits.
        coreInput().clicked(control);
        return nullptr;
    case BM_SETCHECK: {
        if (!isCheckable(*target)) {
            return nullptr;
        }
        const int previous = target->check;
        setCheck(control, SHORT1FROMMP(mp1));
        return MRFROMLONG(static_cast<ULONG>(previous));
    }
    case BM_QUERYCHECK:
        return MRFROMLONG(isCheckable(*target) ? static_cast<ULONG>(target->check) : 0);
    case EM_SETTEXTLIMIT: {
        if (target->windowClass != WC_ENTRYFIELD) {
            return MRFROMLONG(FALSE);
        }
        target->textLimit = SHORT1FROMMP(mp1);
        core().backend->setTextLimit(control, target->textLimit);
        if (target->text.cutTo(limitOf(*target))) {
            core().backend->setWindowText(control, target->text.view());
        }
        return MRFROMLONG(TRUE);
    }
    default:
        return nullptr;
    }
}

} // namespace platform

using namespace platform;

BOOL WinDestroyWindow(HWND window) {
    return destroyWindow(window) ? TRUE : FALSE;
}

HWND WinWindowFromID(HWND parent, ULONG id) {
    const Window *frame = findFrame(parent);
    if (frame == nullptr) {
        return NULLHANDLE;
    }
    for (const HWND control : frame->controls) {
        if (static_cast<USHORT>(findWindow(control)->id) == static_cast<USHORT>(id)) {
            return control;
        }
    }
    return NULLHANDLE;
}

MRESULT WinSendDlgItemMsg(HWND dialog, ULONG item, ULONG message, MPARAM mp1, MPARAM mp2) {
    return WinSendMsg(WinWindowFromID(dialog, item), message, mp1, mp2);
}

BOOL WinSetDlgItemText(HWND dialog, ULONG item, PCSZ text) {
    return WinSetWindowText(WinWindowFromID(dialog, item), text);
}

BOOL WinSetWindowText(HWND window, PCSZ text) {
    if (findWindow(window) == nullptr) {
        return FALSE;
    }
    setText(window, text == nullptr ? std::string_view() : std::string_view(text));
    return TRUE;
}

ULONG WinQueryDlgItemText(HWND dialog, ULONG item, LONG size, PSZ buffer) {
    return static_cast<ULONG>(WinQueryWindowText(WinWindowFromID(dialog, item), size, buffer));
}

LONG WinQueryWindowText(HWND window, LONG size, PSZ buffer) {
    const Window *target = findWindow(window);
    if (target == nullptr || size <= 0 || buffer == nullptr) {
        return 0;
    }
    const std::string_view text = target->text.view();
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<LONG>(count);
}

BOOL WinSetWindowPos(HWND window, HWND, LONG x, LONG y, LONG, LONG, ULONG flags) {
    Window *target = findWindow(window);
    if (target == nullptr || (flags & SWP_SIZE) != 0 ||
        ((flags & SWP_MOVE) != 0 && !target->isFrame)) {
        return FALSE;
    }
    if ((flags & SWP_MOVE) != 0) {
        target->rect.x = x;
        target->rect.y = y;
        core().backend->moveFrame(window, x, y);
    }
    if ((flags & SWP_SHOW) != 0) {
        setVisible(window, true);
    } else if ((flags & SWP_HIDE) != 0) {
        setVisible(window, false);
    }
    return TRUE;
}

BOOL WinQueryWindowPos(HWND window, SWP *swp) {
    const Window *target = findWindow(window);
    if (target == nullptr || swp == nullptr) {
        return FALSE;
    }
    // A frame's place is asked of the desktop: the user may have moved it.
    const POINTL at =
        target->isFrame ? framePosition(window) : POINTL{target->rect.x, target->rect.y};
    *swp = SWP{};
    swp->x = at.x;
    swp->y = at.y;
    swp->cx = target->rect.cx;
    swp->cy = target->rect.cy;
    swp->hwnd = window;
    swp->hwndInsertBehind = HWND_TOP;
    return TRUE;
}

BOOL WinEnableWindow(HWND window, BOOL enable) {
    if (findWindow(window) == nullptr) {
        return FALSE;
    }
    setEnabled(window, enable != FALSE);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND window) {
    const Window *target = findWindow(window);
    return target != nullptr && target->enabled ? TRUE : FALSE;
}

BOOL WinIsWindowVisible(HWND window) {
    const Window *target = findWindow(window);
    const Window *frame = frameOf(window);
    return target != nullptr && frame != nullptr && target->visible && frame->visible ? TRUE
                                                                                      : FALSE;
}

BOOL WinShowWindow(HWND window, BOOL show) {
    if (findWindow(window) == nullptr) {
        return FALSE;
    }
    setVisible(window, show != FALSE);
    return TRUE;
}

BOOL WinSetFocus(HWND desktop, HWND window) {
    const Window *target = findWindow(window);
    if (desktop != HWND_DESKTOP || target == nullptr) {
        return FALSE;
    }
    if (target->isFrame) {
        activate(window);
    } else {
        const HWND frame = target->frame;
        if (core().active != frame) {
            core().active = frame;
            core().backend->activateFrame(frame);
        }
        setFocus(window, FocusReason::Other);
    }
    return TRUE;
}

HWND WinQueryFocus(HWND desktop) {
    const Window *active = findFrame(core().active);
    if (desktop != HWND_DESKTOP || active == nullptr) {
        return NULLHANDLE;
    }
    return active->focus != NULLHANDLE ? active->focus : core().active;
}

// Windows: lookup and destruction, texts, check states, positions, the
// enabled, visible and focus states, and the procedure of the controls.
#include "platform/window/window_state.h"

#include "base/utf8.h"

#include <algorithm>
#include <cstring>

namespace platform {

Window *find_window(HWND window) {
    return core().windows.find(window);
}

Window *find_frame(HWND window) {
    Window *found = find_window(window);
    return found != nullptr && found->isFrame ? found : nullptr;
}

Window *find_control(HWND window) {
    Window *found = find_window(window);
    return found != nullptr && !found->isFrame ? found : nullptr;
}

// Callers pass frames as well as controls, so a frame's own frame field must hold its own handle.
Window *frame_of(HWND window) {
    const Window *found = find_window(window);
    return found == nullptr ? nullptr : find_window(found->frame);
}

// The lower of the limit set by EM_SETTEXTLIMIT and what the text storage can hold: with a
// capacity of 100, a textLimit of 300 still gives 100.
std::size_t limit_of(const Window &field) {
    return std::min<std::size_t>(field.textLimit, field.text.capacity());
}

// The class is tested before the kind, because the same style bits mean something else for a
// static or an entry field.
bool is_checkable(const Window &window) {
    if (window.isFrame || window.windowClass != WC_BUTTON) {
        return false;
    }
    const ULONG kind = window.style & BS_KIND_MASK;
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
           kind == BS_AUTORADIOBUTTON;
}

bool is_tab_stop(const Window &window) {
    return (window.style & WS_TABSTOP) != 0 && window.enabled && window.visible;
}

// Also refreshes the stored position when the backend knows a newer one; otherwise the last stored
// position is the answer. An unknown frame gives 0, 0.
POINTL frame_position(HWND frame) {
    Window *target = find_frame(frame);
    if (target == nullptr) {
        return POINTL{};
    }
    if (const std::optional<POINTL> now = core().backend->framePosition(frame)) {
        target->rect.x = now->x;
        target->rect.y = now->y;
    }
    return POINTL{target->rect.x, target->rect.y};
}

// The result is a view into the caller's text, not a copy. Text ends at its first NUL, and only
// entry fields are then held to their limit.
std::string_view fitted_text(const Window &window, std::string_view text) {
    const std::string_view kept = text.substr(0, text.find('\0'));
    if (!window.isFrame && window.windowClass == WC_ENTRYFIELD) {
        return kept.substr(0, base::utf8_fit(kept, limit_of(window)));
    }
    return kept;
}

// Returns whether anything was lost, at a NUL or at the limit: five bytes "ab\0cd" are stored as
// "ab", and 2 against 5 gives true. textEdited uses this to post EN_OVERFLOW.
bool store_text(Window &window, std::string_view text) {
    const std::string_view kept = fitted_text(window, text);
    window.text.assign(kept);
    return kept.size() != text.size();
}

// The backend is given the stored text rather than the argument, so the screen shows what was kept
// after any cut. No EN_CHANGE is posted here; that happens only for the user's edits.
void set_text(HWND window, std::string_view text) {
    Window *target = find_window(window);
    if (target == nullptr) {
        return;
    }
    store_text(*target, text);
    core().backend->setWindowText(window, target->text.view());
}

// Any nonzero state is stored as 1. Other radio buttons of the group are left alone;
// check_in_group clears them by calling this for each one.
void set_check(HWND control, int state) {
    Window *target = find_control(control);
    if (target == nullptr || !is_checkable(*target)) {
        return;
    }
    target->check = state != 0 ? 1 : 0;
    core().backend->setCheckState(control, target->check);
}

// Changes the window's own flag only. Controls of a disabled frame keep theirs, and accepts_input
// combines the two.
void set_enabled(HWND window, bool enabled) {
    if (Window *target = find_window(window)) {
        target->enabled = enabled;
        core().backend->enableWindow(window, enabled);
    }
}

void set_visible(HWND window, bool visible) {
    if (Window *target = find_window(window)) {
        target->visible = visible;
        core().backend->showWindow(window, visible);
    }
}

void set_focus(HWND control, FocusReason reason) {
    Window *target = find_control(control);
    Window *frame = frame_of(control);
    if (target == nullptr || frame == nullptr) {
        return;
    }
    frame->focus = control;
    core().backend->setFocus(control, reason);
}

// The frame is activated first, then the focus goes back to the control that the frame remembers,
// if it has one.
void activate(HWND frame) {
    Window *target = find_frame(frame);
    if (target == nullptr) {
        return;
    }
    core().active = frame;
    core().backend->activateFrame(frame);
    if (target->focus != NULLHANDLE) {
        core().backend->setFocus(target->focus, FocusReason::other);
    }
}

bool accepts_input(HWND window) {
    const Window *target = find_window(window);
    const Window *frame = frame_of(window);
    if (target == nullptr || frame == nullptr || !target->enabled || !target->visible ||
        !frame->enabled || !frame->visible) {
        return false;
    }
    // A showing system-modal frame takes the input of every frame made
    // before it; frames made after it (its own boxes) still get theirs.
    bool blocked = false;
    // Relies on handles growing in order of creation. With a system-modal frame 7 showing, frame 5
    // is blocked because 7 > 5, while 7 itself and a later frame 9 are not.
    core().windows.forEach([&](LHANDLE handle, const Window &other) {
        if (other.isFrame && handle > target->frame && other.visible &&
            (other.style & FS_SYSMODAL) != 0) {
            blocked = true;
        }
    });
    return !blocked;
}

// Returns false only when the handle names no window at the start. For a frame it calls itself for
// owned frames and for controls, so each goes through the same clean-up.
bool destroy_window(HWND window) {
    Window *target = find_window(window);
    if (target == nullptr) {
        return false;
    }
    if (!target->isFrame) {
        if (Window *frame = find_window(target->frame)) {
            // The handle must leave the frame's list along with the window: WinWindowFromID and
            // the group and tab walks use find_window on list entries without a null check.
            std::erase(frame->controls, window);
            if (frame->focus == window) {
                frame->focus = NULLHANDLE;
            }
        }
        // The record is gone after this, so the remaining steps use the handle and no longer touch
        // target.
        core().windows.remove(window);
        drop_timers(window);
        core().backend->destroyWindow(window);
        return true;
    }
    // Owned frames go first, then the controls, then the frame itself.
    std::vector<HWND> owned;
    // Handles are collected first because destroying a window removes entries from the very table
    // being walked.
    core().windows.forEach([&](LHANDLE handle, const Window &other) {
        if (other.isFrame && other.owner == window) {
            owned.push_back(handle);
        }
    });
    for (const HWND frame : owned) {
        destroy_window(frame);
    }
    // Looked up again, since the calls above changed the table; a frame that is already gone
    // counts as destroyed.
    target = find_window(window);
    if (target == nullptr) {
        return true;
    }
    // A copy, because destroying each control erases its handle from target->controls during the
    // loop.
    const std::vector<HWND> controls = target->controls;
    for (const HWND control : controls) {
        destroy_window(control);
    }
    if (core().active == window) {
        core().active = NULLHANDLE;
    }
    core().windows.remove(window);
    drop_timers(window);
    core().backend->destroyWindow(window);
    return true;
}

// Frames are collected before any is destroyed, as in destroy_window, and controls go with their
// frames. Messages still waiting are cleared last; the queue itself stays.
void destroy_queue_windows(HMQ queue) {
    std::vector<HWND> frames;
    core().windows.forEach([&](LHANDLE handle, const Window &window) {
        if (window.isFrame && window.queue == queue) {
            frames.push_back(handle);
        }
    });
    for (const HWND frame : frames) {
        destroy_window(frame); // a no-op for a frame that went with its owner
    }
    if (Queue *target = core().queues.find(queue)) {
        target->messages.clear();
    }
}

MRESULT control_procedure(HWND control, ULONG message, MPARAM mp1, MPARAM) {
    Window *target = find_control(control);
    if (target == nullptr) {
        return nullptr;
    }
    switch (message) {
    case BM_CLICK:
        // Exactly what the user's click does: the same checks, the same
        // notification or command, posted behind what waits.
        core_input().clicked(control);
        return nullptr;
    case BM_SETCHECK: {
        if (!is_checkable(*target)) {
            return nullptr;
        }
        // Read before set_check overwrites it, since the reply is the state before the change.
        const int previous = target->check;
        set_check(control, SHORT1FROMMP(mp1));
        return MRFROMLONG(static_cast<ULONG>(previous));
    }
    case BM_QUERYCHECK:
        return MRFROMLONG(is_checkable(*target) ? static_cast<ULONG>(target->check) : 0);
    case EM_SETTEXTLIMIT: {
        if (target->windowClass != WC_ENTRYFIELD) {
            return MRFROMLONG(FALSE);
        }
        // Must be stored before limit_of is called below. If a field holds 8 characters and the
        // new limit is 5, the text is cut at once and the backend is sent the shorter text.
        target->textLimit = SHORT1FROMMP(mp1);
        core().backend->setTextLimit(control, target->textLimit);
        if (target->text.cutTo(limit_of(*target))) {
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
    return destroy_window(window) ? TRUE : FALSE;
}

// Only the low 16 bits of the ids are compared, so a control stored with id -1 is found by 0xFFFF.
// If several controls share an id, the first in the frame's list wins.
HWND WinWindowFromID(HWND parent, ULONG id) {
    const Window *frame = find_frame(parent);
    if (frame == nullptr) {
        return NULLHANDLE;
    }
    for (const HWND control : frame->controls) {
        if (static_cast<USHORT>(find_window(control)->id) == static_cast<USHORT>(id)) {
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

// Null text clears the window's text. Text cut to an entry field's limit still returns TRUE.
BOOL WinSetWindowText(HWND window, PCSZ text) {
    if (find_window(window) == nullptr) {
        return FALSE;
    }
    set_text(window, text == nullptr ? std::string_view() : std::string_view(text));
    return TRUE;
}

ULONG WinQueryDlgItemText(HWND dialog, ULONG item, LONG size, PSZ buffer) {
    return static_cast<ULONG>(WinQueryWindowText(WinWindowFromID(dialog, item), size, buffer));
}

// The size includes the closing NUL: a size of 4 and the text "abcdef" give "abc" and return 3.
// Sizes of 0 or less must be refused first, as the subtraction below would wrap round for 0.
LONG WinQueryWindowText(HWND window, LONG size, PSZ buffer) {
    const Window *target = find_window(window);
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
    Window *target = find_window(window);
    // All refusals come before the first change, so a call that returns FALSE has moved, shown or
    // hidden nothing. Controls can be shown or hidden but not moved.
    if (target == nullptr || (flags & SWP_SIZE) != 0 ||
        ((flags & SWP_MOVE) != 0 && !target->isFrame)) {
        return FALSE;
    }
    if ((flags & SWP_MOVE) != 0) {
        target->rect.x = x;
        target->rect.y = y;
        core().backend->moveFrame(window, x, y);
    }
    // SWP_SHOW wins when both it and SWP_HIDE are set.
    if ((flags & SWP_SHOW) != 0) {
        set_visible(window, true);
    } else if ((flags & SWP_HIDE) != 0) {
        set_visible(window, false);
    }
    return TRUE;
}

BOOL WinQueryWindowPos(HWND window, SWP *swp) {
    const Window *target = find_window(window);
    if (target == nullptr || swp == nullptr) {
        return FALSE;
    }
    // A frame's place is asked of the desktop: the user may have moved it.
    const POINTL at =
        target->isFrame ? frame_position(window) : POINTL{target->rect.x, target->rect.y};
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
    if (find_window(window) == nullptr) {
        return FALSE;
    }
    set_enabled(window, enable != FALSE);
    return TRUE;
}

// Reports the window's own flag, even inside a disabled frame, whereas WinIsWindowVisible also
// asks the frame.
BOOL WinIsWindowEnabled(HWND window) {
    const Window *target = find_window(window);
    return target != nullptr && target->enabled ? TRUE : FALSE;
}

BOOL WinIsWindowVisible(HWND window) {
    const Window *target = find_window(window);
    const Window *frame = frame_of(window);
    return target != nullptr && frame != nullptr && target->visible && frame->visible ? TRUE
                                                                                      : FALSE;
}

BOOL WinShowWindow(HWND window, BOOL show) {
    if (find_window(window) == nullptr) {
        return FALSE;
    }
    set_visible(window, show != FALSE);
    return TRUE;
}

BOOL WinSetFocus(HWND desktop, HWND window) {
    const Window *target = find_window(window);
    if (desktop != HWND_DESKTOP || target == nullptr) {
        return FALSE;
    }
    if (target->isFrame) {
        activate(window);
    } else {
        const HWND frame = target->frame;
        // activate is not used here, because it would first hand the focus to the control the
        // frame remembers. A frame that is already active is not activated again.
        if (core().active != frame) {
            core().active = frame;
            core().backend->activateFrame(frame);
        }
        set_focus(window, FocusReason::other);
    }
    return TRUE;
}

HWND WinQueryFocus(HWND desktop) {
    const Window *active = find_frame(core().active);
    if (desktop != HWND_DESKTOP || active == nullptr) {
        return NULLHANDLE;
    }
    // An active frame with no focused control is itself the answer.
    return active->focus != NULLHANDLE ? active->focus : core().active;
}

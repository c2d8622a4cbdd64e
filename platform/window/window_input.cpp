// What the user's input does: the behaviour of the controls (push
// buttons, auto check boxes and radio groups, entry field limits and
// notifications), the keys of a dialog (pmwin.h says which), and the
// frame's close. It lives here once, for every backend.
#include "platform/window/window_state.h"

#include <algorithm>
#include <span>

namespace platform {
namespace {

void notify(const Window &control, HWND handle, USHORT code = BN_CLICKED) {
    post_message(control.frame, WM_CONTROL, MPFROM2SHORT(static_cast<USHORT>(control.id), code),
                 MPFROMLONG(handle));
}

void post_command(HWND frame, LONG id, USHORT source) {
    post_message(frame, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(id)),
                 MPFROM2SHORT(source, FALSE));
}

bool is_push_button(const Window &window) {
    return window.windowClass == WC_BUTTON && (window.style & BS_KIND_MASK) == BS_PUSHBUTTON;
}

bool is_radio_button(const Window &window) {
    const ULONG kind = window.style & BS_KIND_MASK;
    return window.windowClass == WC_BUTTON &&
           (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

// Buttons and entry fields take the focus while they are enabled and
// shown; statics, group boxes and icons never do.
bool takes_focus(const Window &window) {
    return (window.windowClass == WC_BUTTON || window.windowClass == WC_ENTRYFIELD) &&
           window.enabled && window.visible;
}

// The controls of the group that control belongs to, in template order:
// from the nearest WS_GROUP control at or before it up to the next one.
std::span<const HWND> group_of(const Window &frame, HWND control) {
    const std::vector<HWND> &controls = frame.controls;
    const auto starts_group = [](HWND member) {
        return (find_window(member)->style & WS_GROUP) != 0;
    };
    const auto at = std::find(controls.begin(), controls.end(), control);
    if (at == controls.end()) {
        return {};
    }
    auto first = at;
    while (first != controls.begin() && !starts_group(*first)) {
        --first;
    }
    auto last = at + 1;
    while (last != controls.end() && !starts_group(*last)) {
        ++last;
    }
    return {first, last};
}

// Checks a radio button and clears every other radio button of its group.
void check_in_group(HWND button) {
    for (const HWND member : group_of(*frame_of(button), button)) {
        if (is_radio_button(*find_window(member))) {
            set_check(member, member == button ? 1 : 0);
        }
    }
}

// What a click does to a button that takes input.
void press(HWND control, const Window &button) {
    switch (button.style & BS_KIND_MASK) {
    case BS_PUSHBUTTON:
        post_command(button.frame, button.id, CMDSRC_PUSHBUTTON);
        break;
    case BS_AUTOCHECKBOX:
        set_check(control, button.check == 0 ? 1 : 0);
        notify(button, control);
        break;
    case BS_AUTORADIOBUTTON:
        check_in_group(control);
        notify(button, control);
        break;
    default: // plain check boxes and radio buttons: the owner decides
        core().backend->setCheckState(control, button.check);
        notify(button, control);
        break;
    }
}

FocusReason keyboard_reason(bool forward) {
    return forward ? FocusReason::keyboardForward : FocusReason::keyboardBackward;
}

// The stop of a group of radio buttons: the one that has the focus, else
// the checked one, else the first; each of them a tab stop.
HWND radio_group_stop(const Window &frame, std::span<const HWND> group) {
    HWND first = NULLHANDLE;
    HWND checked = NULLHANDLE;
    for (const HWND member : group) {
        const Window &window = *find_window(member);
        if (!is_radio_button(window) || !is_tab_stop(window)) {
            continue;
        }
        if (member == frame.focus) {
            return member;
        }
        first = first == NULLHANDLE ? member : first;
        checked = checked == NULLHANDLE && window.check != 0 ? member : checked;
    }
    return checked != NULLHANDLE ? checked : first;
}

// The tab stops of a frame in template order, the radio buttons of a
// group as one stop where the group's first of them stands.
std::vector<HWND> tab_stops(const Window &frame) {
    std::vector<HWND> stops;
    std::span<const HWND> group; // of the last radio button met
    for (const HWND control : frame.controls) {
        const Window &window = *find_window(control);
        if (!is_tab_stop(window)) {
            continue;
        }
        if (!is_radio_button(window)) {
            stops.push_back(control);
            continue;
        }
        if (std::find(group.begin(), group.end(), control) == group.end()) {
            group = group_of(frame, control);
            stops.push_back(radio_group_stop(frame, group));
        }
    }
    return stops;
}

void move_focus(HWND frame, bool forward) {
    const Window *target = find_frame(frame);
    const std::vector<HWND> stops = tab_stops(*target);
    if (stops.empty()) {
        return;
    }
    std::size_t next = forward ? 0 : stops.size() - 1;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i] == target->focus) {
            next = forward ? (i + 1) % stops.size() : (i + stops.size() - 1) % stops.size();
            break;
        }
    }
    set_focus(stops[next], keyboard_reason(forward));
}

// Moves the focus from the focused button to the next (or previous)
// control of its group that takes the focus, wrapping at the group's
// ends; a radio button reached this way is pressed as a click would.
void move_in_group(const Window &frame, bool forward) {
    const Window *focused = find_control(frame.focus);
    if (focused == nullptr || focused->windowClass != WC_BUTTON) {
        return;
    }
    const std::span<const HWND> group = group_of(frame, frame.focus);
    const std::size_t count = group.size();
    const auto at = static_cast<std::size_t>(std::find(group.begin(), group.end(), frame.focus) -
                                             group.begin());
    for (std::size_t step = 1; step < count; ++step) {
        const HWND next = group[forward ? (at + step) % count : (at + count - step) % count];
        const Window *candidate = find_window(next);
        if (takes_focus(*candidate)) {
            set_focus(next, keyboard_reason(forward));
            if (is_radio_button(*candidate)) {
                press(next, *candidate);
            }
            return;
        }
    }
}

// The button Enter presses: the focused push button, else the first
// enabled, shown BS_DEFAULT push button; or 0.
HWND enter_button(const Window &frame) {
    if (const Window *focused = find_control(frame.focus);
        focused != nullptr && is_push_button(*focused) && takes_focus(*focused)) {
        return frame.focus;
    }
    for (const HWND control : frame.controls) {
        const Window *window = find_window(control);
        if (is_push_button(*window) && (window->style & BS_DEFAULT) != 0 && takes_focus(*window)) {
            return control;
        }
    }
    return NULLHANDLE;
}

// An entry field that the user may type in now.
bool takes_typing(const Window &window, HWND control) {
    return window.windowClass == WC_ENTRYFIELD && (window.style & ES_READONLY) == 0 &&
           accepts_input(control);
}

class CoreInput final : public InputSink {
  public:
    void clicked(HWND control) override {
        const Window *window = find_control(control);
        if (window == nullptr || window->windowClass != WC_BUTTON) {
            return;
        }
        if (!accepts_input(control)) {
            // The backend may have toggled its own picture of the button.
            if (is_checkable(*window)) {
                core().backend->setCheckState(control, window->check);
            }
            return;
        }
        press(control, *window);
    }

    void textEdited(HWND control, std::string_view text) override {
        Window *window = find_control(control);
        if (window == nullptr) {
            return;
        }
        if (!takes_typing(*window, control)) {
            core().backend->setWindowText(control, window->text.view());
            return;
        }
        const bool changed = fitted_text(*window, text) != window->text.view();
        const bool cut = store_text(*window, text);
        // The field shows what the user did unless the text was cut.
        if (cut) {
            core().backend->setWindowText(control, window->text.view());
        }
        if (changed) {
            notify(*window, control, EN_CHANGE);
        }
        if (cut) {
            notify(*window, control, EN_OVERFLOW);
        }
    }

    void textRefused(HWND control) override {
        if (const Window *window = find_control(control);
            window != nullptr && takes_typing(*window, control)) {
            notify(*window, control, EN_OVERFLOW);
        }
    }

    void keyPressed(HWND window, Key key) override {
        const Window *frame = frame_of(window);
        if (frame == nullptr || !accepts_input(frame->frame)) {
            return;
        }
        const HWND handle = frame->frame;
        switch (key) {
        case Key::escape:
            post_command(handle, DID_CANCEL, CMDSRC_ACCELERATOR);
            break;
        case Key::enter:
            if (const HWND button = enter_button(*frame)) {
                press(button, *find_window(button));
            } else if (const Window *focused = find_control(frame->focus);
                       focused != nullptr && focused->windowClass == WC_ENTRYFIELD &&
                       accepts_input(frame->focus)) {
                notify(*focused, frame->focus, EN_ENTER);
            }
            break;
        case Key::tab:
        case Key::backTab:
            move_focus(handle, key == Key::tab);
            break;
        case Key::up:
        case Key::left:
        case Key::down:
        case Key::right:
            move_in_group(*frame, key == Key::down || key == Key::right);
            break;
        }
    }

    void closeRequested(HWND frame) override {
        if (find_frame(frame) != nullptr && accepts_input(frame)) {
            post_message(frame, WM_CLOSE, nullptr, nullptr);
        }
    }

    void frameMoved(HWND frame, LONG x, LONG y) override {
        // A fact, not a request: the window is where the desktop put it.
        if (Window *window = find_frame(frame)) {
            window->rect.x = x;
            window->rect.y = y;
        }
    }

    void clipboardLost() override { platform::clipboard_lost(); }

    void focusChanged(HWND control) override {
        Window *window = find_control(control);
        if (window == nullptr || !accepts_input(control)) {
            return;
        }
        find_window(window->frame)->focus = control;
        core().active = window->frame;
    }
};

} // namespace

InputSink &core_input() {
    static CoreInput instance;
    return instance;
}

} // namespace platform

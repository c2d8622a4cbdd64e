// What the user's input does: the behaviour of the controls (push
// buttons, auto check boxes and radio groups, entry field limits), the
// keys of a dialog, and the frame's close. It lives here once, for every
// backend.
#include "platform/window/window_state.h"

#include <algorithm>
#include <span>

namespace platform {
namespace {

void notify(const Window &control, HWND handle) {
    postMessage(control.frame, WM_CONTROL,
                MPFROM2SHORT(static_cast<USHORT>(control.id), BN_CLICKED), MPFROMLONG(handle));
}

void postCommand(HWND frame, LONG id, USHORT source) {
    postMessage(frame, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(id)),
                MPFROM2SHORT(source, FALSE));
}

bool isPushButton(const Window &window) {
    return window.windowClass == WC_BUTTON && (window.style & BS_KIND_MASK) == BS_PUSHBUTTON;
}

bool isRadioButton(const Window &window) {
    const ULONG kind = window.style & BS_KIND_MASK;
    return window.windowClass == WC_BUTTON &&
           (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

// Buttons and entry fields take the focus while they are enabled and
// shown; statics, group boxes and icons never do.
bool takesFocus(const Window &window) {
    return (window.windowClass == WC_BUTTON || window.windowClass == WC_ENTRYFIELD) &&
           window.enabled && window.visible;
}

// The controls of the group that control belongs to, in template order:
// from the nearest WS_GROUP control at or before it up to the next one.
std::span<const HWND> groupOf(const Window &frame, HWND control) {
    const std::vector<HWND> &controls = frame.controls;
    const auto startsGroup = [](HWND member) {
        return (findWindow(member)->style & WS_GROUP) != 0;
    };
    const auto at = std::find(controls.begin(), controls.end(), control);
    if (at == controls.end()) {
        return {};
    }
    auto first = at;
    while (first != controls.begin() && !startsGroup(*first)) {
        --first;
    }
    auto last = at + 1;
    while (last != controls.end() && !startsGroup(*last)) {
        ++last;
    }
    return {first, last};
}

// Checks a radio button and clears every other radio button of its group.
void checkInGroup(HWND button) {
    for (const HWND member : groupOf(*frameOf(button), button)) {
        if (isRadioButton(*findWindow(member))) {
            setCheck(member, member == button ? 1 : 0);
        }
    }
}

// What a click does to a button that takes input.
void press(HWND control, const Window &button) {
    switch (button.style & BS_KIND_MASK) {
    case BS_PUSHBUTTON:
        postCommand(button.frame, button.id, CMDSRC_PUSHBUTTON);
        break;
    case BS_AUTOCHECKBOX:
        setCheck(control, button.check == 0 ? 1 : 0);
        notify(button, control);
        break;
    case BS_AUTORADIOBUTTON:
        checkInGroup(control);
        notify(button, control);
        break;
    default: // plain check boxes and radio buttons: the owner decides
        core().backend->setCheckState(control, button.check);
        notify(button, control);
        break;
    }
}

FocusReason keyboardReason(bool forward) {
    return forward ? FocusReason::KeyboardForward : FocusReason::KeyboardBackward;
}

void moveFocus(HWND frame, bool forward) {
    const Window *target = findFrame(frame);
    std::vector<HWND> stops;
    for (const HWND control : target->controls) {
        const Window *window = findWindow(control);
        if ((window->style & WS_TABSTOP) != 0 && window->enabled && window->visible) {
            stops.push_back(control);
        }
    }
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
    setFocus(stops[next], keyboardReason(forward));
}

// Moves the focus from the focused button to the next (or previous)
// control of its group that takes the focus, wrapping at the group's
// ends; a radio button reached this way is pressed as a click would.
void moveInGroup(const Window &frame, bool forward) {
    const Window *focused = findControl(frame.focus);
    if (focused == nullptr || focused->windowClass != WC_BUTTON) {
        return;
    }
    const std::span<const HWND> group = groupOf(frame, frame.focus);
    const std::size_t count = group.size();
    const auto at = static_cast<std::size_t>(std::find(group.begin(), group.end(), frame.focus) -
                                             group.begin());
    for (std::size_t step = 1; step < count; ++step) {
        const HWND next = group[forward ? (at + step) % count : (at + count - step) % count];
        const Window *candidate = findWindow(next);
        if (takesFocus(*candidate)) {
            setFocus(next, keyboardReason(forward));
            if (isRadioButton(*candidate)) {
                press(next, *candidate);
            }
            return;
        }
    }
}

// The button Enter presses: the focused push button, else the first
// enabled, shown BS_DEFAULT push button; or 0.
HWND enterButton(const Window &frame) {
    if (const Window *focused = findControl(frame.focus);
        focused != nullptr && isPushButton(*focused) && takesFocus(*focused)) {
        return frame.focus;
    }
    for (const HWND control : frame.controls) {
        const Window *window = findWindow(control);
        if (isPushButton(*window) && (window->style & BS_DEFAULT) != 0 && takesFocus(*window)) {
            return control;
        }
    }
    return NULLHANDLE;
}

class CoreInput final : public InputSink {
  public:
    void clicked(HWND control) override {
        const Window *window = findControl(control);
        if (window == nullptr || window->windowClass != WC_BUTTON) {
            return;
        }
        if (!acceptsInput(control)) {
            // The backend may have toggled its own picture of the button.
            if (isCheckable(*window)) {
                core().backend->setCheckState(control, window->check);
            }
            return;
        }
        press(control, *window);
    }

    void textEdited(HWND control, std::string_view text) override {
        Window *window = findControl(control);
        if (window == nullptr) {
            return;
        }
        if (window->windowClass != WC_ENTRYFIELD || (window->style & ES_READONLY) != 0 ||
            !acceptsInput(control)) {
            core().backend->setWindowText(control, window->text.view());
            return;
        }
        // The field shows what the user did unless the text was cut.
        if (storeText(*window, text)) {
            core().backend->setWindowText(control, window->text.view());
        }
    }

    void keyPressed(HWND window, Key key) override {
        const Window *frame = frameOf(window);
        if (frame == nullptr || !acceptsInput(frame->frame)) {
            return;
        }
        const HWND handle = frame->frame;
        switch (key) {
        case Key::Escape:
            postCommand(handle, DID_CANCEL, CMDSRC_ACCELERATOR);
            break;
        case Key::Enter:
            if (const HWND button = enterButton(*frame)) {
                press(button, *findWindow(button));
            }
            break;
        case Key::Tab:
        case Key::BackTab:
            moveFocus(handle, key == Key::Tab);
            break;
        case Key::Up:
        case Key::Left:
        case Key::Down:
        case Key::Right:
            moveInGroup(*frame, key == Key::Down || key == Key::Right);
            break;
        }
    }

    void closeRequested(HWND frame) override {
        if (findFrame(frame) != nullptr && acceptsInput(frame)) {
            postMessage(frame, WM_CLOSE, nullptr, nullptr);
        }
    }

    void frameMoved(HWND frame, LONG x, LONG y) override {
        // A fact, not a request: the window is where the desktop put it.
        if (Window *window = findFrame(frame)) {
            window->rect.x = x;
            window->rect.y = y;
        }
    }

    void clipboardLost() override { platform::clipboardLost(); }

    void focusChanged(HWND control) override {
        Window *window = findControl(control);
        if (window == nullptr || !acceptsInput(control)) {
            return;
        }
        findWindow(window->frame)->focus = control;
        core().active = window->frame;
    }
};

} // namespace

InputSink &coreInput() {
    static CoreInput instance;
    return instance;
}

} // namespace platform

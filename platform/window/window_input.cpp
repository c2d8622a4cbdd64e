// What the user's input does: the behaviour of the controls (push
// buttons, auto check boxes and radio groups, entry field limits), the
// keys of a dialog, and the frame's close. It lives here once, for every
// backend.
#include "platform/window/window_state.h"

#include "base/utf8.h"

#include <algorithm>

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

// Checks a radio button and clears every other radio button of its group,
// which runs from the nearest WS_GROUP control at or before it to the
// next WS_GROUP control.
void checkInGroup(HWND button) {
    const std::vector<HWND> &controls = frameOf(button)->controls;
    const auto startsGroup = [](HWND control) {
        return (findWindow(control)->style & WS_GROUP) != 0;
    };
    std::size_t first = static_cast<std::size_t>(
        std::find(controls.begin(), controls.end(), button) - controls.begin());
    while (first > 0 && !startsGroup(controls[first])) {
        --first;
    }
    for (std::size_t i = first; i < controls.size(); ++i) {
        if (i > first && startsGroup(controls[i])) {
            break;
        }
        const Window *member = findWindow(controls[i]);
        const ULONG kind = member->style & BS_KIND_MASK;
        if (member->windowClass == WC_BUTTON &&
            (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)) {
            setCheck(controls[i], controls[i] == button ? 1 : 0);
        }
    }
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
    setFocus(stops[next]);
}

HWND defaultButton(const Window &frame) {
    for (const HWND control : frame.controls) {
        const Window *window = findWindow(control);
        if (window->windowClass == WC_BUTTON && (window->style & BS_KIND_MASK) == BS_PUSHBUTTON &&
            (window->style & BS_DEFAULT) != 0 && window->enabled && window->visible) {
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
        switch (window->style & BS_KIND_MASK) {
        case BS_PUSHBUTTON:
            postCommand(window->frame, window->id, CMDSRC_PUSHBUTTON);
            break;
        case BS_AUTOCHECKBOX:
            setCheck(control, window->check == 0 ? 1 : 0);
            notify(*window, control);
            break;
        case BS_AUTORADIOBUTTON:
            checkInGroup(control);
            notify(*window, control);
            break;
        default: // plain check boxes and radio buttons: the owner decides
            core().backend->setCheckState(control, window->check);
            notify(*window, control);
            break;
        }
    }

    void textEdited(HWND control, std::string_view text) override {
        Window *window = findControl(control);
        if (window == nullptr) {
            return;
        }
        if (window->windowClass != WC_ENTRYFIELD || (window->style & ES_READONLY) != 0 ||
            !acceptsInput(control)) {
            core().backend->setWindowText(control, textOf(*window));
            return;
        }
        std::string_view kept = text.substr(0, text.find('\0'));
        kept = kept.substr(0, base::utf8_fit(kept, limitOf(*window)));
        if (window->secret != nullptr) {
            window->secret->assign(kept);
        } else {
            base::secure_wipe(window->text);
            window->text.assign(kept);
        }
        // The field shows what the user did unless the text was cut.
        if (kept.size() != text.size()) {
            core().backend->setWindowText(control, textOf(*window));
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
            if (const HWND button = defaultButton(*frame)) {
                postCommand(handle, findWindow(button)->id, CMDSRC_PUSHBUTTON);
            }
            break;
        case Key::Tab:
            moveFocus(handle, true);
            break;
        case Key::BackTab:
            moveFocus(handle, false);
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

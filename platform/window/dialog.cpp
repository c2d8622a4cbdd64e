// The dialog manager, a pipeline: a template becomes plain structs, its
// dialog units become pixels (in toPixels alone), the frame and its
// controls are created, WM_INITDLG is sent, the frame is shown. WinLoadDlg
// and WinDlgBox are short wrappers over it; WinDefDlgProc is one switch.
#include "platform/window/style_facts.h"
#include "platform/window/window_state.h"

#include <algorithm>
#include <charconv>

namespace platform {
namespace {

struct ControlSpec {
    ULONG windowClass;
    std::string text;
    LONG id;
    Rect rect; // pixels within the frame
    ULONG style;
    const ICONRESOURCE *icon;
};

struct DialogSpec {
    ULONG id;
    std::string title;
    Rect rect; // desktop pixels
    ULONG style;
    ULONG frameFlags;
    std::vector<ControlSpec> controls;
    Placement placement = Placement::Reachable;
};

const DLGTEMPLATE *findTemplate(HMODULE module, ULONG id) {
    if (module != NULLHANDLE) {
        return nullptr; // only the program's own resources exist
    }
    for (ULONG i = 0; i < programResources.dialogCount; ++i) {
        const DLGTEMPLATE *dialog = programResources.dialogs[i];
        if (dialog != nullptr && dialog->id == id) {
            return dialog;
        }
    }
    return nullptr;
}

// An SS_ICON static names its icon as "#<id>".
const ICONRESOURCE *findIcon(const char *name) {
    ULONG id = 0;
    if (name == nullptr || name[0] != '#') {
        return nullptr;
    }
    const char *end = name + std::char_traits<char>::length(name);
    const auto [rest, error] = std::from_chars(name + 1, end, id);
    if (error != std::errc() || rest != end) {
        return nullptr;
    }
    for (ULONG i = 0; i < programResources.iconCount; ++i) {
        const ICONRESOURCE *icon = programResources.icons[i];
        if (icon != nullptr && icon->id == id) {
            return icon;
        }
    }
    return nullptr;
}

LONG scale(LONG units, LONG pixels, LONG perUnits) {
    // Nearest pixel, halves away from zero.
    const long long product = static_cast<long long>(units) * pixels;
    const long long half = perUnits / 2;
    return static_cast<LONG>(product >= 0 ? (product + half) / perUnits
                                          : -((-product + half) / perUnits));
}

// Dialog units to pixels: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its height. Both
// template and pixels count y upward from the lower-left corner. Each edge
// is rounded, not the size, so that controls that meet in the template
// meet in pixels too. The rectangle then grows by grow on each side.
Rect toPixels(SHORT x, SHORT y, SHORT cx, SHORT cy, const FontMetrics &font,
              const Insets &grow = {}) {
    const LONG left = scale(x, font.averageCharWidth, 4) - grow.left;
    const LONG right = scale(x + cx, font.averageCharWidth, 4) + grow.right;
    const LONG bottom = scale(y, font.height, 8) - grow.bottom;
    const LONG top = scale(y + cy, font.height, 8) + grow.top;
    return Rect{left, bottom, right - left, top - bottom};
}

// A template gives a group box's title the top line of the box and its
// frame no room at all, and lays out the buttons of the box below that
// line. Where the desktop's frame and title take more, the box grows
// outward by the difference, so that its buttons stay within its frame.
Insets groupBoxGrowth(const DLGTITEM &item, const FontMetrics &font) {
    if (item.windowClass != WC_STATIC || (item.style & SS_KIND_MASK) != SS_GROUPBOX) {
        return {};
    }
    const Insets &drawn = font.groupBox;
    const bool titled = item.text != nullptr && item.text[0] != '\0';
    // Without a title the desktop's frame is all there is at the top too.
    const LONG top = titled ? drawn.top - font.height : drawn.bottom;
    return Insets{std::max<LONG>(drawn.left, 0), std::max<LONG>(drawn.bottom, 0),
                  std::max<LONG>(drawn.right, 0), std::max<LONG>(top, 0)};
}

DialogSpec readTemplate(const DLGTEMPLATE &dialog, const FontMetrics &font, const Rect &desktop) {
    DialogSpec spec{dialog.id,
                    dialog.title != nullptr ? dialog.title : "",
                    toPixels(dialog.x, dialog.y, dialog.cx, dialog.cy, font),
                    dialog.style,
                    dialog.frameFlags,
                    {}};
    spec.rect.x += desktop.x;
    spec.rect.y += desktop.y;
    const ULONG count = dialog.items != nullptr ? dialog.itemCount : 0;
    for (ULONG i = 0; i < count; ++i) {
        const DLGTITEM &item = dialog.items[i];
        const bool isIcon = item.windowClass == WC_STATIC && (item.style & SS_KIND_MASK) == SS_ICON;
        spec.controls.push_back(ControlSpec{
            item.windowClass, item.text != nullptr ? item.text : "", item.id,
            toPixels(item.x, item.y, item.cx, item.cy, font, groupBoxGrowth(item, font)),
            item.style, isIcon ? findIcon(item.text) : nullptr});
    }
    return spec;
}

// Makes the frame and its controls in the core, then on the desktop: the
// dialog is whole in the core before the backend hears of any of it, and
// one that cannot be made (no handle left) never reaches the desktop.
HWND createDialog(const DialogSpec &spec, HMQ queue, HWND owner, PFNWP procedure, bool modal) {
    auto frame = std::make_unique<Window>();
    frame->isFrame = true;
    frame->queue = queue;
    frame->windowClass = WC_FRAME;
    frame->style = spec.style;
    frame->text.assign(spec.title);
    frame->rect = spec.rect;
    frame->enabled = (spec.style & WS_DISABLED) == 0;
    frame->procedure = procedure != nullptr ? procedure : WinDefDlgProc;
    frame->owner = owner;
    frame->dialogId = spec.id;
    frame->modal = modal;
    const HWND handle = core().windows.add(std::move(frame));
    if (handle == NULLHANDLE) {
        return NULLHANDLE;
    }
    Window &created = *findWindow(handle);
    created.frame = handle;

    for (const ControlSpec &item : spec.controls) {
        auto control = std::make_unique<Window>();
        control->queue = queue;
        control->frame = handle;
        control->windowClass = item.windowClass;
        control->style = item.style;
        control->id = item.id;
        control->rect = item.rect;
        control->visible = (item.style & WS_VISIBLE) != 0;
        control->enabled = (item.style & WS_DISABLED) == 0;
        if (item.windowClass == WC_ENTRYFIELD) {
            control->textLimit = ENTRYFIELD_DEFAULT_LIMIT;
        }
        if (item.windowClass == WC_ENTRYFIELD && (item.style & ES_UNREADABLE) != 0) {
            control->text = base::FieldText::secret();
        }
        storeText(*control, item.text);
        const HWND child = core().windows.add(std::move(control));
        if (child == NULLHANDLE) {
            for (const HWND made : created.controls) {
                core().windows.remove(made);
            }
            core().windows.remove(handle);
            return NULLHANDLE;
        }
        created.controls.push_back(child);
    }

    core().backend->createFrame(handle, FrameInfo{owner, created.text.c_str(), created.rect,
                                                  frame_facts(spec.style, spec.frameFlags, modal),
                                                  spec.id, spec.placement});
    if (!created.enabled) {
        core().backend->enableWindow(handle, false);
    }
    for (std::size_t i = 0; i < created.controls.size(); ++i) {
        const HWND child = created.controls[i];
        const Window &made = *findWindow(child);
        core().backend->createControl(
            child,
            ControlInfo{handle, control_facts(made.windowClass, made.style), made.id,
                        made.text.c_str(), made.rect, made.textLimit, spec.controls[i].icon});
    }
    return handle;
}

HWND firstTabStop(const Window &frame) {
    for (const HWND control : frame.controls) {
        const Window *window = findWindow(control);
        if ((window->style & WS_TABSTOP) != 0 && window->enabled && window->visible) {
            return control;
        }
    }
    return NULLHANDLE;
}

// An owned dialog opens centred over its owner, wherever the owner is now,
// and fully on a screen; one of the desktop's own stays where it asks to
// be while the user can reach it.
void placeOver(DialogSpec &spec, HWND owner) {
    if (owner == NULLHANDLE) {
        spec.placement = Placement::Reachable;
        return;
    }
    const POINTL at = framePosition(owner);
    const Rect &around = findFrame(owner)->rect;
    spec.rect.x = at.x + (around.cx - spec.rect.cx) / 2;
    spec.rect.y = at.y + (around.cy - spec.rect.cy) / 2;
    spec.placement = Placement::Inside;
}

// The frame that owns a dialog: 0 for the desktop, else the owner's frame;
// false for an owner that does not exist.
bool ownerFrame(HWND owner, HWND &frame) {
    frame = NULLHANDLE;
    if (owner == NULLHANDLE || owner == HWND_DESKTOP) {
        return true;
    }
    const Window *window = frameOf(owner);
    if (window == nullptr) {
        return false;
    }
    frame = window->frame;
    return true;
}

HWND loadDialog(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                PVOID createParams, bool modal) {
    const Anchor *anchor = threadAnchor();
    const DLGTEMPLATE *dialog = findTemplate(module, id);
    HWND ownerHandle = NULLHANDLE;
    if ((parent != HWND_DESKTOP && parent != NULLHANDLE) || anchor == nullptr ||
        anchor->queue == NULLHANDLE || dialog == nullptr || !ownerFrame(owner, ownerHandle)) {
        return NULLHANDLE;
    }
    DialogSpec spec =
        readTemplate(*dialog, core().backend->fontMetrics(), core().backend->desktopRect());
    placeOver(spec, ownerHandle);
    const HWND frame = createDialog(spec, anchor->queue, ownerHandle, procedure, modal);
    if (frame == NULLHANDLE) {
        return NULLHANDLE;
    }

    const HWND focus = firstTabStop(*findWindow(frame));
    const MRESULT handled = WinSendMsg(frame, WM_INITDLG, MPFROMLONG(focus), createParams);
    // The procedure may have destroyed its dialog, or the focus control.
    if (findFrame(frame) == nullptr) {
        return NULLHANDLE;
    }
    if (handled == nullptr && findControl(focus) != nullptr) {
        setFocus(focus, FocusReason::Other);
    }
    if ((spec.style & WS_VISIBLE) != 0 && !findFrame(frame)->dismissed) {
        setVisible(frame, true);
        activate(frame);
    }
    return frame;
}

} // namespace

} // namespace platform

using namespace platform;

HWND WinLoadDlg(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                PVOID createParams) {
    return loadDialog(parent, owner, procedure, module, id, createParams, false);
}

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                PVOID createParams) {
    const HWND box = loadDialog(parent, owner, procedure, module, id, createParams, true);
    if (box == NULLHANDLE) {
        return DID_ERROR;
    }
    const HWND ownerHandle = findFrame(box)->owner;
    const Window *ownerWindow = findFrame(ownerHandle);
    const bool ownerWasEnabled = ownerWindow != nullptr && ownerWindow->enabled;
    if (ownerWasEnabled) {
        setEnabled(ownerHandle, false);
    }
    if (!findFrame(box)->dismissed && !findFrame(box)->visible) {
        setVisible(box, true);
        activate(box);
    }

    const HAB hab = core().queues.find(findFrame(box)->queue)->anchor;
    // The box may be dismissed or destroyed by a message it gets, or by
    // what the user does while the loop waits.
    const auto ended = [box] {
        const Window *window = findFrame(box);
        return window == nullptr || window->dismissed;
    };
    QMSG message{};
    bool quit = false;
    while (!ended()) {
        const Next next = nextMessage(hab, message, NULLHANDLE, 0, 0, ended);
        if (next == Next::Quit || next == Next::NoInput) {
            quit = true;
            break;
        }
        if (next == Next::Message) {
            WinDispatchMsg(hab, &message);
        }
    }

    const Window *window = findFrame(box);
    const ULONG result = window != nullptr && window->dismissed ? window->result : DID_ERROR;
    destroyWindow(box);
    if (findFrame(ownerHandle) != nullptr) {
        if (ownerWasEnabled) {
            setEnabled(ownerHandle, true);
        }
        activate(ownerHandle);
    }
    if (quit) {
        // The caller's loop must end as well.
        postMessage(NULLHANDLE, WM_QUIT, message.mp1, message.mp2);
    }
    return result;
}

BOOL WinDismissDlg(HWND dialog, ULONG result) {
    Window *frame = findFrame(dialog);
    if (frame == nullptr) {
        return FALSE;
    }
    frame->dismissed = true;
    frame->result = result;
    setVisible(dialog, false);
    return TRUE;
}

MRESULT WinDefDlgProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM) {
    switch (message) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE); // the dialog manager chooses the focus
    case WM_COMMAND:
        if (const Window *frame = findFrame(dialog); frame != nullptr && frame->modal) {
            WinDismissDlg(dialog, SHORT1FROMMP(mp1));
        }
        return nullptr;
    case WM_CLOSE:
        if (findFrame(dialog) != nullptr) {
            postMessage(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
                        MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        }
        return nullptr;
    default:
        return nullptr;
    }
}

// The dialog manager, a pipeline: a template becomes plain structs, its
// dialog units become pixels (in to_pixels alone), the frame and its
// controls are created and related to each other (control_relations.h),
// WM_INITDLG is sent, the frame is shown. WinLoadDlg and WinDlgBox are
// short wrappers over it; WinDefDlgProc is one switch.
#include "platform/window/control_relations.h"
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
    Placement placement = Placement::reachable;
};

const DLGTEMPLATE *find_template(HMODULE module, ULONG id) {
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
const ICONRESOURCE *find_icon(const char *name) {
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

LONG scale(LONG units, LONG pixels, LONG per_units) {
    // Nearest pixel, halves away from zero.
    const long long product = static_cast<long long>(units) * pixels;
    const long long half = per_units / 2;
    return static_cast<LONG>(product >= 0 ? (product + half) / per_units
                                          : -((-product + half) / per_units));
}

// Dialog units to pixels: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its height. Both
// template and pixels count y upward from the lower-left corner. Each edge
// is rounded, not the size, so that controls that meet in the template
// meet in pixels too. The rectangle then grows by grow on each side.
Rect to_pixels(SHORT x, SHORT y, SHORT cx, SHORT cy, const FontMetrics &font,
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
Insets group_box_growth(const DLGTITEM &item, const FontMetrics &font) {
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

DialogSpec read_template(const DLGTEMPLATE &dialog, const FontMetrics &font, const Rect &desktop) {
    DialogSpec spec{dialog.id,
                    dialog.title != nullptr ? dialog.title : "",
                    to_pixels(dialog.x, dialog.y, dialog.cx, dialog.cy, font),
                    dialog.style,
                    dialog.frameFlags,
                    {}};
    spec.rect.x += desktop.x;
    spec.rect.y += desktop.y;
    const ULONG count = dialog.items != nullptr ? dialog.itemCount : 0;
    for (ULONG i = 0; i < count; ++i) {
        const DLGTITEM &item = dialog.items[i];
        const bool is_icon =
            item.windowClass == WC_STATIC && (item.style & SS_KIND_MASK) == SS_ICON;
        spec.controls.push_back(ControlSpec{
            item.windowClass, item.text != nullptr ? item.text : "", item.id,
            to_pixels(item.x, item.y, item.cx, item.cy, font, group_box_growth(item, font)),
            item.style, is_icon ? find_icon(item.text) : nullptr});
    }
    return spec;
}

// Makes the frame and its controls in the core, then on the desktop: the
// dialog is whole in the core before the backend hears of any of it, and
// one that cannot be made (no handle left) never reaches the desktop.
HWND create_dialog(const DialogSpec &spec, HMQ queue, HWND owner, PFNWP procedure, bool modal) {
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
    Window &created = *find_window(handle);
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
        store_text(*control, item.text);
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
    std::vector<RelatedControl> related;
    for (const HWND child : created.controls) {
        const Window &made = *find_window(child);
        related.push_back({child, made.rect, control_facts(made.windowClass, made.style)});
    }
    relate_controls(related);
    for (std::size_t i = 0; i < created.controls.size(); ++i) {
        const HWND child = created.controls[i];
        const Window &made = *find_window(child);
        core().backend->createControl(child, ControlInfo{handle, related[i].facts, made.id,
                                                         made.text.c_str(), made.rect,
                                                         made.textLimit, spec.controls[i].icon});
    }
    return handle;
}

HWND first_tab_stop(const Window &frame) {
    for (const HWND control : frame.controls) {
        if (is_tab_stop(*find_window(control))) {
            return control;
        }
    }
    return NULLHANDLE;
}

// An owned dialog opens centred over its owner, wherever the owner is now,
// and fully on a screen; one of the desktop's own stays where it asks to
// be while the user can reach it.
void place_over(DialogSpec &spec, HWND owner) {
    if (owner == NULLHANDLE) {
        spec.placement = Placement::reachable;
        return;
    }
    const POINTL at = frame_position(owner);
    const Rect &around = find_frame(owner)->rect;
    spec.rect.x = at.x + (around.cx - spec.rect.cx) / 2;
    spec.rect.y = at.y + (around.cy - spec.rect.cy) / 2;
    spec.placement = Placement::inside;
}

// The frame that owns a dialog: 0 for the desktop, else the owner's frame;
// false for an owner that does not exist.
bool owner_frame(HWND owner, HWND &frame) {
    frame = NULLHANDLE;
    if (owner == NULLHANDLE || owner == HWND_DESKTOP) {
        return true;
    }
    const Window *window = frame_of(owner);
    if (window == nullptr) {
        return false;
    }
    frame = window->frame;
    return true;
}

HWND load_dialog(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                 PVOID create_params, bool modal) {
    const Anchor *anchor = thread_anchor();
    const DLGTEMPLATE *dialog = find_template(module, id);
    HWND owner_handle = NULLHANDLE;
    if ((parent != HWND_DESKTOP && parent != NULLHANDLE) || anchor == nullptr ||
        anchor->queue == NULLHANDLE || dialog == nullptr || !owner_frame(owner, owner_handle)) {
        return NULLHANDLE;
    }
    DialogSpec spec =
        read_template(*dialog, core().backend->fontMetrics(), core().backend->desktopRect());
    place_over(spec, owner_handle);
    const HWND frame = create_dialog(spec, anchor->queue, owner_handle, procedure, modal);
    if (frame == NULLHANDLE) {
        return NULLHANDLE;
    }

    const HWND focus = first_tab_stop(*find_window(frame));
    const MRESULT handled = WinSendMsg(frame, WM_INITDLG, MPFROMLONG(focus), create_params);
    // The procedure may have destroyed its dialog, or the focus control.
    if (find_frame(frame) == nullptr) {
        return NULLHANDLE;
    }
    if (handled == nullptr && find_control(focus) != nullptr) {
        set_focus(focus, FocusReason::other);
    }
    if ((spec.style & WS_VISIBLE) != 0 && !find_frame(frame)->dismissed) {
        set_visible(frame, true);
        activate(frame);
    }
    return frame;
}

} // namespace

} // namespace platform

using namespace platform;

HWND WinLoadDlg(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                PVOID create_params) {
    return load_dialog(parent, owner, procedure, module, id, create_params, false);
}

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                PVOID create_params) {
    const HWND box = load_dialog(parent, owner, procedure, module, id, create_params, true);
    if (box == NULLHANDLE) {
        return DID_ERROR;
    }
    const HWND owner_handle = find_frame(box)->owner;
    const Window *owner_window = find_frame(owner_handle);
    const bool owner_was_enabled = owner_window != nullptr && owner_window->enabled;
    if (owner_was_enabled) {
        set_enabled(owner_handle, false);
    }
    if (!find_frame(box)->dismissed && !find_frame(box)->visible) {
        set_visible(box, true);
        activate(box);
    }

    const HAB hab = core().queues.find(find_frame(box)->queue)->anchor;
    // The box may be dismissed or destroyed by a message it gets, or by
    // what the user does while the loop waits.
    const auto ended = [box] {
        const Window *window = find_frame(box);
        return window == nullptr || window->dismissed;
    };
    QMSG message{};
    bool quit = false;
    while (!ended()) {
        const Next next = next_message(hab, message, NULLHANDLE, 0, 0, ended);
        if (next == Next::quit || next == Next::noInput) {
            quit = true;
            break;
        }
        if (next == Next::message) {
            WinDispatchMsg(hab, &message);
        }
    }

    const Window *window = find_frame(box);
    const ULONG result = window != nullptr && window->dismissed ? window->result : DID_ERROR;
    destroy_window(box);
    if (find_frame(owner_handle) != nullptr) {
        if (owner_was_enabled) {
            set_enabled(owner_handle, true);
        }
        activate(owner_handle);
    }
    if (quit) {
        // The caller's loop must end as well.
        post_message(NULLHANDLE, WM_QUIT, message.mp1, message.mp2);
    }
    return result;
}

BOOL WinDismissDlg(HWND dialog, ULONG result) {
    Window *frame = find_frame(dialog);
    if (frame == nullptr) {
        return FALSE;
    }
    frame->dismissed = true;
    frame->result = result;
    set_visible(dialog, false);
    return TRUE;
}

MRESULT WinDefDlgProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM) {
    switch (message) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE); // the dialog manager chooses the focus
    case WM_COMMAND:
        if (const Window *frame = find_frame(dialog); frame != nullptr && frame->modal) {
            WinDismissDlg(dialog, SHORT1FROMMP(mp1));
        }
        return nullptr;
    case WM_CLOSE:
        if (find_frame(dialog) != nullptr) {
            post_message(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL),
                         MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        }
        return nullptr;
    default:
        return nullptr;
    }
}

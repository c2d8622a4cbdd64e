/*
 * Turns a template's raw style and flag words into plain fact records for a frame or a control.
 * Both public functions read only their arguments and keep no state, so they can be called in any
 * order. control_facts first reads the window bits that apply to every class, then switches on the
 * class to choose which other bits to read. Facts that a class does not set keep the value that a
 * fresh ControlFacts has.
 */
#include "platform/window/style_facts.h"

#include "platform/api/pmwin.h"

namespace platform {
namespace {

bool has(ULONG bits, ULONG flag) {
    return (bits & flag) != 0;
}

ControlKind button_kind(ULONG style) {
    // The kind is one value held in the masked bits, so it is compared whole; testing single bits
    // with has could mistake one kind for another.
    switch (style & BS_KIND_MASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        return ControlKind::checkBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return ControlKind::radioButton;
    default: // BS_PUSHBUTTON, and kinds the core does not know
        return ControlKind::pushButton;
    }
}

ControlKind static_kind(ULONG style) {
    switch (style & SS_KIND_MASK) {
    case SS_TEXT:
        return ControlKind::staticText;
    case SS_GROUPBOX:
        return ControlKind::groupBox;
    case SS_ICON:
        return ControlKind::icon;
    default:
        return ControlKind::other;
    }
}

// DT_CENTER before DT_RIGHT, DT_VCENTER before DT_BOTTOM, where a
// template sets both.
HorizontalAlignment horizontal_of(ULONG style) {
    return has(style, DT_CENTER)  ? HorizontalAlignment::centre
           : has(style, DT_RIGHT) ? HorizontalAlignment::right
                                  : HorizontalAlignment::left;
}

VerticalAlignment vertical_of(ULONG style) {
    return has(style, DT_VCENTER)  ? VerticalAlignment::centre
           : has(style, DT_BOTTOM) ? VerticalAlignment::bottom
                                   : VerticalAlignment::top;
}

} // namespace

FrameFacts frame_facts(ULONG style, ULONG frame_flags, bool modal) {
    FrameFacts facts;
    facts.titled = has(frame_flags, FCF_TITLEBAR);
    facts.closable = has(frame_flags, FCF_SYSMENU);
    facts.minimisable = has(frame_flags, FCF_MINBUTTON);
    facts.taskListEntry = has(frame_flags, FCF_TASKLIST);
    facts.modal = modal;
    facts.systemModal = has(style, FS_SYSMODAL);
    return facts;
}

ControlFacts control_facts(ULONG window_class, ULONG style) {
    ControlFacts facts;
    facts.visible = has(style, WS_VISIBLE);
    facts.enabled = !has(style, WS_DISABLED);
    facts.tabStop = has(style, WS_TABSTOP);
    switch (window_class) {
    case WC_BUTTON:
        facts.kind = button_kind(style);
        // Needs facts.kind from the line above: BS_DEFAULT on a check box or radio button is
        // ignored.
        facts.defaultButton = facts.kind == ControlKind::pushButton && has(style, BS_DEFAULT);
        break;
    case WC_ENTRYFIELD:
        facts.kind = ControlKind::entryField;
        facts.readOnly = has(style, ES_READONLY);
        facts.secret = has(style, ES_UNREADABLE);
        facts.margin = has(style, ES_MARGIN);
        break;
    case WC_STATIC:
        facts.kind = static_kind(style);
        // Only static text reads the DT_ bits; a group box or icon keeps the initial alignment.
        if (facts.kind == ControlKind::staticText) {
            facts.horizontal = horizontal_of(style);
            facts.vertical = vertical_of(style);
            facts.wordBreak = has(style, DT_WORDBREAK);
        }
        break;
    default:
        facts.kind = ControlKind::other;
        break;
    }
    return facts;
}

} // namespace platform

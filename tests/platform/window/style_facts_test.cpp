// The facts that the core decides from a template's bits, which are all
// that a backend learns of a window: each class reads its own bits, where
// the same bit means different things in different classes.
#include "platform/api/pmwin.h"
#include "platform/window/style_facts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::ControlKind;
using platform::HorizontalAlignment;
using platform::VerticalAlignment;

// Puts the facts of a control into one line of words, so that a single string comparison checks
// them all. Visibility is written either way; the other flags appear only when they differ from a
// plain control, so an enabled one gets no word. BS_PUSHBUTTON | BS_DEFAULT without WS_VISIBLE
// becomes "push button, hidden, default".
std::string describe(const platform::ControlFacts &facts) {
    // Indexed by the numeric value of ControlKind, so the words must stand in the order of the
    // enumerators, and a new kind needs its word at the same place.
    static const char *const kinds[] = {"push button", "check box", "radio button", "entry field",
                                        "static text", "group box", "icon",         "other"};
    // Both alignment tables are indexed by enumerator value too, and depend on the same order.
    static const char *const across[] = {"left", "centre", "right"};
    static const char *const down[] = {"top", "centre", "bottom"};
    std::string text = kinds[static_cast<int>(facts.kind)];
    text += facts.visible ? ", visible" : ", hidden";
    text += facts.enabled ? "" : ", disabled";
    text += facts.tabStop ? ", tab stop" : "";
    text += facts.defaultButton ? ", default" : "";
    text += facts.readOnly ? ", read-only" : "";
    text += facts.secret ? ", secret" : "";
    text += facts.margin ? ", margin" : "";
    text += facts.wordBreak ? ", word break" : "";
    // Left and top together count as the plain case and are left out. Once either differs, both
    // words are written: right with bottom gives ", right bottom". An expected text without
    // alignment words therefore claims left and top.
    if (facts.horizontal != HorizontalAlignment::left || facts.vertical != VerticalAlignment::top) {
        text += std::string(", ") + across[static_cast<int>(facts.horizontal)] + " " +
                down[static_cast<int>(facts.vertical)];
    }
    return text;
}

// An expected text has to name its facts in the order in which describe appends them. Since a
// missing word means that the fact is not set, each row also proves that bits belonging to another
// class had no effect.
TEST(StyleFacts, EachClassReadsItsOwnBits) {
    struct Case {
        const char *what;
        ULONG windowClass;
        ULONG style;
        const char *facts;
    };
    // Unknown values do not all end alike: the button kind 0x7 is taken for a push button, while
    // the static kind 0x7F and the class 0xFFFF0042 become "other". Even there WS_VISIBLE is still
    // read, but ES_UNREADABLE no longer makes the control secret.
    const Case cases[] = {
        {"push button", WC_BUTTON, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
         "push button, visible, tab stop"},
        {"the default push button", WC_BUTTON, BS_PUSHBUTTON | BS_DEFAULT,
         "push button, hidden, default"},
        {"a check box's BS_DEFAULT bit", WC_BUTTON, BS_AUTOCHECKBOX | BS_DEFAULT,
         "check box, hidden"},
        {"plain and auto check boxes alike", WC_BUTTON, BS_CHECKBOX | WS_DISABLED,
         "check box, hidden, disabled"},
        {"auto radio button", WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, "radio button, hidden"},
        {"plain radio button", WC_BUTTON, BS_RADIOBUTTON, "radio button, hidden"},
        {"a button kind the core does not know", WC_BUTTON, 0x7, "push button, hidden"},
        {"a button's bits that are ES_ bits", WC_BUTTON,
         BS_PUSHBUTTON | ES_UNREADABLE | ES_READONLY | ES_MARGIN, "push button, hidden"},
        {"entry field", WC_ENTRYFIELD, ES_MARGIN | WS_VISIBLE | WS_TABSTOP,
         "entry field, visible, tab stop, margin"},
        {"unreadable entry field", WC_ENTRYFIELD, ES_UNREADABLE, "entry field, hidden, secret"},
        {"read-only entry field", WC_ENTRYFIELD, ES_READONLY | ES_AUTOSCROLL,
         "entry field, hidden, read-only"},
        {"an entry field's BS_DEFAULT and DT_ bits", WC_ENTRYFIELD, BS_DEFAULT | DT_RIGHT,
         "entry field, hidden"},
        {"static text, left and top", WC_STATIC, SS_TEXT | DT_LEFT | DT_TOP, "static text, hidden"},
        {"static text, centred both ways", WC_STATIC, SS_TEXT | DT_CENTER | DT_VCENTER,
         "static text, hidden, centre centre"},
        {"static text, right and bottom", WC_STATIC, SS_TEXT | DT_RIGHT | DT_BOTTOM,
         "static text, hidden, right bottom"},
        {"centre before right, vertical centre before bottom", WC_STATIC,
         SS_TEXT | DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM,
         "static text, hidden, centre centre"},
        {"static text breaking its lines", WC_STATIC, SS_TEXT | DT_WORDBREAK,
         "static text, hidden, word break"},
        {"group box: no alignment", WC_STATIC, SS_GROUPBOX | DT_CENTER | DT_WORDBREAK,
         "group box, hidden"},
        {"an entry field's DT_WORDBREAK bit", WC_ENTRYFIELD, DT_WORDBREAK, "entry field, hidden"},
        {"icon", WC_STATIC, SS_ICON | WS_VISIBLE, "icon, visible"},
        {"a static kind the core does not know", WC_STATIC, 0x7F, "other, hidden"},
        {"a class the core does not know", 0xFFFF0042u, WS_VISIBLE | ES_UNREADABLE,
         "other, visible"},
    };
    for (const Case &c : cases) {
        // One side is a std::string, so the texts are compared and not the pointers.
        EXPECT_EQ(describe(platform::control_facts(c.windowClass, c.style)), c.facts) << c.what;
    }
}

TEST(StyleFacts, FramesTakeTheirFlagsAndModality) {
    struct Case {
        const char *what;
        ULONG style;
        ULONG frameFlags;
        bool modal;
        // Filled by position with six bools, so a changed field order in FrameFacts would still
        // compile and quietly give the rows another meaning.
        platform::FrameFacts facts; // titled, closable, minimisable, task list, modal, system-modal
    };
    // Modality comes from the argument and system modality from FS_SYSMODAL, independently of each
    // other: the last row is system-modal but not modal. That row also shows that FCF_MAXBUTTON
    // sets no fact.
    const Case cases[] = {
        {"no flags", 0, 0, false, {false, false, false, false, false, false}},
        {"the main dialog's",
         WS_VISIBLE | FS_DLGBORDER,
         FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_TASKLIST,
         false,
         {true, true, true, true, false, false}},
        {"a box that WinDlgBox runs",
         FS_DLGBORDER,
         FCF_TITLEBAR | FCF_SYSMENU,
         true,
         {true, true, false, false, true, false}},
        {"system-modal, maximise asked for",
         FS_SYSMODAL,
         FCF_MAXBUTTON,
         false,
         {false, false, false, false, false, true}},
    };
    for (const Case &c : cases) {
        const platform::FrameFacts facts = platform::frame_facts(c.style, c.frameFlags, c.modal);
        // Compared field by field, so that a failure names the fact that is wrong. A field added
        // to FrameFacts stays unchecked until it gets its own line here.
        EXPECT_EQ(facts.titled, c.facts.titled) << c.what;
        EXPECT_EQ(facts.closable, c.facts.closable) << c.what;
        EXPECT_EQ(facts.minimisable, c.facts.minimisable) << c.what;
        EXPECT_EQ(facts.taskListEntry, c.facts.taskListEntry) << c.what;
        EXPECT_EQ(facts.modal, c.facts.modal) << c.what;
        EXPECT_EQ(facts.systemModal, c.facts.systemModal) << c.what;
    }
}

} // namespace

// What the program's dialogs tell a screen reader through the window
// system: the text that names each field and the box that groups each
// radio button (from where the templates put them), the order the About
// box reads in, and what the main dialog adds of its own: what -1 does and
// that the status line reports each command.
#include "tests/app/app_fixture.h"

#include "resources/otpdlg2.h"

#include <algorithm>
#include <string>
#include <vector>

namespace apptest {
namespace {

class ScreenReader : public MainDialogTest {
  protected:
    void SetUp() override {
        MainDialogTest::SetUp();
        start();
    }

    // The text of the control that names a control, or "" for none.
    std::string labelOf(ULONG id) const {
        const HWND label = desktop.facts(item(id)).label;
        return label == NULLHANDLE ? "" : desktop.text(label);
    }
    std::string groupOf(ULONG id) const {
        const HWND group = desktop.facts(item(id)).group;
        return group == NULLHANDLE ? "" : desktop.text(group);
    }
};

TEST_F(ScreenReader, EachFieldIsNamedByItsRowAndEachRadioButtonByItsBox) {
    struct Case {
        ULONG id;
        const char *label;
        const char *group;
    };
    const Case cases[] = {
        {EF_PARAMS, "Enter OTP Parameters:", ""},
        {EF_SECRET, "Secret Password:", ""},
        {EF_PASSPHRASE, "One-Time Passphrase:", ""},
        {RB_WORDS, "Display As", "Display As"},
        {RB_HEX, "Display As", "Display As"},
        {RB_MD4, "Hash Algorithm", "Hash Algorithm"},
        {RB_MD5, "Hash Algorithm", "Hash Algorithm"},
        {RB_SHA1, "Hash Algorithm", "Hash Algorithm"},
        {RB_CR, "Append to Clipboard Copy", "Append to Clipboard Copy"},
        {RB_LF, "Append to Clipboard Copy", "Append to Clipboard Copy"},
        {RB_NONE, "Append to Clipboard Copy", "Append to Clipboard Copy"},
        // Named by their own texts, in no box.
        {PB_DECREMENT, "", ""},
        {PB_COMPUTE, "", ""},
        {CK_AUTODECREMENT, "", ""},
        {PB_EXIT, "", ""},
        {ST_STATUS, "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(labelOf(c.id), c.label) << "control " << c.id;
        EXPECT_EQ(groupOf(c.id), c.group) << "control " << c.id;
    }
}

TEST_F(ScreenReader, TheMainDialogSaysWhatMinusOneDoesAndThatTheStatusLineReports) {
    EXPECT_EQ(desktop.presentation(item(PB_DECREMENT)).description,
              "Lower the sequence number by one");
    EXPECT_TRUE(desktop.presentation(item(ST_STATUS)).status);
    for (const ULONG id : {EF_PARAMS, EF_SECRET, PB_COMPUTE, RB_MD5}) {
        EXPECT_EQ(desktop.presentation(item(id)).description, "") << "control " << id;
        EXPECT_FALSE(desktop.presentation(item(id)).status) << "control " << id;
    }
}

// The About box reads as it looks, top to bottom, whatever its template's
// order (which is its tab order).
TEST_F(ScreenReader, TheAboutBoxReadsFromTheTopDown) {
    std::vector<std::string> read;
    desktop.script({[&](platform::HeadlessBackend &d) {
        std::vector<std::pair<ULONG, std::string>> controls;
        for (const HWND handle : d.controls(d.dialog(DLG_ABOUT))) {
            const platform::ControlFacts facts = d.facts(handle);
            const std::string shown =
                facts.kind == platform::ControlKind::icon ? "(icon)" : d.text(handle);
            controls.emplace_back(facts.readingOrder, shown);
        }
        std::sort(controls.begin(), controls.end());
        for (const auto &[order, shown] : controls) {
            read.push_back(shown);
        }
        d.pressEscape();
    }});
    click(PB_ABOUT);
    EXPECT_EQ(read, (std::vector<std::string>{
                        "One-Time Passphrase Generator",
                        "(icon)",
                        "Derived from an RFC 2289 OTP calculator",
                        "Digests: RFC 1320, RFC 1321, FIPS 180-1",
                        "OS/2 GUI: 1.1.0.1 29-Sep-1997",
                        "This version: the VORLIX developers",
                        "OK",
                    }));
}

} // namespace
} // namespace apptest

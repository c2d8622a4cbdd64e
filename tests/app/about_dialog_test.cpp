// The About box: modal over the main dialog, owning the input while it is
// open, closed by OK, Enter, Escape or its system menu, leaving everything
// as it was.
#include "tests/app/app_fixture.h"

#include "resources/otpdlg2.h"
#include "settings/otp_settings.h"

#include <string>
#include <vector>

namespace apptest {
namespace {

using platform::HeadlessBackend;

// What the main dialog shows and holds, for a before-and-after comparison.
struct Snapshot {
    std::vector<std::string> texts;
    std::vector<int> checks;
    std::string title;
    POINTL position;
    std::vector<std::int64_t> settings;
    std::string params;

    bool operator==(const Snapshot &other) const {
        return texts == other.texts && checks == other.checks && title == other.title &&
               position.x == other.position.x && position.y == other.position.y &&
               settings == other.settings && params == other.params;
    }
};

// The fixture for the About tests: a main dialog already in use, a snapshot of it, and a way to
// script what happens while the modal box holds the program.
class AboutBox : public MainDialogTest {
  protected:
    // Each stored value differs from its default in the settings: MD5 not MD4, a line feed,
    // hexadecimal, automatic decrement on, position (300, 200) and a challenge. A box that reset a
    // setting would therefore change the snapshot. The profile has to be stored before start,
    // which loads it.
    void SetUp() override {
        MainDialogTest::SetUp();
        storeProfile(StoredSettings{1, 2, 0, 1, {300, 200}, "499 ke1234"});
        start();
        type(EF_SECRET, "secret");
        setText(EF_PASSPHRASE, "SOME OLD WORDS");
        click(RB_SHA1); // the title names the algorithm now
    }

    Snapshot snapshot() const {
        Snapshot s;
        for (const ULONG id : {EF_PARAMS, EF_SECRET, EF_PASSPHRASE}) {
            s.texts.push_back(text(id));
        }
        for (const ULONG id :
             {RB_WORDS, RB_HEX, RB_MD4, RB_MD5, RB_SHA1, RB_CR, RB_LF, RB_NONE, CK_AUTODECREMENT}) {
            s.checks.push_back(checked(id));
        }
        s.title = desktop.title(dialog());
        s.position = desktop.position(dialog());
        // The 64-bit signed elements take both the unsigned fields and the signed ones; the braced
        // list would reject a narrowing conversion.
        s.settings = {appSettings->getHashAlg(),    appSettings->getAppendStr(),
                      appSettings->getDispWord(),   appSettings->getAutoDecrement(),
                      appSettings->getPosition().x, appSettings->getPosition().y};
        s.params = appSettings->getParams();
        return s;
    }

    // Opens the box and runs steps while it is open; returns when the
    // About command has been handled.
    void runAbout(std::vector<HeadlessBackend::Step> steps) {
        // The script must be in place before the click. click pumps the About command, and the box
        // keeps control inside that dispatch until a step closes it, so nothing after the click
        // can act on the open box.
        desktop.script(std::move(steps));
        click(PB_ABOUT);
        // A box that never opened would leave its steps unrun, and the checks inside them would be
        // skipped without a failure; this count catches that.
        EXPECT_EQ(desktop.stepsLeft(), 0u);
        EXPECT_FALSE(desktop.ranOut()) << "the box did not close";
    }

    // Looked up afresh at each call, so it gives the box while it is open and NULLHANDLE once it
    // is gone.
    HWND about() const { return desktop.dialog(DLG_ABOUT); }
};

TEST_F(AboutBox, OwnsTheInputWhileOpenAndLeavesEverythingAsItWas) {
    const Snapshot before = snapshot();
    const std::size_t seen_before = seen().size();
    // An ASSERT inside a step leaves just that lambda, not the test. The flag carries the outcome
    // out, so that the test stops if the box was not there.
    bool was_open = false;
    runAbout({
        [&](HeadlessBackend &d) {
            const HWND box = about();
            ASSERT_NE(box, NULLHANDLE);
            was_open = true;
            EXPECT_TRUE(d.isVisible(box));
            EXPECT_TRUE(d.isModal(box));
            EXPECT_EQ(d.owner(box), dialog());
            EXPECT_EQ(d.activeFrame(), box);
            EXPECT_FALSE(d.isEnabled(dialog()));
            // The user tries every kind of input on the main dialog.
            d.click(item(RB_MD4));
            // These go straight to the desktop and not through the fixture's click and type, whose
            // pump would start a second message loop inside the box's own.
            d.click(item(RB_WORDS));
            d.click(item(CK_AUTODECREMENT));
            d.click(item(PB_DECREMENT));
            d.click(item(PB_EXIT));
            d.type(item(EF_PARAMS), " typed");
            d.press(dialog(), platform::Key::escape);
            d.closeFromSystemMenu(dialog());
            d.focus(item(EF_PASSPHRASE));
            EXPECT_EQ(d.activeFrame(), box) << "the main dialog cannot be activated";
        },
        [&](HeadlessBackend &d) { d.click(d.controlOf(about(), DID_OK)); },
    });
    ASSERT_TRUE(was_open);
    // Exit, Escape and the system menu were all tried on the disabled dialog; had one got through,
    // pump would have met WM_QUIT.
    EXPECT_FALSE(quit);
    EXPECT_EQ(about(), NULLHANDLE) << "the box is destroyed once dismissed";
    EXPECT_TRUE(desktop.isEnabled(dialog()));
    EXPECT_EQ(desktop.activeFrame(), dialog());
    EXPECT_TRUE(snapshot() == before);
    // Nothing reached the main dialog but the About command itself.
    ASSERT_EQ(seen().size(), seen_before + 1);
    EXPECT_EQ(seen().back(), (Seen{WM_COMMAND, PB_ABOUT}));

    // The main dialog works on afterwards.
    click(RB_MD4);
    // SetUp left SHA1 chosen, number 2, so 0 shows that this click was handled.
    EXPECT_EQ(appSettings->getHashAlg(), 0u);
}

TEST_F(AboutBox, ShowsItsTitleAndVersion) {
    runAbout({
        [&](HeadlessBackend &d) {
            ASSERT_NE(about(), NULLHANDLE);
            EXPECT_EQ(d.title(about()), "About VORLIX  (OS/2 One-Time Passphrase Generator)");
            EXPECT_EQ(d.text(d.controlOf(about(), ST_ABOUT_VERSION)),
                      "OS/2 GUI: 1.1.0.1 29-Sep-1997");
            // Writing each id as a LONG gives the braced list a single element type.
            for (const LONG id :
                 {LONG{ST_ABOUT_CREDIT}, LONG{ST_ABOUT_VERSION}, LONG{ICON_APP}, LONG{DID_OK}}) {
                EXPECT_TRUE(d.isVisible(d.controlOf(about(), id))) << "control " << id;
            }
            d.click(d.controlOf(about(), DID_OK));
        },
    });
}

TEST_F(AboutBox, EnterEscapeAndTheSystemMenuCloseOnlyTheBox) {
    const Snapshot before = snapshot();
    // One session serves the three routes, so the later ones also show that the box opens again
    // after being closed. The snapshot is taken once, and every route is compared with that same
    // state.
    const struct {
        const char *name;
        HeadlessBackend::Step close;
    } routes[] = {
        {"enter: OK, the default button", [](HeadlessBackend &d) { d.pressEnter(); }},
        {"escape", [](HeadlessBackend &d) { d.pressEscape(); }},
        {"system menu", [this](HeadlessBackend &d) { d.closeFromSystemMenu(about()); }},
    };
    for (const auto &route : routes) {
        SCOPED_TRACE(route.name);
        runAbout({route.close});
        EXPECT_EQ(about(), NULLHANDLE);
        EXPECT_FALSE(quit) << "the program must go on";
        EXPECT_TRUE(desktop.isEnabled(dialog()));
        EXPECT_TRUE(snapshot() == before);
    }
}

} // namespace
} // namespace apptest

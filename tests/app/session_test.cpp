// The session of a run: what each kind sets up, with a display and
// without, and that its end leaves no global and no queue behind.
#include "tests/app/app_fixture.h"

#include "globals/globals.h"
#include "globals/session.h"
#include "settings/otp_settings.h"

#include <filesystem>
#include <string>

namespace apptest {
namespace {

using SessionRun = ProfileFolderTest;

TEST_F(SessionRun, EachKindSetsUpWhatItNeedsAndTakesItAllDown) {
    const struct {
        const char *name;
        Session::Kind kind;
        bool display;
        bool ready;
        bool queue;
    } cases[] = {
        {"window", Session::Kind::window, true, true, true},
        // No queue without a display, and no settings without a queue.
        {"window, no display", Session::Kind::window, false, false, false},
        // The terminal needs neither.
        {"terminal", Session::Kind::terminal, true, true, false},
        {"terminal, no display", Session::Kind::terminal, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        desktop.reset();
        desktop.refuseDisplay(!c.display);
        storeProfile(StoredSettings{2, 1, 0, 1, {30, 40}, "7 seed"});
        const std::string stored = *profileFile();
        {
            const Session session(c.kind);
            EXPECT_NE(appAnchor, NULLHANDLE);
            ASSERT_EQ(session.ready(), c.ready);
            EXPECT_EQ(session.queue() != NULLHANDLE, c.queue);
            if (c.ready) {
                EXPECT_EQ(appSettings, &session.settings());
                EXPECT_STREQ(appSettings->getParams(), "7 seed") << "the profile is read";
                appSettings->setParams("8 changed");
            } else {
                EXPECT_EQ(appSettings, nullptr);
            }
        }
        EXPECT_EQ(appAnchor, NULLHANDLE);
        EXPECT_EQ(appSettings, nullptr);
        EXPECT_EQ(mainWindow, NULLHANDLE);
        // Only a window's settings write the profile back.
        const bool written = c.kind == Session::Kind::window && c.ready;
        EXPECT_EQ(profileFile(),
                  written ? profile_text(StoredSettings{2, 1, 0, 1, {30, 40}, "8 changed"})
                          : stored);
        // The session's queue went with it: the thread can make one again.
        if (c.display) {
            const HAB anchor = WinInitialize(0);
            EXPECT_NE(WinCreateMsgQueue(anchor, 0), NULLHANDLE);
            WinTerminate(anchor);
        }
    }
}

// A terminal session that finds no profile makes none.
TEST_F(SessionRun, ATerminalSessionMakesNoProfile) {
    {
        const Session session(Session::Kind::terminal);
        ASSERT_TRUE(session.ready());
        EXPECT_STREQ(session.settings().algorithmName(), "MD4");
    }
    EXPECT_FALSE(std::filesystem::exists(profilePath()));
}

} // namespace
} // namespace apptest

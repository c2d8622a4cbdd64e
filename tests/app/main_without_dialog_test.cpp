// A run of main in a program whose resources hold no main dialog: the one
// way WinLoadDlg fails for main, and main must say so instead of waiting
// for a window that never comes.
#include "tests/app/app_fixture.h"

#include "globals/globals.h"
#include "platform/api/pmwin.h"

#include <gtest/gtest.h>

#include <string>

// This program's resources: no dialog templates, no icons.
const RESOURCETABLE programResources = {nullptr, 0, nullptr, 0};

namespace apptest {
namespace {

using MainWithoutDialog = ProfileFolderTest;

TEST_F(MainWithoutDialog, SaysItCannotCreateTheMainWindowAndEndsWithStatusOne) {
    storeProfile(StoredSettings{1, 2, 0, 1, {300, 200}, "499 ke1234"});
    const std::string stored_text = *profileFile();
    ::testing::internal::CaptureStderr();
    const int status = run_main();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vorlix: cannot create the main window\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(appAnchor, NULLHANDLE);
    EXPECT_EQ(appSettings, nullptr);
    EXPECT_EQ(mainWindow, NULLHANDLE);
    EXPECT_EQ(profileFile(), stored_text) << "the settings are written back as they were read";
    EXPECT_FALSE(desktop.ranOut()) << "main waited for input";
}

} // namespace
} // namespace apptest

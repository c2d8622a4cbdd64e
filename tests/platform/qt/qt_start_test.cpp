// Starting Qt: the display check made before Qt is, the fixed argument
// list, and the one-line failure when Qt finds no display after all.
#include "platform/backends/qt/qt_backend.h"
#include "platform/backends/qt/qt_start.h"
#include "qt_test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace test {
namespace {

TEST(QtStart, DisplayIsConfiguredOnlyWhereQtCanReachOne) {
    struct Case {
        const char *name;
        const char *platform;
        const char *display;
        const char *wayland;
        bool configured;
    };
    const Case cases[] = {
        {"nothing at all", nullptr, nullptr, nullptr, false},
        {"empty DISPLAY", nullptr, "", nullptr, false},
        {"X display", nullptr, ":0", nullptr, true},
        {"Wayland display", nullptr, nullptr, "wayland-0", true},
        {"xcb without DISPLAY", "xcb", nullptr, "wayland-0", false},
        {"xcb with DISPLAY", "xcb", ":1", nullptr, true},
        {"wayland without WAYLAND_DISPLAY", "wayland", ":1", nullptr, false},
        {"wayland-egl with WAYLAND_DISPLAY", "wayland-egl", nullptr, "w", true},
        {"list: the second entry reachable", "wayland;xcb", ":1", nullptr, true},
        {"list: none reachable", "wayland;xcb", nullptr, nullptr, false},
        {"xcb with options", "xcb:nograb", ":1", nullptr, true},
        {"offscreen needs no server", "offscreen", nullptr, nullptr, true},
        {"vnc with options", "vnc:size=800x600", nullptr, nullptr, true},
        {"an empty list entry", ";", nullptr, nullptr, false},
    };
    for (const Case &c : cases) {
        const ScopedVariable platform("QT_QPA_PLATFORM", c.platform);
        const ScopedVariable display("DISPLAY", c.display);
        const ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(platform::qt::displayConfigured(), c.configured) << c.name;
    }
}

TEST(QtStart, NoDisplayMeansNoOpenAndNoQt) {
    const ScopedVariable platform("QT_QPA_PLATFORM", nullptr);
    const ScopedVariable display("DISPLAY", nullptr);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    platform::QtBackend backend;
    EXPECT_FALSE(backend.open());
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "Qt was never started";
}

TEST(QtStart, QtGetsOnlyTheProgramNameAndStartsAgainAfterClose) {
    platform::QtBackend backend;
    ASSERT_TRUE(backend.open());
    EXPECT_EQ(QCoreApplication::arguments(), QStringList{"vorlix"});
    EXPECT_GT(backend.fontMetrics().averageCharWidth, 0);
    EXPECT_GT(backend.fontMetrics().height, 0);
    backend.close();
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    ASSERT_TRUE(backend.open()) << "a second anchor block starts Qt again";
    backend.close();
}

TEST(QtStartDeathTest, UnreachableDisplayEndsWithTheOneLineMessage) {
    EXPECT_EXIT(
        {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("DISPLAY", ":9999", 1);
            platform::QtBackend backend;
            backend.open();
            std::exit(0); // not reached: Qt cannot connect
        },
        ::testing::ExitedWithCode(1), "^vorlix: cannot open the display\n$");
}

} // namespace
} // namespace test

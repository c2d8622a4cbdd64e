// Starting Qt: the display check made before Qt is, the fixed argument
// list, and the one-line failure when Qt finds no display after all.
#include "platform/backends/qt/qt_backend.h"
#include "platform/backends/qt/qt_start.h"
#include "qt_test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace test {
namespace {

// Each row puts its three variables in place and asks both questions. The second answer must be
// false throughout, because main() gives the run a runtime folder of its own with no wayland-0 in
// it. That is also why naming wayland without WAYLAND_DISPLAY counts as unreachable here.
TEST(QtStart, DisplayIsConfiguredOnlyWhereQtCanReachOne) {
    struct Case {
        const char *name;
        const char *platform;
        const char *display;
        const char *wayland;
        bool configured;
    };
    // With no platform named, either variable is enough. In a list one reachable entry is enough:
    // "wayland;xcb" with DISPLAY at :1 passes through xcb although wayland has nothing to connect
    // to.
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
        // The old values come back at the end of each round, so later tests still find the
        // offscreen platform that main() chose.
        const ScopedVariable platform("QT_QPA_PLATFORM", c.platform);
        const ScopedVariable display("DISPLAY", c.display);
        const ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(platform::qt::display_configured(), c.configured) << c.name;
        EXPECT_FALSE(platform::qt::on_default_wayland_socket()) << c.name;
    }
}

// What lies at $XDG_RUNTIME_DIR/wayland-0 while the object lives: a
// socket a compositor made, or a plain file.
class AtDefaultWaylandPath {
  public:
    // XDG_RUNTIME_DIR must be set, since a string cannot be built from null. The path is kept, so
    // the destructor removes the same node whatever the variable says by then.
    explicit AtDefaultWaylandPath(bool socket)
        : path_(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/wayland-0") {
        if (!socket) {
            std::fclose(std::fopen(path_.c_str(), "w"));
            return;
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // copy() writes no terminator. The byte held back stays zero from the initialisation and
        // ends the path.
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        // The parameter hides the function of the same name, hence the leading colons.
        descriptor_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Binding creates the node in the folder. Nothing listens on it, so display_configured()
        // has to accept a socket that would refuse a connection.
        EXPECT_EQ(bind(descriptor_, reinterpret_cast<const sockaddr *>(&address), sizeof address),
                  0);
    }
    ~AtDefaultWaylandPath() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        // Closing a socket leaves its name behind, and the next bind to that path would fail.
        std::remove(path_.c_str());
    }
    AtDefaultWaylandPath(const AtDefaultWaylandPath &) = delete;
    AtDefaultWaylandPath &operator=(const AtDefaultWaylandPath &) = delete;

  private:
    std::string path_;
    int descriptor_ = -1;
};

// Wayland clients connect to the default socket when WAYLAND_DISPLAY is
// unset; where nothing else is there, Qt is told to use Wayland.
TEST(QtStart, WaylandsDefaultSocketIsADisplay) {
    struct Case {
        const char *name;
        bool socket; // else a plain file
        const char *platform;
        const char *display;
        bool configured;
        // Expected of on_default_wayland_socket(): true just where the socket exists, no platform
        // is named and DISPLAY is unset.
        bool waylandByName;
    };
    const Case cases[] = {
        {"the default socket alone", true, nullptr, nullptr, true, true},
        {"a file where the socket would be", false, nullptr, nullptr, false, false},
        {"wayland named: Qt finds the socket itself", true, "wayland", nullptr, true, false},
        {"and an X display: Qt's choice", true, nullptr, ":0", true, false},
        {"xcb named, no DISPLAY", true, "xcb", nullptr, false, false},
        {"list: wayland reachable", true, "xcb;wayland", nullptr, true, false},
    };
    for (const Case &c : cases) {
        const AtDefaultWaylandPath node(c.socket);
        const ScopedVariable platform("QT_QPA_PLATFORM", c.platform);
        const ScopedVariable display("DISPLAY", c.display);
        const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
        EXPECT_EQ(platform::qt::display_configured(), c.configured) << c.name;
        EXPECT_EQ(platform::qt::on_default_wayland_socket(), c.waylandByName) << c.name;
    }
    const AtDefaultWaylandPath node(true);
    const ScopedVariable platform("QT_QPA_PLATFORM", nullptr);
    const ScopedVariable display("DISPLAY", nullptr);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    // Set after node, which takes its path from the absolute folder. The socket still exists, but
    // a relative folder must not lead to it.
    const ScopedVariable runtime("XDG_RUNTIME_DIR", "relative/dir");
    EXPECT_FALSE(platform::qt::display_configured()) << "a runtime folder that is no path";
}

TEST(QtStart, NoDisplayMeansNoOpenAndNoQt) {
    const ScopedVariable platform("QT_QPA_PLATFORM", nullptr);
    const ScopedVariable display("DISPLAY", nullptr);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    platform::QtBackend backend;
    // open() has to give up before it makes the application object, which the next line checks.
    EXPECT_FALSE(backend.open());
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "Qt was never started";
}

TEST(QtStart, QtGetsOnlyTheProgramNameAndStartsAgainAfterClose) {
    platform::QtBackend backend;
    ASSERT_TRUE(backend.open());
    // The list stays at one entry even when the test program itself was started with options.
    EXPECT_EQ(QCoreApplication::arguments(), QStringList{"vorlix"});
    EXPECT_GT(backend.fontMetrics().averageCharWidth, 0);
    EXPECT_GT(backend.fontMetrics().height, 0);
    backend.close();
    // Qt allows one application object at a time, so the second open() depends on close() having
    // destroyed this one.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    ASSERT_TRUE(backend.open()) << "a second anchor block starts Qt again";
    backend.close();
}

TEST(QtStartDeathTest, UnreachableDisplayEndsWithTheOneLineMessage) {
    // The block runs in a child process, so its setenv calls do not reach the other tests. Coming
    // back from open() would end in exit code 0 and fail the test, and the anchored pattern allows
    // no other output on stderr.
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

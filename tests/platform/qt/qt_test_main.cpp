// The Qt backend's tests run on Qt's offscreen platform (no display
// server), with nothing from the environment that changes how Qt draws
// (style, scale, font DPI), and with a runtime folder of their own, made
// with mode 0700 as Qt requires and removed afterwards.
#include "platform/window/backend.h"

#include <QtCore/QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

QtMessageHandler qtDefault = nullptr;

// The offscreen platform cannot raise windows and says so each time.
void quiet_handler(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (text != QLatin1String("This plugin does not support raise()")) {
        qtDefault(type, context, text);
    }
}

} // namespace

// Each test makes and installs its own backend.
platform::Backend *platform::default_backend() {
    return nullptr;
}

int main(int argc, char **argv) {
    qtDefault = qInstallMessageHandler(quiet_handler);
    for (const char *name :
         {"QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_FONT_DPI", "QT_SCREEN_SCALE_FACTORS",
          "QT_ENABLE_HIGHDPI_SCALING", "QT_QPA_PLATFORMTHEME"}) {
        unsetenv(name);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char runtime[] = "/tmp/vorlix-qt-test-XXXXXX";
    if (mkdtemp(runtime) == nullptr) {
        return 2;
    }
    setenv("XDG_RUNTIME_DIR", runtime, 1);

    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    return result;
}

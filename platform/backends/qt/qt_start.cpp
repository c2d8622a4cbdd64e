#include "platform/backends/qt/qt_start.h"

#include <QtCore/QString>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace platform::qt {
namespace {

bool is_set(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// A socket at $XDG_RUNTIME_DIR/wayland-0, where libwayland's clients look
// when WAYLAND_DISPLAY is unset.
bool default_wayland_socket() {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        return false;
    }
    const std::string path = std::string(runtime) + "/wayland-0";
    struct stat node {};
    return stat(path.c_str(), &node) == 0 && S_ISSOCK(node.st_mode);
}

bool wayland_reachable() {
    return is_set("WAYLAND_DISPLAY") || default_wayland_socket();
}

// Qt keeps argc and argv for the life of the application object, and may
// write into them: it gets a copy of the program's name and nothing else.
constexpr std::array<char, sizeof programName> name_copy() {
    std::array<char, sizeof programName> copy{};
    std::copy_n(programName, sizeof programName, copy.begin());
    return copy;
}
int argumentCount = 1;
std::array<char, sizeof programName> argument0 = name_copy();
char platformOption[] = "-platform";
char waylandPlatform[] = "wayland";
char *arguments[] = {argument0.data(), nullptr, nullptr, nullptr};

// A message Qt gave while the application object was being made. The
// context's strings are Qt's static literals, so keeping them is safe.
struct HeldMessage {
    QtMsgType type;
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString text;
};

std::vector<HeldMessage> heldMessages;

void startup_handler(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtFatalMsg) {
        // Qt is about to abort: no platform plugin could reach a display.
        std::fprintf(stderr, "%s: cannot open the display\n", programName);
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages.push_back(
        {type, context.file, context.line, context.function, context.category, text});
}

} // namespace

bool display_configured() {
    const char *named = std::getenv("QT_QPA_PLATFORM");
    const std::string_view platforms = named != nullptr ? named : "";
    if (platforms.empty()) {
        return is_set("DISPLAY") || wayland_reachable();
    }
    // A list such as "wayland;xcb" is tried in order; options follow a ':'.
    std::size_t start = 0;
    while (start <= platforms.size()) {
        const std::size_t end = std::min(platforms.find(';', start), platforms.size());
        const std::string_view entry = platforms.substr(start, end - start);
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            if (is_set("DISPLAY")) {
                return true;
            }
        } else if (name.starts_with("wayland")) {
            if (wayland_reachable()) {
                return true;
            }
        } else if (!name.empty()) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool on_default_wayland_socket() {
    return !is_set("QT_QPA_PLATFORM") && !is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY") &&
           default_wayland_socket();
}

std::unique_ptr<QApplication> start_application() {
    // Qt takes its own options out of the list: it is laid out anew.
    const bool wayland = on_default_wayland_socket();
    argumentCount = wayland ? 3 : 1;
    arguments[0] = argument0.data();
    arguments[1] = wayland ? platformOption : nullptr;
    arguments[2] = wayland ? waylandPlatform : nullptr;
    arguments[3] = nullptr;
    heldMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(startup_handler);
    auto application = std::make_unique<QApplication>(argumentCount, arguments);
    qInstallMessageHandler(previous);
    for (const HeldMessage &message : heldMessages) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        if (previous != nullptr) {
            previous(message.type, context, message.text);
        }
    }
    heldMessages.clear();
    return application;
}

} // namespace platform::qt

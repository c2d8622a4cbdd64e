// What the Qt backend's tests share: a variable set for a while, a sink
// that writes down every input the backend reports, in words, a fixture
// with one open backend and a frame of 300 x 200 pixels at (10, 20) on
// the offscreen desktop, and one with the program's main dialog made by
// the window system's core on the Qt backend.
#pragma once

#include "platform/api/pmwin.h"
#include "platform/backends/qt/qt_backend.h"
#include "platform/backends/qt/qt_backend_testing.h"
#include "platform/window/backend_testing.h"
#include "platform/window/style_facts.h"
#include "resources/otpdlg2.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

using platform::qt::testing::widget_of;

// Sets (or, with nullptr, unsets) a variable for the life of the object.
class ScopedVariable {
  public:
    ScopedVariable(const char *name, const char *value) : name_(name) {
        if (const char *old = std::getenv(name)) {
            old_ = old;
        }
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

  private:
    const char *name_;
    std::optional<std::string> old_;
};

inline std::string key_name(platform::Key key) {
    switch (key) {
    case platform::Key::escape:
        return "Escape";
    case platform::Key::enter:
        return "Enter";
    case platform::Key::tab:
        return "Tab";
    case platform::Key::backTab:
        return "BackTab";
    case platform::Key::up:
        return "Up";
    case platform::Key::down:
        return "Down";
    case platform::Key::left:
        return "Left";
    case platform::Key::right:
        return "Right";
    }
    return "?";
}

// Types UTF-8 text as a keyboard would, one key per character, for
// characters QTest has no key for.
inline void type_text(QWidget *target, std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (const char32_t code : text.toUcs4()) {
        const QString character = QString::fromUcs4(&code, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

class RecordingSink final : public platform::InputSink {
  public:
    void clicked(HWND control) override { add("click " + std::to_string(control)); }
    void textEdited(HWND control, std::string_view text) override {
        add("text " + std::to_string(control) + " \"" + std::string(text) + "\"");
    }
    void textRefused(HWND control) override { add("refused " + std::to_string(control)); }
    void keyPressed(HWND frame, platform::Key key) override {
        add("key " + std::to_string(frame) + " " + key_name(key));
    }
    void closeRequested(HWND frame) override { add("close " + std::to_string(frame)); }
    void frameMoved(HWND frame, LONG x, LONG y) override {
        add("move " + std::to_string(frame) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void focusChanged(HWND control) override { add("focus " + std::to_string(control)); }
    void clipboardLost() override { add("clipboard lost"); }

    std::vector<std::string> take() { return std::exchange(events_, {}); }

  private:
    void add(std::string event) { events_.push_back(std::move(event)); }
    std::vector<std::string> events_;
};

inline std::string click(HWND control) {
    return "click " + std::to_string(control);
}
inline std::string text(HWND control, const std::string &text) {
    return "text " + std::to_string(control) + " \"" + text + "\"";
}
inline std::string refused(HWND control) {
    return "refused " + std::to_string(control);
}
inline std::string key(HWND frame, platform::Key key) {
    return "key " + std::to_string(frame) + " " + key_name(key);
}
inline std::string close(HWND frame) {
    return "close " + std::to_string(frame);
}
inline std::string move(HWND frame, LONG x, LONG y) {
    return "move " + std::to_string(frame) + " " + std::to_string(x) + "," + std::to_string(y);
}
inline std::string focus(HWND control) {
    return "focus " + std::to_string(control);
}

class QtBackendTest : public ::testing::Test {
  public:
    static constexpr HWND frameHandle = 0x100001;
    static constexpr LONG frameX = 10;
    static constexpr LONG frameY = 20;
    static constexpr LONG frameCx = 300;
    static constexpr LONG frameCy = 200;

  protected:
    void SetUp() override {
        ASSERT_TRUE(backend.open());
        frame = makeFrame(frameHandle, NULLHANDLE, false, "Test frame");
    }
    void TearDown() override { backend.close(); }

    HWND makeFrame(HWND handle, HWND owner, bool modal, const char *title,
                   platform::Rect rect = {frameX, frameY, frameCx, frameCy}) {
        backend.createFrame(
            handle, platform::FrameInfo{
                        owner, title, rect,
                        platform::frame_facts(WS_VISIBLE | FS_DLGBORDER,
                                              FCF_TITLEBAR | FCF_SYSMENU | FCF_TASKLIST, modal),
                        1});
        return handle;
    }

    // Controls get handles one after the other, in template order, and
    // the facts that the core decides from a template's class and style.
    HWND addControl(ULONG window_class, ULONG style, const char *text, platform::Rect rect,
                    HWND in = frameHandle, const ICONRESOURCE *icon = nullptr) {
        const HWND handle = nextControl++;
        backend.createControl(
            handle,
            platform::ControlInfo{in, platform::control_facts(window_class, style | WS_VISIBLE),
                                  static_cast<LONG>(handle & 0xFFFF), text, rect,
                                  ENTRYFIELD_DEFAULT_LIMIT, icon});
        return handle;
    }

    QWidget *widget(HWND window) { return widget_of(backend, window); }
    template <typename T> T *widgetAs(HWND window) {
        T *found = qobject_cast<T *>(widget_of(backend, window));
        EXPECT_NE(found, nullptr) << "window " << window << " is no "
                                  << T::staticMetaObject.className();
        return found;
    }

    void show(HWND window = frameHandle) {
        backend.showWindow(window, true);
        QCoreApplication::processEvents();
    }

    // Everything the backend reported since the last call. The list is
    // closed by a close request to the test frame, which the backend
    // always reports, so that waitForInput never has to wait.
    std::vector<std::string> reported() {
        QCoreApplication::processEvents();
        widget(frameHandle)->close();
        EXPECT_TRUE(backend.waitForInput(sink));
        std::vector<std::string> events = sink.take();
        EXPECT_FALSE(events.empty());
        if (!events.empty()) {
            EXPECT_EQ(events.back(), close(frameHandle)) << "the closing request comes last";
            events.pop_back();
        }
        return events;
    }

    platform::QtBackend backend;
    RecordingSink sink;
    HWND frame = NULLHANDLE;
    HWND nextControl = 0x200001;
};

// The main dialog (DLG_MAIN), made by the core on a Qt backend of its own.
// A test that waits for a message that never comes fails instead of
// hanging: the watchdog hides every window, and with nothing on screen
// the backend reports that no input can come, so WinGetMsg gives FALSE.
class QtTemplateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::set_backend(&backend);
        hab = WinInitialize(0);
        ASSERT_NE(hab, NULLHANDLE);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, NULLHANDLE);
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                window->hide();
            }
        });
        main = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, DLG_MAIN, nullptr);
        ASSERT_NE(main, NULLHANDLE);
    }
    void TearDown() override {
        watchdog.stop();
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        platform::set_backend(nullptr);
    }

    QWidget *item(ULONG id, HWND dialog = NULLHANDLE) {
        return widget_of(backend, WinWindowFromID(dialog != NULLHANDLE ? dialog : main, id));
    }

    // The next message, within a few seconds.
    QMSG next() {
        QMSG message{};
        watchdog.start(5000);
        EXPECT_TRUE(WinGetMsg(hab, &message, NULLHANDLE, 0, 0)) << "no message came";
        watchdog.stop();
        return message;
    }

    platform::QtBackend backend;
    QTimer watchdog;
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND main = NULLHANDLE;
};

} // namespace test

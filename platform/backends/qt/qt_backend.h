// The desktop backend: every frame a top-level Qt window, its controls
// absolutely placed child widgets, the user's input collected from Qt's
// event processing, and the desktop clipboard through QClipboard.
//
// Qt never decides a state that the core owns: check marks change only
// when the core sets them, Tab and Shift+Tab, Escape and Enter go to the
// core, and so do the arrow keys on a button (an entry field keeps its
// own), the frame's close button asks the core and the window stays. Input is queued as Qt reports
// it and handed to the sink, in order, from waitForInput only, so that no core code ever runs
// inside a Qt event handler.
#pragma once

#include "platform/window/backend.h"

#include <memory>

namespace platform {

namespace qt::testing {
struct Access; // qt_backend_testing.h
}

class QtBackend final : public Backend {
  public:
    QtBackend();
    ~QtBackend() override;
    QtBackend(const QtBackend &) = delete;
    QtBackend &operator=(const QtBackend &) = delete;

    bool open() override;
    void close() override;
    FontMetrics fontMetrics() const override;
    Rect desktopRect() const override;
    void createFrame(HWND frame, const FrameInfo &info) override;
    void createControl(HWND control, const ControlInfo &info) override;
    void destroyWindow(HWND window) override;
    void showWindow(HWND window, bool visible) override;
    void enableWindow(HWND window, bool enabled) override;
    void moveFrame(HWND frame, LONG x, LONG y) override;
    std::optional<POINTL> framePosition(HWND frame) const override;
    void setWindowText(HWND window, std::string_view text) override;
    void setCheckState(HWND control, int state) override;
    void setTextLimit(HWND control, ULONG limit) override;
    void setFocus(HWND control, FocusReason reason) override;
    void activateFrame(HWND frame) override;
    bool waitForInput(InputSink &sink) override;
    Waited waitForInputUntil(InputSink &sink, Milliseconds deadline) override;
    Milliseconds now() const override;
    bool clipboardOpen() override;
    void clipboardClose() override;
    void clipboardEmpty() override;
    void clipboardSetText(const std::string &text) override;
    void clipboardSetData(const std::string &format, const std::string &bytes) override;
    bool clipboardText(std::string &text) override;

    class Impl;

  private:
    friend struct qt::testing::Access;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform

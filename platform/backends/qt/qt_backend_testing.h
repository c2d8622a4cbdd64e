// A seam for the Qt backend's tests: the widget that shows a window, to
// drive and read it as the desktop's user would.
#pragma once

#include "platform/backends/qt/qt_backend.h"

class QWidget;

namespace platform::qt::testing {

struct Access {
    static QWidget *widget(const QtBackend &backend, HWND window);
};

// The widget of a frame or control, or null.
inline QWidget *widget_of(const QtBackend &backend, HWND window) {
    return Access::widget(backend, window);
}

} // namespace platform::qt::testing

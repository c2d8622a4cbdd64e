// The desktop backend as a module of its own (vorlix-desktop.so), which the
// window system loads when the program first needs the display: a program
// that never opens a window never maps Qt.
#include "platform/backends/qt/qt_module.h"
#include "platform/backends/qt/qt_backend.h"

extern "C" platform::Backend *vorlix_desktop_backend() {
    static platform::QtBackend backend;
    return &backend;
}

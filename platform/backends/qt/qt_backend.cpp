// The desktop backend's life: connecting to the display (with an
// application object of its own, or the one a test made), leaving it, and
// the lookups that the other jobs share.
#include "platform/backends/qt/qt_backend.h"

#include "base/secure_wipe.h"
#include "platform/backends/qt/qt_accessible.h"
#include "platform/backends/qt/qt_backend_impl.h"
#include "platform/backends/qt/qt_backend_testing.h"
#include "platform/backends/qt/qt_start.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

namespace platform {

QWidget *QtBackend::Impl::widget(HWND window) const {
    if (const auto frame = frames.find(window); frame != frames.end()) {
        return frame->second.widget;
    }
    if (const auto control = controls.find(window); control != controls.end()) {
        return control->second.widget;
    }
    return nullptr;
}

void QtBackend::Impl::destroyAll() {
    for (auto &[handle, frame] : frames) {
        delete frame.widget.data();
    }
    frames.clear();
    controls.clear();
    handles.clear();
    for (Input &input : pending) {
        base::secure_wipe(input.text.data(), input.text.size());
    }
    pending.clear();
}

// ------------------------------------------------------------- the backend

QtBackend::QtBackend() : impl_(std::make_unique<Impl>()) {}

QtBackend::~QtBackend() {
    close();
}

bool QtBackend::open() {
    Impl &d = *impl_;
    if (d.isOpen) {
        return true;
    }
    // An application object that a test made is used as it is.
    if (QCoreApplication::instance() != nullptr && qobject_cast<QApplication *>(qApp) == nullptr) {
        return false; // widgets need a QApplication
    }
    if (qApp == nullptr) {
        if (!qt::display_configured()) {
            return false;
        }
        d.ownApplication = qt::start_application();
        d.ownApplication->setQuitOnLastWindowClosed(false);
    }
    qt::install_accessibility();
    d.listen();
    d.isOpen = true;
    return true;
}

void QtBackend::close() {
    Impl &d = *impl_;
    if (!d.isOpen) {
        return;
    }
    d.destroyAll();
    d.events.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    d.ownApplication.reset();
    d.isOpen = false;
}

namespace qt::testing {

QWidget *Access::widget(const QtBackend &backend, HWND window) {
    return backend.impl_->widget(window);
}

} // namespace qt::testing

} // namespace platform

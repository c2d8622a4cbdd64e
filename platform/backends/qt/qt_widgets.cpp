// The desktop backend's widgets: a top-level widget for each frame, a
// child widget for each control (made in qt_controls.cpp), their texts,
// check marks, limits and states as the core sets them, their end, and
// the focus and the active frame as the core moves them.
#include "platform/backends/qt/qt_accessible.h"
#include "platform/backends/qt/qt_backend_impl.h"
#include "platform/backends/qt/qt_controls.h"

#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>

namespace platform {

void QtBackend::Impl::forget(HWND window) {
    QWidget *widget = nullptr;
    if (const auto control = controls.find(window); control != controls.end()) {
        widget = control->second.widget;
        if (auto frame = frames.find(control->second.frame);
            frame != frames.end() && frame->second.focus == window) {
            frame->second.focus = NULLHANDLE;
        }
        controls.erase(control);
    } else if (const auto frame = frames.find(window); frame != frames.end()) {
        widget = frame->second.widget;
        std::erase_if(controls, [&](const auto &entry) {
            if (entry.second.frame != window) {
                return false;
            }
            handles.erase(entry.second.widget.data());
            return true;
        });
        frames.erase(frame);
    }
    if (widget != nullptr) {
        handles.erase(widget);
        // Hiding the focus widget would hand the focus on to a sibling;
        // where the focus goes next is the core's decision.
        if (widget->hasFocus()) {
            widget->clearFocus();
        }
        // Qt may still be inside an event of this widget; it goes when
        // waitForInput next runs the deferred deletions.
        widget->hide();
        widget->deleteLater();
    }
}

FontMetrics QtBackend::fontMetrics() const {
    // Measured anew for each dialog: the style or the font may have changed.
    return impl_->isOpen ? qt::dialog_metrics() : FontMetrics{0, 0};
}

void QtBackend::createFrame(HWND frame, const FrameInfo &info) {
    Impl &d = *impl_;
    if (!d.isOpen || d.frames.count(frame) != 0) {
        return;
    }
    const bool owned = info.owner != NULLHANDLE && d.frames.count(info.owner) != 0;
    const FrameFacts &facts = info.facts;
    Qt::WindowFlags flags = Qt::CustomizeWindowHint;
    flags |= owned || !facts.taskListEntry ? Qt::Dialog : Qt::Window;
    if (facts.titled) {
        flags |= Qt::WindowTitleHint;
    }
    if (facts.closable) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (facts.minimisable) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    // A frame keeps its template's size, so there is nothing to maximise.

    auto *widget = new QWidget(nullptr, flags);
    qt::describe_frame(widget, facts);
    widget->setWindowTitle(qt::title_text(info.title != nullptr ? info.title : ""));
    // Controls are placed in pixels: the frame keeps the template's size.
    widget->setFixedSize(info.rect.cx, info.rect.cy);
    if (facts.modal || facts.systemModal) {
        widget->setWindowModality(Qt::ApplicationModal);
    }
    if (owned) {
        // Not a Qt parent: disabling the owner would disable the box too.
        QWidget *owner = d.frames[info.owner].widget;
        widget->winId();
        owner->winId();
        widget->windowHandle()->setTransientParent(owner->windowHandle());
    }
    d.hear(frame, widget);
    Impl::Frame &made = d.frames[frame];
    made.widget = widget;
    made.position = POINTL{info.rect.x, info.rect.y};
    made.asked = made.position;
    made.placement = info.placement;
    made.titled = facts.titled;
    d.place(made);
}

void QtBackend::createControl(HWND control, const ControlInfo &info) {
    Impl &d = *impl_;
    const auto frame = d.frames.find(info.frame);
    if (frame == d.frames.end() || frame->second.widget == nullptr ||
        d.controls.count(control) != 0) {
        return;
    }
    QWidget *widget = qt::make_control(frame->second.widget, info);
    qt::describe_control(frame->second.widget, widget, control, info);
    d.controls[control] = Impl::Control{info.frame, widget};
    d.hear(control, widget);
}

void QtBackend::destroyWindow(HWND window) {
    impl_->forget(window);
}

void QtBackend::showWindow(HWND window, bool visible) {
    Impl &d = *impl_;
    if (const auto frame = d.frames.find(window); frame != d.frames.end()) {
        if (visible && frame->second.widget != nullptr && !frame->second.widget->isVisible()) {
            d.fit(window, frame->second);
        }
    }
    if (QWidget *shown = impl_->widget(window)) {
        shown->setVisible(visible);
    }
}

void QtBackend::enableWindow(HWND window, bool enabled) {
    if (QWidget *target = impl_->widget(window)) {
        target->setEnabled(enabled);
    }
}

void QtBackend::setWindowText(HWND window, std::string_view text) {
    Impl &d = *impl_;
    if (const auto frame = d.frames.find(window); frame != d.frames.end()) {
        if (frame->second.widget != nullptr) {
            frame->second.widget->setWindowTitle(qt::title_text(text));
            qt::title_changed(frame->second.widget);
        }
    } else if (QWidget *control = impl_->widget(window)) {
        qt::set_shown_text(control, text);
    }
}

void QtBackend::setCheckState(HWND control, int state) {
    if (auto *button = qobject_cast<QAbstractButton *>(impl_->widget(control))) {
        button->setChecked(state != 0);
    }
}

void QtBackend::setTextLimit(HWND control, ULONG limit) {
    qt::set_entry_limit(impl_->widget(control), limit);
}

void QtBackend::setFocus(HWND control, FocusReason reason) {
    Impl &d = *impl_;
    const auto target = d.controls.find(control);
    if (target == d.controls.end() || target->second.widget == nullptr) {
        return;
    }
    // Known to the core already: not reported back.
    if (const auto frame = d.frames.find(target->second.frame); frame != d.frames.end()) {
        frame->second.focus = control;
    }
    QWidget *widget = target->second.widget;
    if (reason == FocusReason::other) {
        widget->setFocus(Qt::OtherFocusReason);
        return;
    }
    // What Qt does for a Tab key of its own: the window draws its focus
    // from now on. A control that has the focus already is drawn again.
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    widget->update();
    widget->setFocus(reason == FocusReason::keyboardForward ? Qt::TabFocusReason
                                                            : Qt::BacktabFocusReason);
}

void QtBackend::activateFrame(HWND frame) {
    if (QWidget *target = impl_->frames.count(frame) != 0 ? impl_->widget(frame) : nullptr) {
        target->raise();
        target->activateWindow();
    }
}

void QtBackend::setPresentation(HWND window, const Presentation &presentation) {
    qt::present(impl_->widget(window), presentation);
}

} // namespace platform

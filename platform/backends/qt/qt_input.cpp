// The desktop backend's input: the events of its windows that become the
// core's input (keys of a dialog, close requests, clicks, edits, focus),
// queued as Qt reports them and handed to the core's sink, in order, from
// waitForInput alone.
#include "base/secure_wipe.h"
#include "platform/backends/qt/qt_backend_impl.h"
#include "platform/backends/qt/qt_secret_field.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QCoreApplication>
#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <chrono>
#include <climits>

namespace platform {
namespace {

std::optional<Key> dialog_key(const QKeyEvent &event, const QObject *watched) {
    switch (event.key()) {
    case Qt::Key_Escape:
        return Key::escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::enter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Qt leaves Ctrl+Tab and Alt+Tab to the widgets and the desktop.
        if ((event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
            return std::nullopt;
        }
        return event.key() == Qt::Key_Backtab || (event.modifiers() & Qt::ShiftModifier) != 0
                   ? Key::backTab
                   : Key::tab;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // A button's arrows move the focus through its group; everywhere
        // else (an entry field's caret) they are the widget's own.
        if (qobject_cast<const QAbstractButton *>(watched) == nullptr) {
            return std::nullopt;
        }
        return event.key() == Qt::Key_Up     ? Key::up
               : event.key() == Qt::Key_Down ? Key::down
               : event.key() == Qt::Key_Left ? Key::left
                                             : Key::right;
    default:
        return std::nullopt;
    }
}

} // namespace

std::string bytes_of(const QString &text) {
    QByteArray utf8 = text.toUtf8();
    std::string bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    base::secure_wipe(utf8.data(), static_cast<std::size_t>(utf8.size()));
    return bytes;
}

// Besides the events of its windows: the focus moving between widgets,
// and another program taking the clipboard that held the program's offer.
void QtBackend::Impl::listen() {
    events = std::make_unique<Filter>(*this);
    QObject::connect(qApp, &QApplication::focusChanged, events.get(),
                     [this](QWidget *, QWidget *now) { focusMoved(now); });
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, events.get(),
                     [this](QClipboard::Mode mode) {
                         if (mode == QClipboard::Clipboard && offerPublished &&
                             !QGuiApplication::clipboard()->ownsClipboard()) {
                             offerPublished = false;
                             queue(Input{Input::Kind::clipboardLost, NULLHANDLE});
                         }
                     });
}

// The events of a new window's widget pass the filter first, and what the
// user does to a control (a click, an edit) is queued as its input.
void QtBackend::Impl::hear(HWND window, QWidget *widget) {
    widget->installEventFilter(events.get());
    handles[widget] = window;
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QObject::connect(button, &QAbstractButton::clicked, events.get(), [this, window] {
            queue(Input{Input::Kind::click, window});
        });
    } else if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        QObject::connect(field, &QLineEdit::textEdited, events.get(),
                         [this, window](const QString &text) {
                             queue(Input{Input::Kind::text, window, bytes_of(text)});
                         });
    } else if (auto *secret = qobject_cast<qt::SecretField *>(widget)) {
        QObject::connect(secret, &qt::SecretField::edited, events.get(), [this, window] {
            queue(Input{Input::Kind::secretText, window});
        });
    }
}

bool QtBackend::Impl::filter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto &press = *static_cast<QKeyEvent *>(event);
        const std::optional<Key> key = dialog_key(press, watched);
        const HWND frame = frameOf(watched);
        if (!key || frame == NULLHANDLE) {
            return false;
        }
        queue(Input{Input::Kind::key, frame, {}, *key, {}});
        return true;
    }
    case QEvent::Close: {
        const auto handle = handles.find(watched);
        if (handle == handles.end() || frames.count(handle->second) == 0) {
            return false;
        }
        // The core decides; the window stays until it is destroyed.
        static_cast<QCloseEvent *>(event)->ignore();
        queue(Input{Input::Kind::close, handle->second});
        return true;
    }
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Paint: {
        const auto handle = handles.find(watched);
        if (handle != handles.end()) {
            if (auto frame = frames.find(handle->second); frame != frames.end()) {
                trackFrame(frame->first, frame->second);
            }
        }
        return false;
    }
    default:
        return false;
    }
}

void QtBackend::Impl::focusMoved(QWidget *now) {
    const auto handle = handles.find(now);
    if (handle == handles.end()) {
        return;
    }
    const auto control = controls.find(handle->second);
    if (control == controls.end()) {
        return;
    }
    const auto frame = frames.find(control->second.frame);
    if (frame != frames.end() && frame->second.focus != handle->second) {
        frame->second.focus = handle->second;
        queue(Input{Input::Kind::focus, handle->second});
    }
}

HWND QtBackend::Impl::frameOf(const QObject *object) const {
    const auto handle = handles.find(object);
    if (handle == handles.end()) {
        return NULLHANDLE;
    }
    if (const auto control = controls.find(handle->second); control != controls.end()) {
        return control->second.frame;
    }
    return handle->second;
}

bool QtBackend::Impl::canHearInput() const {
    const bool any_shown = std::any_of(frames.begin(), frames.end(), [](const auto &f) {
        return f.second.widget != nullptr && f.second.widget->isVisible();
    });
    return isOpen && (any_shown || offerPublished);
}

void QtBackend::Impl::deliver(InputSink &sink) {
    std::deque<Input> inputs;
    inputs.swap(pending);
    for (Input &input : inputs) {
        switch (input.kind) {
        case Input::Kind::click:
            sink.clicked(input.window);
            break;
        case Input::Kind::text:
            sink.textEdited(input.window, input.text);
            base::secure_wipe(input.text.data(), input.text.size());
            break;
        case Input::Kind::secretText:
            // The text as it is now: later edits of the same wait only
            // repeat it, and the core's messages run after them all.
            if (const auto *field = qobject_cast<qt::SecretField *>(widget(input.window))) {
                sink.textEdited(input.window, field->text());
            }
            break;
        case Input::Kind::key:
            sink.keyPressed(input.window, input.key);
            break;
        case Input::Kind::close:
            sink.closeRequested(input.window);
            break;
        case Input::Kind::move:
            sink.frameMoved(input.window, input.position.x, input.position.y);
            break;
        case Input::Kind::focus:
            sink.focusChanged(input.window);
            break;
        case Input::Kind::clipboardLost:
            sink.clipboardLost();
            break;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool QtBackend::waitForInput(InputSink &sink) {
    Impl &d = *impl_;
    while (d.pending.empty()) {
        if (!d.canHearInput()) {
            return false; // nothing on screen or on the clipboard: no input can come
        }
        // Qt runs deferred deletions only in its own event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    d.deliver(sink);
    return true;
}

Waited QtBackend::waitForInputUntil(InputSink &sink, Milliseconds deadline) {
    Impl &d = *impl_;
    while (d.pending.empty()) {
        if (!d.isOpen) {
            return Waited::never;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const Milliseconds at = now();
        if (at >= deadline) {
            // What has come by now: paints, other programs' requests, input.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (d.pending.empty()) {
                return Waited::timedOut;
            }
            break;
        }
        // A timer of Qt's own wakes the wait at the deadline, if nothing
        // else comes first; it stops when it goes.
        QBasicTimer wake;
        wake.start(static_cast<int>(std::min<Milliseconds>(deadline - at, INT_MAX)),
                   Qt::PreciseTimer, d.events.get());
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    d.deliver(sink);
    return Waited::input;
}

Milliseconds QtBackend::now() const {
    using namespace std::chrono;
    return static_cast<Milliseconds>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace platform

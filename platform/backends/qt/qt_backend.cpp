#include "platform/backends/qt/qt_backend.h"

#include "base/secure_wipe.h"
#include "platform/api/pmwin.h"
#include "platform/backends/qt/qt_controls.h"
#include "platform/backends/qt/qt_secret_field.h"
#include "platform/backends/qt/qt_start.h"
#include "platform/window/placement.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>
#include <xcb/xcb.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {
namespace {

// One input as Qt reported it, kept until waitForInput hands it on. The
// edit of a secret field carries no text: the field's own is handed on.
struct Input {
    enum class Kind { Click, Text, SecretText, Key, Close, Move, Focus, ClipboardLost };
    Kind kind;
    HWND window;
    std::string text{};
    Key key = Key::Escape;
    POINTL position{};
};

std::string bytesOf(const QString &text) {
    QByteArray utf8 = text.toUtf8();
    std::string bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    // Typed text may be a secret: overwrite it before its memory goes back.
    base::secure_wipe(utf8.data(), static_cast<std::size_t>(utf8.size()));
    return bytes;
}

std::optional<Key> dialogKey(const QKeyEvent &event, const QObject *watched) {
    switch (event.key()) {
    case Qt::Key_Escape:
        return Key::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::Enter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Qt leaves Ctrl+Tab and Alt+Tab to the widgets and the desktop.
        if ((event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
            return std::nullopt;
        }
        return event.key() == Qt::Key_Backtab || (event.modifiers() & Qt::ShiftModifier) != 0
                   ? Key::BackTab
                   : Key::Tab;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // A button's arrows move the focus through its group; everywhere
        // else (an entry field's caret) they are the widget's own.
        if (qobject_cast<const QAbstractButton *>(watched) == nullptr) {
            return std::nullopt;
        }
        return event.key() == Qt::Key_Up     ? Key::Up
               : event.key() == Qt::Key_Down ? Key::Down
               : event.key() == Qt::Key_Left ? Key::Left
                                             : Key::Right;
    default:
        return std::nullopt;
    }
}

QMargins marginsOf(const QWidget &frame) {
    const QRect outer = frame.frameGeometry();
    const QRect inner = frame.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

// Wayland compositors place the windows and never tell a client where.
bool desktopPlacesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Where the top-left corner of a frame's client area is on the screens at
// this moment. On X11 the server is asked: a window manager may move a
// window without telling it (Qt's own idea comes from the last
// ConfigureNotify), and its answer is in device pixels.
QPoint clientOrigin(const QWidget &frame) {
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return frame.mapToGlobal(QPoint(0, 0));
    }
    xcb_connection_t *connection = x11->connection();
    const auto window = static_cast<xcb_window_t>(frame.winId());
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (geometry == nullptr) {
        return frame.mapToGlobal(QPoint(0, 0));
    }
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr);
    std::free(geometry);
    if (origin == nullptr) {
        return frame.mapToGlobal(QPoint(0, 0));
    }
    const QPoint device(origin->dst_x, origin->dst_y);
    std::free(origin);
    // Qt scales each screen about its top-left corner, which device and
    // logical pixels share.
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        const QRect inDevice(logical.topLeft(), (QSizeF(logical.size()) * ratio).toSize());
        if (inDevice.contains(device)) {
            return logical.topLeft() + (QPointF(device - logical.topLeft()) / ratio).toPoint();
        }
    }
    const qreal ratio = frame.devicePixelRatioF();
    return (QPointF(device) / ratio).toPoint();
}

} // namespace

class QtBackend::Impl {
  public:
    struct Frame {
        QPointer<QWidget> widget;
        HWND focus = NULLHANDLE; // the control that the core knows has the focus
        POINTL position{};       // where the core holds the frame
        POINTL asked{};          // where the core put it: placement starts there
        Placement placement = Placement::Reachable;
        bool placing = true; // until the frame is moved once it shows
        bool titled = false; // it has a title bar
        QMargins decoration; // the window manager's frame, as last seen
    };
    struct Control {
        HWND frame;
        QPointer<QWidget> widget;
    };

    // Sees the events of every frame and control before Qt acts on them.
    class Filter final : public QObject {
      public:
        explicit Filter(Impl &impl) : impl_(impl) {}
        bool eventFilter(QObject *watched, QEvent *event) override {
            return impl_.filter(watched, event);
        }

      private:
        Impl &impl_;
    };

    bool filter(QObject *watched, QEvent *event);
    void focusMoved(QWidget *now);
    void trackFrame(HWND handle, Frame &frame);
    void fit(HWND handle, Frame &frame);
    void place(Frame &frame);
    QMargins decorationOf(const Frame &frame) const;
    std::vector<Rect> screens() const;
    QRect desktop() const;
    HWND frameOf(const QObject *object) const;
    void queue(Input input) { pending.push_back(std::move(input)); }
    void forget(HWND window);
    void destroyAll();

    std::unique_ptr<QApplication> ownApplication; // when the backend made it
    bool isOpen = false;
    std::unique_ptr<Filter> events;
    std::map<HWND, Frame> frames;
    std::map<HWND, Control> controls;
    std::unordered_map<const QObject *, HWND> handles;
    std::deque<Input> pending;
    // What the program emptied and set while the clipboard was open.
    struct Offer {
        bool changed = false;
        std::optional<QString> text;
        std::vector<std::pair<QString, QByteArray>> data;
    } offer;
    bool offerPublished = false; // the desktop clipboard holds the last offer
};

bool QtBackend::Impl::filter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto &press = *static_cast<QKeyEvent *>(event);
        const std::optional<Key> key = dialogKey(press, watched);
        const HWND frame = frameOf(watched);
        if (!key || frame == NULLHANDLE) {
            return false;
        }
        queue(Input{Input::Kind::Key, frame, {}, *key, {}});
        return true;
    }
    case QEvent::Close: {
        const auto handle = handles.find(watched);
        if (handle == handles.end() || frames.count(handle->second) == 0) {
            return false;
        }
        // The core decides; the window stays until it is destroyed.
        static_cast<QCloseEvent *>(event)->ignore();
        queue(Input{Input::Kind::Close, handle->second});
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

// A frame's position is the core's, and changes only when the user or the
// window manager moves it. Frame margins are unknown until the window
// manager has framed a shown window; when they appear or change, the frame
// is placed again from where the core put it (or put back where the core
// holds it once it has moved), so that a stored position comes back
// exactly under any window manager, and without one.
void QtBackend::Impl::trackFrame(HWND handle, Frame &frame) {
    QWidget *widget = frame.widget;
    if (widget == nullptr || !widget->isVisible()) {
        return;
    }
    const QMargins decoration = marginsOf(*widget);
    if (decoration != frame.decoration) {
        frame.decoration = decoration;
        fit(handle, frame);
        return;
    }
    if (desktopPlacesWindows()) {
        return; // the position Qt shows is not the window's
    }
    const POINTL now = qt::lowerLeftOf(widget->frameGeometry(), desktop());
    if (now.x != frame.position.x || now.y != frame.position.y) {
        frame.position = now;
        frame.placing = false;
        queue(Input{Input::Kind::Move, handle, {}, Key::Escape, now});
    }
}

// Puts a frame that has not been moved since it showed where placement
// says, telling the core when that is not where the core holds it.
void QtBackend::Impl::fit(HWND handle, Frame &frame) {
    QWidget *widget = frame.widget;
    if (frame.placing && !desktopPlacesWindows()) {
        const QMargins around = decorationOf(frame);
        const Rect outer{frame.asked.x, frame.asked.y,
                         widget->width() + around.left() + around.right(),
                         widget->height() + around.top() + around.bottom()};
        const POINTL at = placeOnScreens(outer, around.top(), screens(), frame.placement);
        if (at.x != frame.position.x || at.y != frame.position.y) {
            frame.position = at;
            queue(Input{Input::Kind::Move, handle, {}, Key::Escape, at});
        }
    }
    place(frame);
}

void QtBackend::Impl::place(Frame &frame) {
    QWidget *widget = frame.widget;
    widget->move(qt::topLeftFor(frame.position.x, frame.position.y,
                                widget->frameGeometry().height(), desktop()));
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
        queue(Input{Input::Kind::Focus, handle->second});
    }
}

// The window manager's frame around a frame. Until it has framed the
// window it is guessed: as around another frame it has framed, else a
// title bar of the style's height.
QMargins QtBackend::Impl::decorationOf(const Frame &frame) const {
    if (!frame.decoration.isNull()) {
        return frame.decoration;
    }
    for (const auto &[handle, other] : frames) {
        if (!other.decoration.isNull() && other.titled == frame.titled) {
            return other.decoration;
        }
    }
    const int title =
        frame.titled ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
    return QMargins(0, title, 0, 0);
}

// The screens' areas for windows, in desktop pixels.
std::vector<Rect> QtBackend::Impl::screens() const {
    const QRect all = desktop();
    std::vector<Rect> areas;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const POINTL corner = qt::lowerLeftOf(area, all);
        areas.push_back(Rect{corner.x, corner.y, area.width(), area.height()});
    }
    return areas;
}

QRect QtBackend::Impl::desktop() const {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->virtualGeometry() : QRect();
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

QWidget *QtBackend::widget(HWND window) const {
    if (const auto frame = impl_->frames.find(window); frame != impl_->frames.end()) {
        return frame->second.widget;
    }
    if (const auto control = impl_->controls.find(window); control != impl_->controls.end()) {
        return control->second.widget;
    }
    return nullptr;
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
        if (!qt::displayConfigured()) {
            return false;
        }
        d.ownApplication = qt::startApplication();
        d.ownApplication->setQuitOnLastWindowClosed(false);
    }
    d.events = std::make_unique<Impl::Filter>(d);
    QObject::connect(qApp, &QApplication::focusChanged, d.events.get(),
                     [&d](QWidget *, QWidget *now) { d.focusMoved(now); });
    // Another program took the clipboard that held the program's offer.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, d.events.get(),
                     [&d](QClipboard::Mode mode) {
                         if (mode == QClipboard::Clipboard && d.offerPublished &&
                             !QGuiApplication::clipboard()->ownsClipboard()) {
                             d.offerPublished = false;
                             d.queue(Input{Input::Kind::ClipboardLost, NULLHANDLE});
                         }
                     });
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

FontMetrics QtBackend::fontMetrics() const {
    // Measured anew for each dialog: the style or the font may have changed.
    return impl_->isOpen ? qt::dialogMetrics() : FontMetrics{0, 0};
}

Rect QtBackend::desktopRect() const {
    const QRect desktop = impl_->isOpen ? impl_->desktop() : QRect();
    return Rect{0, 0, desktop.width(), desktop.height()};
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
    widget->setWindowTitle(qt::titleText(info.title != nullptr ? info.title : ""));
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
    widget->installEventFilter(d.events.get());
    d.handles[widget] = frame;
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
    QWidget *widget = qt::makeControl(frame->second.widget, info);
    widget->installEventFilter(d.events.get());
    d.handles[widget] = control;
    d.controls[control] = Impl::Control{info.frame, widget};

    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QObject::connect(button, &QAbstractButton::clicked, d.events.get(), [&d, control] {
            d.queue(Input{Input::Kind::Click, control});
        });
    } else if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        QObject::connect(field, &QLineEdit::textEdited, d.events.get(),
                         [&d, control](const QString &text) {
                             d.queue(Input{Input::Kind::Text, control, bytesOf(text)});
                         });
    } else if (auto *secret = qobject_cast<qt::SecretField *>(widget)) {
        QObject::connect(secret, &qt::SecretField::edited, d.events.get(), [&d, control] {
            d.queue(Input{Input::Kind::SecretText, control});
        });
    }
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
    if (QWidget *shown = widget(window)) {
        shown->setVisible(visible);
    }
}

void QtBackend::enableWindow(HWND window, bool enabled) {
    if (QWidget *target = widget(window)) {
        target->setEnabled(enabled);
    }
}

void QtBackend::moveFrame(HWND frame, LONG x, LONG y) {
    Impl &d = *impl_;
    const auto target = d.frames.find(frame);
    if (target == d.frames.end() || target->second.widget == nullptr) {
        return;
    }
    Impl::Frame &moved = target->second;
    moved.position = POINTL{x, y};
    moved.asked = moved.position;
    // A frame on screen goes exactly there; one still to show is placed
    // from there when it shows.
    moved.placing = moved.placing && !moved.widget->isVisible();
    d.place(moved);
}

std::optional<POINTL> QtBackend::framePosition(HWND frame) const {
    const auto found = impl_->frames.find(frame);
    if (found == impl_->frames.end() || found->second.widget == nullptr) {
        return std::nullopt;
    }
    const QWidget &widget = *found->second.widget;
    if (desktopPlacesWindows() || !widget.isVisible()) {
        return found->second.position;
    }
    const QMargins around = marginsOf(widget);
    const QRect outer(clientOrigin(widget) - QPoint(around.left(), around.top()),
                      widget.frameGeometry().size());
    return qt::lowerLeftOf(outer, impl_->desktop());
}

void QtBackend::setWindowText(HWND window, std::string_view text) {
    Impl &d = *impl_;
    if (const auto frame = d.frames.find(window); frame != d.frames.end()) {
        if (frame->second.widget != nullptr) {
            frame->second.widget->setWindowTitle(qt::titleText(text));
        }
    } else if (QWidget *control = widget(window)) {
        qt::setControlText(control, text);
    }
}

void QtBackend::setCheckState(HWND control, int state) {
    if (auto *button = qobject_cast<QAbstractButton *>(widget(control))) {
        button->setChecked(state != 0);
    }
}

void QtBackend::setTextLimit(HWND control, ULONG limit) {
    qt::setEntryLimit(widget(control), limit);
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
    if (reason == FocusReason::Other) {
        widget->setFocus(Qt::OtherFocusReason);
        return;
    }
    // What Qt does for a Tab key of its own: the window draws its focus
    // from now on. A control that has the focus already is drawn again.
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    widget->update();
    widget->setFocus(reason == FocusReason::KeyboardForward ? Qt::TabFocusReason
                                                            : Qt::BacktabFocusReason);
}

void QtBackend::activateFrame(HWND frame) {
    if (QWidget *target = impl_->frames.count(frame) != 0 ? widget(frame) : nullptr) {
        target->raise();
        target->activateWindow();
    }
}

bool QtBackend::waitForInput(InputSink &sink) {
    Impl &d = *impl_;
    while (d.pending.empty()) {
        const bool anyShown = std::any_of(d.frames.begin(), d.frames.end(), [](const auto &f) {
            return f.second.widget != nullptr && f.second.widget->isVisible();
        });
        if (!d.isOpen || (!anyShown && !d.offerPublished)) {
            return false; // nothing on screen or on the clipboard: no input can come
        }
        // Qt runs deferred deletions only in its own event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::deque<Input> inputs;
    inputs.swap(d.pending);
    for (Input &input : inputs) {
        switch (input.kind) {
        case Input::Kind::Click:
            sink.clicked(input.window);
            break;
        case Input::Kind::Text:
            sink.textEdited(input.window, input.text);
            base::secure_wipe(input.text.data(), input.text.size());
            break;
        case Input::Kind::SecretText:
            // The text as it is now: later edits of the same wait only
            // repeat it, and the core's messages run after them all.
            if (const auto *field = qobject_cast<qt::SecretField *>(widget(input.window))) {
                sink.textEdited(input.window, field->text());
            }
            break;
        case Input::Kind::Key:
            sink.keyPressed(input.window, input.key);
            break;
        case Input::Kind::Close:
            sink.closeRequested(input.window);
            break;
        case Input::Kind::Move:
            sink.frameMoved(input.window, input.position.x, input.position.y);
            break;
        case Input::Kind::Focus:
            sink.focusChanged(input.window);
            break;
        case Input::Kind::ClipboardLost:
            sink.clipboardLost();
            break;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// ------------------------------------------------------------ the clipboard

bool QtBackend::clipboardOpen() {
    impl_->offer = {};
    return impl_->isOpen && QGuiApplication::clipboard() != nullptr;
}

// The offer goes to the desktop whole, in one QMimeData: a clipboard
// manager that saw the text alone first would keep it in its history.
void QtBackend::clipboardClose() {
    Impl::Offer offer = std::exchange(impl_->offer, {});
    if (!impl_->isOpen || !offer.changed) {
        return;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    impl_->offerPublished = false;
    if (!offer.text && offer.data.empty()) {
        clipboard->clear(QClipboard::Clipboard);
        return;
    }
    auto *data = new QMimeData;
    if (offer.text) {
        data->setText(*offer.text);
    }
    for (const auto &[format, bytes] : offer.data) {
        data->setData(format, bytes);
    }
    clipboard->setMimeData(data, QClipboard::Clipboard);
    impl_->offerPublished = true;
}

void QtBackend::clipboardEmpty() {
    impl_->offer = {};
    impl_->offer.changed = true;
}

void QtBackend::clipboardSetText(const std::string &text) {
    impl_->offer.text = qt::fromBytes(text);
    impl_->offer.changed = true;
}

void QtBackend::clipboardSetData(const std::string &format, const std::string &bytes) {
    impl_->offer.data.emplace_back(qt::fromBytes(format),
                                   QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    impl_->offer.changed = true;
}

bool QtBackend::clipboardText(std::string &text) {
    if (!impl_->isOpen) {
        return false;
    }
    // On X11 this asks the owner and waits for its answer.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr || !data->hasFormat(QStringLiteral("text/plain"))) {
        return false;
    }
    text = bytesOf(data->text());
    return true;
}

} // namespace platform

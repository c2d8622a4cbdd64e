// The desktop backend's placement: where a frame goes on the screens when
// it first shows and after the window manager has framed it, where a frame
// is now (on X11 asked of the server through xcb, which knows of moves
// that Qt does not), and the conversion of the screens' areas.
#include "platform/backends/qt/qt_backend_impl.h"
#include "platform/backends/qt/qt_controls.h"
#include "platform/window/placement.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {
namespace {

QMargins margins_of(const QWidget &frame) {
    const QRect outer = frame.frameGeometry();
    const QRect inner = frame.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

// Wayland compositors place the windows and never tell a client where.
bool desktop_places_windows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Where the top-left corner of a frame's client area is on the screens at
// this moment. On X11 the server is asked: a window manager may move a
// window without telling it (Qt's own idea comes from the last
// ConfigureNotify), and its answer is in device pixels.
QPoint client_origin(const QWidget &frame) {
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
        const QRect in_device(logical.topLeft(), (QSizeF(logical.size()) * ratio).toSize());
        if (in_device.contains(device)) {
            return logical.topLeft() + (QPointF(device - logical.topLeft()) / ratio).toPoint();
        }
    }
    const qreal ratio = frame.devicePixelRatioF();
    return (QPointF(device) / ratio).toPoint();
}

} // namespace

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
    const QMargins decoration = margins_of(*widget);
    if (decoration != frame.decoration) {
        frame.decoration = decoration;
        fit(handle, frame);
        return;
    }
    if (desktop_places_windows()) {
        return; // the position Qt shows is not the window's
    }
    const POINTL now = qt::lower_left_of(widget->frameGeometry(), desktop());
    if (now.x != frame.position.x || now.y != frame.position.y) {
        frame.position = now;
        frame.placing = false;
        queue(Input{Input::Kind::move, handle, {}, Key::escape, now});
    }
}

// Puts a frame that has not been moved since it showed where placement
// says, telling the core when that is not where the core holds it.
void QtBackend::Impl::fit(HWND handle, Frame &frame) {
    QWidget *widget = frame.widget;
    if (frame.placing && !desktop_places_windows()) {
        const QMargins around = decorationOf(frame);
        const Rect outer{frame.asked.x, frame.asked.y,
                         widget->width() + around.left() + around.right(),
                         widget->height() + around.top() + around.bottom()};
        const POINTL at = place_on_screens(outer, around.top(), screens(), frame.placement);
        if (at.x != frame.position.x || at.y != frame.position.y) {
            frame.position = at;
            queue(Input{Input::Kind::move, handle, {}, Key::escape, at});
        }
    }
    place(frame);
}

void QtBackend::Impl::place(Frame &frame) {
    QWidget *widget = frame.widget;
    widget->move(qt::top_left_for(frame.position.x, frame.position.y,
                                  widget->frameGeometry().height(), desktop()));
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
        const POINTL corner = qt::lower_left_of(area, all);
        areas.push_back(Rect{corner.x, corner.y, area.width(), area.height()});
    }
    return areas;
}

QRect QtBackend::Impl::desktop() const {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->virtualGeometry() : QRect();
}

Rect QtBackend::desktopRect() const {
    const QRect desktop = impl_->isOpen ? impl_->desktop() : QRect();
    return Rect{0, 0, desktop.width(), desktop.height()};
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
    if (desktop_places_windows() || !widget.isVisible()) {
        return found->second.position;
    }
    const QMargins around = margins_of(widget);
    const QRect outer(client_origin(widget) - QPoint(around.left(), around.top()),
                      widget.frameGeometry().size());
    return qt::lower_left_of(outer, impl_->desktop());
}

} // namespace platform

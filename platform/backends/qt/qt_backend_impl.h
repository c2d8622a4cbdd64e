// The Qt backend's state, shared by the files of its jobs: connecting to
// the desktop (qt_backend.cpp), input (qt_input.cpp), placement
// (qt_placement.cpp), widgets and focus (qt_widgets.cpp) and the clipboard
// (qt_clipboard.cpp). Internal to the Qt backend.
#pragma once

#include "base/secret_buffer.h"
#include "platform/backends/qt/qt_backend.h"

#include <QtCore/QByteArray>
#include <QtCore/QMargins>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// One input as Qt reported it, kept until waitForInput hands it on. The
// edit of a secret field carries no text: the field's own is handed on.
struct Input {
    enum class Kind { click, text, secretText, refused, key, close, move, focus, clipboardLost };
    Kind kind;
    HWND window;
    std::string text{};
    Key key = Key::escape;
    POINTL position{};
};

// Typed or pasted text as bytes: the copy that Qt made of it is
// overwritten before its memory goes back, for it may be a secret.
std::string bytes_of(const QString &text);

class QtBackend::Impl {
  public:
    struct Frame {
        QPointer<QWidget> widget;
        HWND focus = NULLHANDLE; // the control that the core knows has the focus
        POINTL position{};       // where the core holds the frame
        POINTL asked{};          // where the core put it: placement starts there
        Placement placement = Placement::reachable;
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

    // The widget that shows a window, or null (qt_backend.cpp).
    QWidget *widget(HWND window) const;
    // Deletes every widget and drops the input not yet handed on.
    void destroyAll();

    // Input (qt_input.cpp): what Qt reports, queued for waitForInput.
    void listen();
    void hear(HWND window, QWidget *widget);
    bool filter(QObject *watched, QEvent *event);
    void focusMoved(QWidget *now);
    HWND frameOf(const QObject *object) const;
    void queue(Input input) { pending.push_back(std::move(input)); }
    // Whether input can come at all: the display is open, and a frame
    // shows or the clipboard holds the program's offer.
    bool canHearInput() const;
    // Hands the queued input to sink, in order.
    void deliver(InputSink &sink);

    // Placement (qt_placement.cpp): where frames go on the screens.
    void trackFrame(HWND handle, Frame &frame);
    void fit(HWND handle, Frame &frame);
    void place(Frame &frame);
    QMargins decorationOf(const Frame &frame) const;
    std::vector<Rect> screens() const;
    QRect desktop() const;

    // Widgets (qt_widgets.cpp).
    void forget(HWND window);

    std::unique_ptr<QApplication> ownApplication; // when the backend made it
    bool isOpen = false;
    std::unique_ptr<Filter> events;
    std::map<HWND, Frame> frames;
    std::map<HWND, Control> controls;
    std::unordered_map<const QObject *, HWND> handles;
    std::deque<Input> pending;
    // What the program emptied and set while the clipboard was open. The
    // text may be a password for one login: it is kept in a locked buffer
    // (qt_clipboard.cpp).
    struct Offer {
        bool changed = false;
        std::unique_ptr<base::SecretBuffer> text;
        std::vector<std::pair<QString, QByteArray>> data;
    } offer;
    bool offerPublished = false; // the desktop clipboard holds the last offer
};

} // namespace platform

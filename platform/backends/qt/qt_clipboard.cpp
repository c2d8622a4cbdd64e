// The desktop backend's clipboard: what the program sets between open
// and close is one offer, published whole in one QMimeData at close; text
// is read from whichever program owns the clipboard.
#include "base/utf8.h"
#include "platform/backends/qt/qt_backend_impl.h"
#include "platform/backends/qt/qt_controls.h"

#include <QtCore/QMimeData>
#include <QtCore/QStringList>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace platform {
namespace {

// The formats of an offer's text: Qt's own, and the one that Wayland's
// clients ask for (Qt would otherwise add it as a copy of its own).
const QString plainText = QStringLiteral("text/plain");
const QString utf8Text = QStringLiteral("text/plain;charset=utf-8");

// An offer as the desktop holds it. The text stays in its locked buffer
// and is rendered only for a program that asks for it; Qt keeps no copy
// of it between requests. The other formats are kept as given.
class OfferData final : public QMimeData {
  public:
    OfferData(std::unique_ptr<base::SecretBuffer> text,
              std::vector<std::pair<QString, QByteArray>> data)
        : text_(std::move(text)), data_(std::move(data)) {}

    QStringList formats() const override {
        QStringList all;
        if (text_) {
            all << plainText << utf8Text;
        }
        for (const auto &[format, bytes] : data_) {
            all << format;
        }
        for (const QString &format : QMimeData::formats()) {
            if (!all.contains(format)) {
                all << format;
            }
        }
        return all;
    }
    bool hasFormat(const QString &format) const override { return formats().contains(format); }

  protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override {
        if (text_ && (format == plainText || format == utf8Text)) {
            const std::string_view bytes = text_->view();
            if (type.id() == QMetaType::QString) {
                return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
            }
            return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
        }
        for (const auto &[name, bytes] : data_) {
            if (name == format) {
                return bytes;
            }
        }
        return QMimeData::retrieveData(format, type);
    }

  private:
    std::unique_ptr<base::SecretBuffer> text_;
    std::vector<std::pair<QString, QByteArray>> data_;
};

// A Wayland compositor sets the clipboard only for a client that has the
// keyboard focus (the request carries the serial of the user's input): a
// program without a focused window of its own is refused, however the
// compositor shows it (most say nothing).
bool desktop_takes_offers() {
    return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland")) ||
           QGuiApplication::focusWindow() != nullptr;
}

} // namespace

bool QtBackend::clipboardOpen() {
    impl_->offer = {};
    return impl_->isOpen && QGuiApplication::clipboard() != nullptr;
}

// The offer goes to the desktop whole, in one QMimeData: a clipboard
// manager that saw the text alone first would keep it in its history. An
// offer that the desktop refuses is lost at once, as one that another
// program took.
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
    if (!desktop_takes_offers()) {
        impl_->queue(Input{Input::Kind::clipboardLost, NULLHANDLE});
        return;
    }
    clipboard->setMimeData(new OfferData(std::move(offer.text), std::move(offer.data)),
                           QClipboard::Clipboard);
    impl_->offerPublished = true;
}

void QtBackend::clipboardEmpty() {
    impl_->offer = {};
    impl_->offer.changed = true;
}

// A text longer than the locked buffer holds, 4095 bytes, is cut there, at
// the end of a whole character: the program's texts (a passphrase and its
// line end) are far shorter.
void QtBackend::clipboardSetText(const std::string &text) {
    auto held = std::make_unique<base::SecretBuffer>();
    held->assign(
        std::string_view(text).substr(0, base::utf8_fit(text, base::SecretBuffer::capacity)));
    impl_->offer.text = std::move(held);
    impl_->offer.changed = true;
}

void QtBackend::clipboardSetData(const std::string &format, const std::string &bytes) {
    impl_->offer.data.emplace_back(qt::from_bytes(format),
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
    text = bytes_of(data->text());
    return true;
}

} // namespace platform

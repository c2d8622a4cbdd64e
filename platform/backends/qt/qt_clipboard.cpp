// The desktop backend's clipboard: what the program sets between open
// and close is one offer, published whole in one QMimeData at close; text
// is read from whichever program owns the clipboard.
#include "platform/backends/qt/qt_backend_impl.h"
#include "platform/backends/qt/qt_controls.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace platform {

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
    impl_->offer.text = qt::from_bytes(text);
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

#include "platform/backends/qt/qt_paste.h"

#include "base/secure_wipe.h"
#include "base/utf8.h"
#include "platform/backends/qt/qt_paste_testing.h"
#include "platform/backends/qt/qt_x11_paste.h"

#include <QtCore/QByteArray>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace platform::qt {
namespace {

// How long a paste waits for the selection's owner to answer.
constexpr std::chrono::milliseconds ownerWait{2000};

paste_testing::PasteSource standIn = nullptr;

// The text that Qt's clipboard gives, as UTF-8 bytes. An array that Qt
// shares with its own data is left alone: wiping it would empty every
// later read of the same clipboard.
PasteStatus read_qt_clipboard(QClipboard::Mode mode, std::size_t most, PastedBytes &out) {
    out.bytes.clear();
    out.encoding = PasteEncoding::utf8;
    out.more = false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(mode);
    if (data == nullptr) {
        return PasteStatus::none;
    }
    for (const QLatin1String format :
         {QLatin1String("text/plain;charset=utf-8"), QLatin1String("text/plain")}) {
        if (!data->hasFormat(format)) {
            continue;
        }
        QByteArray bytes = data->data(format);
        const auto size = static_cast<std::size_t>(bytes.size());
        const bool stored = out.bytes.assign({bytes.constData(), std::min(size, most)});
        out.more = size > most;
        if (bytes.isDetached()) {
            base::secure_wipe(bytes.data(), size);
        }
        return stored ? PasteStatus::text : PasteStatus::failed;
    }
    return PasteStatus::none;
}

} // namespace

PasteStatus read_paste(const PasteRequest &request, PastedBytes &out) {
    if (standIn != nullptr) {
        return standIn(request, out);
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    const bool primary = request.selection == PasteSelection::primary;
    // A selection that the program owns, Qt holds already; asking the X
    // server for it would wait for the program's own answer, which only
    // this thread can give.
    const bool own = primary ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !own) {
        return read_x11_selection(nullptr, request, ownerWait, out);
    }
    return read_qt_clipboard(primary ? QClipboard::Selection : QClipboard::Clipboard, request.most,
                             out);
}

PasteStatus paste_line(const PastedBytes &pasted, std::size_t room, base::SecretBuffer &line) {
    line.clear();
    const std::string_view bytes = pasted.bytes.view();
    const std::size_t end = bytes.find_first_of(std::string_view("\r\n\0", 3));
    if (end == std::string_view::npos && pasted.more) {
        return PasteStatus::tooLong;
    }
    const std::string_view first = bytes.substr(0, end);
    if (pasted.encoding == PasteEncoding::utf8) {
        if (!base::utf8_well_formed(first)) {
            return PasteStatus::failed;
        }
        if (first.size() > room) {
            return PasteStatus::tooLong;
        }
        return line.assign(first) ? PasteStatus::text : PasteStatus::failed;
    }
    // ISO 8859-1 is the first 256 code points: one or two bytes of UTF-8.
    for (const char &byte : first) {
        const auto code = static_cast<unsigned char>(byte);
        if (pasted.encoding == PasteEncoding::compoundText && (code == 0x1B || code == 0x9B)) {
            line.clear();
            return PasteStatus::failed; // ESC or CSI: another character set follows
        }
        base::Utf8Character character = base::utf8_encode(code);
        const bool fits =
            line.size() + character.size <= room && line.insert(line.size(), character.view());
        base::secure_wipe(&character, sizeof character);
        if (!fits) {
            line.clear();
            return PasteStatus::tooLong;
        }
    }
    return PasteStatus::text;
}

namespace paste_testing {

void replace_source(PasteSource source) {
    standIn = source;
}

} // namespace paste_testing
} // namespace platform::qt

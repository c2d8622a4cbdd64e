#include "platform/backends/qt/qt_x11_paste.h"

#include "base/secure_wipe.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace platform::qt {
namespace {

using Clock = std::chrono::steady_clock;
using ConnectionPointer = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// The atoms the reader interns, in the order of Atoms; PRIMARY and STRING
// are predefined. The text comes in the property VORLIX_PASTE of the
// reader's own window.
constexpr std::array<std::string_view, 6> atomNames = {
    "CLIPBOARD", "UTF8_STRING", "TEXT", "COMPOUND_TEXT", "INCR", "VORLIX_PASTE",
};
struct Atoms {
    xcb_atom_t clipboard;
    xcb_atom_t utf8String;
    xcb_atom_t text;
    xcb_atom_t compoundText;
    xcb_atom_t incr;
    xcb_atom_t property;
};

// The X protocol's packets as they arrive: a 32-byte header, and after a
// reply or a generic event as many 4-byte units again as its length says.
constexpr std::size_t headerSize = 32;
constexpr std::uint8_t errorKind = 0;
constexpr std::uint8_t replyKind = 1;
constexpr std::uint8_t genericEventKind = 35;

const xcb_screen_t *screen_of(xcb_connection_t *connection, int number) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int at = 0; screens.rem > 0; ++at, xcb_screen_next(&screens)) {
        if (at == number) {
            return screens.data;
        }
    }
    return nullptr;
}

std::optional<Atoms> intern_atoms(xcb_connection_t *connection) {
    std::array<xcb_intern_atom_cookie_t, atomNames.size()> cookies{};
    for (std::size_t at = 0; at < atomNames.size(); ++at) {
        cookies[at] = xcb_intern_atom(
            connection, 0, static_cast<std::uint16_t>(atomNames[at].size()), atomNames[at].data());
    }
    std::array<xcb_atom_t, atomNames.size()> atoms{};
    bool all = true;
    for (std::size_t at = 0; at < atomNames.size(); ++at) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[at], nullptr);
        all = all && reply != nullptr;
        atoms[at] = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
    }
    if (!all) {
        return std::nullopt;
    }
    return Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5]};
}

// Waits until the socket has something to read; false when the deadline
// passes first or the socket fails.
bool wait_readable(int socket, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd watched{socket, POLLIN, 0};
        const int ready =
            poll(&watched, 1, static_cast<int>(std::min<decltype(left)>(left, INT_MAX)));
        if (ready > 0) {
            return (watched.revents & POLLIN) != 0;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

// The owner's answer to a conversion: the property that holds the text,
// or XCB_NONE when the owner refused; nothing when no answer came by the
// deadline, a request of the reader's failed or the connection broke.
std::optional<xcb_atom_t> await_answer(xcb_connection_t *connection, xcb_window_t window,
                                       xcb_atom_t selection, xcb_atom_t target,
                                       Clock::time_point deadline) {
    const int socket = xcb_get_file_descriptor(connection);
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const std::uint8_t kind = event->response_type & 0x7F;
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
            const bool answer = kind == XCB_SELECTION_NOTIFY && notify->requestor == window &&
                                notify->selection == selection && notify->target == target;
            const xcb_atom_t property = answer ? notify->property : XCB_NONE;
            std::free(event);
            if (kind == errorKind) {
                return std::nullopt;
            }
            if (answer) {
                return property;
            }
        }
        if (xcb_connection_has_error(connection) != 0 || !wait_readable(socket, deadline)) {
            return std::nullopt;
        }
    }
}

// A header's field, in the connection's byte order: libxcb makes it the
// host's.
std::uint16_t field16(const unsigned char *header, std::size_t at) {
    std::uint16_t value = 0;
    std::memcpy(&value, header + at, sizeof value);
    return value;
}
std::uint32_t field32(const unsigned char *header, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, header + at, sizeof value);
    return value;
}

// Receives exactly size bytes from the socket into `into` by the deadline.
// The socket is read without blocking, as libxcb keeps it.
bool receive(int socket, unsigned char *into, std::size_t size, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = recv(socket, into + done, size - done, MSG_DONTWAIT);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0) {
            return false; // the server closed the connection
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_readable(socket, deadline)) {
                return false;
            }
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Takes the text that the owner put in the property: its type and size
// first (a reply with no text in it), then at most `most` bytes of it,
// read from the socket. none when the property holds no text in a form
// read here.
PasteStatus take_text(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                      const Atoms &atoms, std::size_t most, Clock::time_point deadline,
                      PastedBytes &out) {
    xcb_get_property_reply_t *size = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr);
    if (size == nullptr) {
        return PasteStatus::failed;
    }
    const xcb_atom_t type = size->type;
    const std::uint8_t format = size->format;
    const std::uint32_t total = size->bytes_after;
    std::free(size);
    if (type == atoms.incr) {
        return PasteStatus::tooLong;
    }
    if (type == atoms.utf8String) {
        out.encoding = PasteEncoding::utf8;
    } else if (type == XCB_ATOM_STRING) {
        out.encoding = PasteEncoding::latin1;
    } else if (type == atoms.compoundText) {
        out.encoding = PasteEncoding::compoundText;
    } else {
        return PasteStatus::none;
    }
    if (format != 8) {
        return PasteStatus::none;
    }
    const std::size_t wanted = std::min<std::size_t>(total, most);
    out.more = total > wanted;
    if (wanted == 0) {
        return PasteStatus::text;
    }
    // Nothing else is read from the connection after this request: libxcb
    // never learns of its reply, and the connection is closed at the end.
    const xcb_get_property_cookie_t value = xcb_get_property(
        connection, 0, window, property, type, 0, static_cast<std::uint32_t>((wanted + 3) / 4));
    if (xcb_flush(connection) <= 0 ||
        !receive_property_value(xcb_get_file_descriptor(connection), value.sequence, type, wanted,
                                deadline, out.bytes)) {
        out.bytes.clear();
        return PasteStatus::failed;
    }
    return PasteStatus::text;
}

} // namespace

bool receive_property_value(int socket, unsigned int sequence, std::uint32_t type, std::size_t most,
                            std::chrono::steady_clock::time_point deadline,
                            base::SecretBuffer &bytes) {
    std::array<unsigned char, 256> part{};
    const std::size_t start = bytes.size();
    const auto wiped = [&](bool result) {
        base::secure_wipe(part.data(), part.size());
        if (!result) {
            bytes.erase(start, bytes.size() - start);
        }
        return result;
    };
    for (;;) {
        std::array<unsigned char, headerSize> header{};
        if (!receive(socket, header.data(), header.size(), deadline)) {
            return wiped(false);
        }
        const std::uint8_t kind = header[0] & 0x7F;
        const bool ours = field16(header.data(), 2) == static_cast<std::uint16_t>(sequence);
        if (header[0] == errorKind && ours) {
            return wiped(false);
        }
        const bool value = header[0] == replyKind && ours;
        std::size_t body = header[0] == replyKind || kind == genericEventKind
                               ? std::size_t{field32(header.data(), 4)} * 4
                               : 0;
        std::size_t take = 0;
        if (value) {
            const std::uint32_t length = field32(header.data(), 16);
            if (header[1] != 8 || field32(header.data(), 8) != type || length > body) {
                return wiped(false);
            }
            take = std::min<std::size_t>(length, most);
        }
        // The value comes first in the body, then the padding.
        while (body > 0) {
            const std::size_t count = std::min(body, part.size());
            if (!receive(socket, part.data(), count, deadline)) {
                return wiped(false);
            }
            const std::size_t kept = std::min(count, take);
            const std::string_view text(reinterpret_cast<const char *>(part.data()), kept);
            if (kept > 0 && !bytes.insert(bytes.size(), text)) {
                return wiped(false);
            }
            take -= kept;
            body -= count;
        }
        if (value) {
            return wiped(true);
        }
    }
}

PasteStatus read_x11_selection(const char *display, const PasteRequest &request,
                               std::chrono::milliseconds wait, PastedBytes &out) {
    const Clock::time_point deadline = Clock::now() + wait;
    out.bytes.clear();
    out.encoding = PasteEncoding::utf8;
    out.more = false;
    int screen_number = 0;
    const ConnectionPointer connection(xcb_connect(display, &screen_number), &xcb_disconnect);
    xcb_connection_t *c = connection.get();
    const xcb_screen_t *screen =
        xcb_connection_has_error(c) == 0 ? screen_of(c, screen_number) : nullptr;
    const std::optional<Atoms> atoms = screen != nullptr ? intern_atoms(c) : std::optional<Atoms>();
    if (!atoms) {
        return PasteStatus::failed;
    }
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, 0, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selection = request.selection == PasteSelection::primary
                                     ? xcb_atom_t{XCB_ATOM_PRIMARY}
                                     : atoms->clipboard;
    PasteStatus status = PasteStatus::none;
    for (const xcb_atom_t target : {atoms->utf8String, xcb_atom_t{XCB_ATOM_STRING}, atoms->text}) {
        xcb_convert_selection(c, window, selection, target, atoms->property, request.time);
        xcb_flush(c);
        const std::optional<xcb_atom_t> property =
            await_answer(c, window, selection, target, deadline);
        if (!property) {
            status = PasteStatus::failed;
            break;
        }
        if (*property == XCB_NONE) {
            continue; // the owner has no text in this form
        }
        status = take_text(c, window, *property, *atoms, request.most, deadline, out);
        // Deleting the property tells the owner that the transfer is over.
        xcb_delete_property(c, window, *property);
        if (status != PasteStatus::none) {
            break;
        }
    }
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return status;
}

} // namespace platform::qt

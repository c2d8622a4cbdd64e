// Reading an X selection's text over a connection of the reader's own:
// the reply read straight from a socket, packet by packet, and whole
// reads from owners that answer as real ones do (or do not), on an X
// server of the test's own (Xvfb; the test is skipped without it).
#include "platform/backends/qt/qt_x11_paste.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test {
namespace {

using platform::qt::PastedBytes;
using platform::qt::PasteEncoding;
using platform::qt::PasteRequest;
using platform::qt::PasteSelection;
using platform::qt::PasteStatus;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// ------------------------------------------------- the reply's packets

// A packet as the server sends it, in the host's byte order (libxcb asks
// the server for that order).
using Packet = std::vector<unsigned char>;

// Copying bytes works at any offset, aligned or not. The caller makes sure that the packet already
// reaches past the field.
void put16(Packet &packet, std::size_t at, std::uint16_t value) {
    std::memcpy(packet.data() + at, &value, sizeof value);
}
void put32(Packet &packet, std::size_t at, std::uint32_t value) {
    std::memcpy(packet.data() + at, &value, sizeof value);
}

// Events, errors and replies all start with 32 bytes that carry the kind in byte 0 and the low 16
// bits of the sequence number in bytes 2 and 3, so the other builders start from this one or
// follow its layout.
Packet event(std::uint8_t kind, std::uint16_t sequence) {
    Packet packet(32, 0);
    packet[0] = kind;
    put16(packet, 2, sequence);
    return packet;
}

// Kind 0 marks an error. Its sequence number alone tells whether it answers the reader's request
// or somebody else's.
Packet error(std::uint16_t sequence) {
    Packet packet = event(0, sequence);
    packet[1] = 3; // BadWindow
    return packet;
}

// An XGE event: 32 bytes and units more.
Packet generic_event(std::uint16_t sequence, std::uint32_t units) {
    Packet packet = event(35, sequence);
    // The length counts 4-byte units beyond the first 32 bytes: 3 units make a packet of 44 bytes.
    // A reader that skipped only 32 would take the filler for the start of the next packet.
    put32(packet, 4, units);
    packet.resize(32 + 4 * units, 0x5A);
    return packet;
}

// A GetProperty reply carrying value, padded to whole units.
Packet property_reply(std::uint16_t sequence, std::uint8_t format, std::uint32_t type,
                      std::string_view value) {
    // "secret text" has 11 bytes, which round up to 3 units, so the packet is 32 + 12 = 44 bytes
    // long with one zero byte at the end.
    Packet packet(32 + (value.size() + 3) / 4 * 4, 0);
    packet[0] = 1;
    packet[1] = format;
    put16(packet, 2, sequence);
    put32(packet, 4, static_cast<std::uint32_t>((value.size() + 3) / 4));
    put32(packet, 8, type);
    // The exact length, in items of the format's size, is what lets a reader drop the padding: 11
    // items for "secret text" in format 8, 2 for "pass" in format 16. The lower bound of 8 keeps a
    // format of 0 from dividing by zero.
    put32(packet, 16, static_cast<std::uint32_t>(value.size() * 8 / std::max<int>(format, 8)));
    std::memcpy(packet.data() + 32, value.data(), value.size());
    return packet;
}

// The full number has passed 16 bits while packets carry only the low half, so the reader must
// compare 0x10007 & 0xFFFF, not the whole value.
constexpr unsigned int requestSequence = 0x10007; // 0x0007 on the wire
constexpr std::uint16_t ours = 0x0007;
constexpr std::uint16_t earlier = 0x0006;
// Any number serves as the type here, since no server looks it up. The reader just has to compare
// it with the reply's.
constexpr std::uint32_t textType = 0x1A2;

// The alphabet over and over, so that most lost or repeated pieces show up in a comparison:
// letters(28) ends in "zab".
std::string letters(std::size_t count) {
    std::string text;
    for (std::size_t at = 0; at < count; ++at) {
        text += static_cast<char>('a' + at % 26);
    }
    return text;
}

TEST(X11PasteReply, TheValueIsReadFromTheSocketPastEverythingBeforeIt) {
    const std::string long_text = letters(600);
    const Packet whole = property_reply(ours, 8, textType, long_text);
    // The whole reply is 632 bytes. The first 300 hold the header and 268 bytes of the value, so
    // the connection ends after part of the text has been sent.
    const Packet cut(whole.begin(), whole.begin() + 300);
    struct Case {
        const char *name;
        std::vector<Packet> packets;
        // The most bytes of the value that the reader may keep. What lies beyond is still to be
        // taken off the socket.
        std::size_t most;
        bool closes; // the server closes the connection after the packets
        bool received;
        std::string value;
    };
    // clang-format off
    const Case cases[] = {
        {"the reply alone, padded to a whole unit",
         {property_reply(ours, 8, textType, "secret text")}, 64, false, true, "secret text"},
        {"passes over events (one of the request's own sequence), generic events, "
         "other replies and others' errors",
         {event(28, earlier), generic_event(earlier, 3), property_reply(earlier, 8, textType, "other"),
          error(earlier), event(28, ours), property_reply(ours, 8, textType, "pass")},
         64, false, true, "pass"},
        {"a value longer than the parts it is read in", {whole}, 600, false, true, long_text},
        {"the first most bytes, the rest passed over", {whole, event(28, ours)}, 300, false, true,
         long_text.substr(0, 300)},
        {"an error for the request", {event(28, earlier), error(ours)}, 64, false, false, ""},
        {"a value of another type", {property_reply(ours, 8, textType + 1, "pass")}, 64, false,
         false, ""},
        {"a value in 16-bit units", {property_reply(ours, 16, textType, "pass")}, 64, false, false,
         ""},
        {"the connection closes in the middle of the reply",
         {cut}, 600, true, false, ""},
        {"silence past the deadline", {event(28, earlier)}, 64, false, false, ""},
    };
    // clang-format on
    for (const Case &c : cases) {
        // ends[0] is the reader's side and ends[1] the server's.
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        // The server's side writes a few bytes at a time, so that the
        // reader meets packets cut anywhere.
        std::thread server([&c, end = ends[1]] {
            // Packets are joined first because a stream socket keeps no boundaries; the reader has
            // to find them from the lengths.
            Packet all;
            for (const Packet &packet : c.packets) {
                all.insert(all.end(), packet.begin(), packet.end());
            }
            // 32 is no multiple of 5, so a header's end falls inside a write: six writes bring 30
            // bytes and the seventh brings the last 2 along with what follows.
            for (std::size_t at = 0; at < all.size(); at += 5) {
                const std::size_t count = std::min<std::size_t>(5, all.size() - at);
                if (write(end, all.data() + at, count) != static_cast<ssize_t>(count)) {
                    break;
                }
            }
            // Shutting down the writing side lets the reader take what was sent and then see the
            // end. In the other rows the socket stays open until the reader returns, so silence
            // can be ended by the deadline alone.
            if (c.closes) {
                shutdown(end, SHUT_WR);
            }
        });
        base::SecretBuffer bytes;
        // Text already in the buffer must survive. A success appends to it, and a failure leaves
        // just this prefix, even after part of a value has arrived.
        bytes.assign("kept:");
        const bool received = platform::qt::receive_property_value(
            ends[0], requestSequence, textType, c.most, Clock::now() + 200ms, bytes);
        // The thread uses the socket and the row by reference, so it has to finish before the ends
        // are closed and the loop moves on.
        server.join();
        close(ends[0]);
        close(ends[1]);
        EXPECT_EQ(received, c.received) << c.name;
        EXPECT_EQ(bytes.view(), "kept:" + c.value) << c.name;
    }
}

// ---------------------------------------------------- a whole X server

// Xvfb on a display that it picks itself, stopped with the test. name()
// is empty when none could be started.
class VirtualDisplay {
  public:
    // A pipe carries the display number back from the child, so no fixed number can clash with a
    // server already running. Each failure leaves name_ empty.
    VirtualDisplay() {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            // The write end stays open across exec, and Xvfb learns its number from the argument.
            const std::string fd = std::to_string(ready[1]);
            // -noreset: a server resets (dropping every connection) whenever
            // its last client leaves, as it does between two cases.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset",
                   "-screen", "0", "64x64x24", static_cast<char *>(nullptr));
            // Reached only when Xvfb cannot be run. _exit skips the exit handlers and buffered
            // output that the child copied from the test program.
            _exit(127);
        }
        // The parent must give up its copy of the write end. Otherwise a child that died would not
        // end the pipe, and the loop below would sit out its whole timeout.
        close(ready[1]);
        // Xvfb writes the display's number and a line end once it is ready.
        std::string number;
        pollfd watched{ready[0], POLLIN, 0};
        char digit = 0;
        // Reads one byte at a time up to the line end, so "99\n" gives ":99". It also stops when
        // fork failed, when 20 seconds pass without a byte, or when the pipe ends because the
        // child is gone.
        while (pid_ > 0 && poll(&watched, 1, 20000) > 0 && read(ready[0], &digit, 1) == 1 &&
               digit != '\n') {
            number += digit;
        }
        close(ready[0]);
        if (!number.empty()) {
            name_ = ":" + number;
        }
    }
    ~VirtualDisplay() {
        // The check matters: kill() with -1, the value after a failed fork, would signal every
        // process it is permitted to. Waiting afterwards leaves no zombie.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    const std::string &name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

// Makes the atom if the server does not have it yet, and waits for the answer. The reply belongs
// to the caller, and freeing null is harmless, so a failed request simply gives XCB_NONE.
xcb_atom_t atom(xcb_connection_t *connection, const std::string &name) {
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return found;
}

// What an owner gives for one target: a property of a type and format.
struct Offer {
    std::string target;
    // The type put on the property, which may differ from the target asked for: a request for TEXT
    // can be answered as COMPOUND_TEXT.
    std::string type;
    std::string value;
    // Bits in one item of the value: 8, 16 or 32.
    std::uint8_t format = 8;
};

// Another program that owns a selection, on a connection and a thread of
// its own: it answers each conversion with its offer for the target, or
// refuses it; one that does not answer never sends a SelectionNotify.
class Owner {
  public:
    // Everything the thread needs is made first: the window, the atoms and the table of offers.
    // Ownership is then confirmed by the server, and the thread starts last, after which the
    // connection is left to it until the destructor has joined it.
    Owner(const std::string &display, const std::string &selection, std::vector<Offer> offers,
          bool answers)
        : connection_(xcb_connect(display.c_str(), nullptr)), answers_(answers) {
        xcb_connection_t *c = connection_;
        // xcb_connect gives an object even when it fails, so the error has to be asked for.
        if (xcb_connection_has_error(c) != 0) {
            ADD_FAILURE() << "the owner cannot connect to " << display;
            return;
        }
        window_ = xcb_generate_id(c);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        // The window is never shown. It exists because a selection is owned by a window.
        xcb_create_window(c, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        selection_ = atom(c, selection);
        for (Offer &offer : offers) {
            const xcb_atom_t target = atom(c, offer.target);
            // The table is keyed by the target's atom, as that is what a request carries; a second
            // offer for the same target would replace the first.
            offers_[target] = {atom(c, offer.type), std::move(offer)};
        }
        xcb_set_selection_owner(c, window_, selection_, XCB_CURRENT_TIME);
        // The answer itself is not used. Waiting for it proves that the server has handled the
        // ownership request before it, so a reader on another connection cannot come too early and
        // find no owner.
        std::free(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
        thread_ = std::thread([this] { serve(); });
    }
    ~Owner() {
        // The thread goes first, so that nothing else uses the connection while the selection is
        // given up.
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        xcb_set_selection_owner(connection_, XCB_NONE, selection_, XCB_CURRENT_TIME);
        // Another wait for the server, so that the selection is free before the next row runs; the
        // row without an owner depends on it.
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        xcb_disconnect(connection_);
    }
    Owner(const Owner &) = delete;
    Owner &operator=(const Owner &) = delete;

    // The time that the last conversion asked with.
    std::uint32_t timeAsked() const { return timeAsked_; }

  private:
    void serve() {
        pollfd watched{xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (!stop_) {
            // The short timeout lets the loop notice stop_ within about 20 ms when no events come.
            poll(&watched, 1, 20);
            // Asked whatever poll() said, because xcb may already have read events into its own
            // queue while waiting for a reply, and the socket would not show those.
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
                // The top bit marks events sent by another client, so it is masked off before
                // comparing.
                if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
                    answer(*reinterpret_cast<xcb_selection_request_event_t *>(event));
                }
                std::free(event);
            }
        }
    }

    void answer(const xcb_selection_request_event_t &request) {
        // Noted before the check below, so that an owner that stays silent still shows which time
        // it was asked with.
        timeAsked_ = request.time;
        if (!answers_) {
            return;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        // No property means a refusal. It stands unless an offer is found.
        notify.property = XCB_NONE;
        if (const auto offer = offers_.find(request.target); offer != offers_.end()) {
            const auto &[type, given] = offer->second;
            // The property has to be filled before the notification goes out, since the requestor
            // reads it on hearing of it. The length is in items: "abcd" in format 16 counts as 4 *
            // 8 / 16 = 2.
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor,
                                request.property, type, given.format,
                                static_cast<std::uint32_t>(given.value.size() * 8 / given.format),
                                given.value.data());
            notify.property = request.property;
        }
        // With an empty event mask the event goes to the client that made the requestor's window.
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&notify));
        // xcb holds requests back in a buffer; without the flush the reader would wait until its
        // time ran out.
        xcb_flush(connection_);
    }

    xcb_connection_t *connection_;
    bool answers_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t selection_ = XCB_NONE;
    // From the target's atom to the atom of the type and the offer itself.
    std::map<xcb_atom_t, std::pair<xcb_atom_t, Offer>> offers_;
    std::atomic<bool> stop_ = false;
    // Written by the owner's thread and read by the test's. It stays 0 if no conversion was asked
    // for.
    std::atomic<std::uint32_t> timeAsked_ = 0;
    std::thread thread_;
};

// Words instead of numbers, so that a failed comparison can be read in the test's output.
const char *status_name(PasteStatus status) {
    switch (status) {
    case PasteStatus::text:
        return "text";
    case PasteStatus::none:
        return "none";
    case PasteStatus::tooLong:
        return "tooLong";
    case PasteStatus::failed:
        return "failed";
    }
    return "?";
}

const char *encoding_name(PasteEncoding encoding) {
    switch (encoding) {
    case PasteEncoding::utf8:
        return "UTF-8";
    case PasteEncoding::latin1:
        return "ISO 8859-1";
    case PasteEncoding::compoundText:
        return "COMPOUND_TEXT";
    }
    return "?";
}

TEST(X11Paste, ReadsTheOwnersTextInTheFormsOwnersGiveIt) {
    // One server serves all rows, so each row has to leave it without a selection owner.
    const VirtualDisplay display;
    if (display.name().empty()) {
        GTEST_SKIP() << "no Xvfb to run an X server on (bash tools/setup.sh installs it)";
    }
    const std::string long_text = letters(10000);
    // The length is given because the value contains zero bytes; a string made from the literal
    // alone would stop at the first of them.
    const std::string incr_size("\x10\x27\x00\x00", 4);
    struct Case {
        const char *name;
        const char *owned; // the selection the owner holds; null: no owner
        std::vector<Offer> offers;
        bool answers;
        PasteSelection selection;
        // The limit in bytes. Two rows use 1001, which is no multiple of the 4-byte units that
        // property requests count in, so the cut falls inside a unit.
        std::size_t most;
        PasteStatus status;
        PasteEncoding encoding;
        std::string bytes;
        // Whether the owner had text beyond the limit: true for 10000 letters with a limit of
        // 1001, false for exactly 1001.
        bool more;
    };
    const auto clipboard = PasteSelection::clipboard;
    const auto utf8 = PasteEncoding::utf8;
    const auto text = PasteStatus::text;
    // clang-format off
    const Case cases[] = {
        // name; owned, offers, answers; asked: selection, most;
        // status, encoding, bytes, more
        {"UTF8_STRING", "CLIPBOARD", {{"UTF8_STRING", "UTF8_STRING", "pass\xC3\xA9 word"}}, true,
         clipboard, 64, text, utf8, "pass\xC3\xA9 word", false},
        {"the primary selection", "PRIMARY", {{"UTF8_STRING", "UTF8_STRING", "primary"}}, true,
         PasteSelection::primary, 64, text, utf8, "primary", false},
        {"the clipboard, where another program holds the primary selection only", "PRIMARY",
         {{"UTF8_STRING", "UTF8_STRING", "primary"}}, true, clipboard, 64, PasteStatus::none, utf8,
         "", false},
        {"STRING, from an owner that has no UTF8_STRING", "CLIPBOARD",
         {{"STRING", "STRING", "caf\xE9"}}, true, clipboard, 64, text, PasteEncoding::latin1,
         "caf\xE9", false},
        {"TEXT, answered as COMPOUND_TEXT", "CLIPBOARD", {{"TEXT", "COMPOUND_TEXT", "abc"}}, true,
         clipboard, 64, text, PasteEncoding::compoundText, "abc", false},
        {"TEXT, answered as UTF8_STRING", "CLIPBOARD", {{"TEXT", "UTF8_STRING", "abc"}}, true,
         clipboard, 64, text, utf8, "abc", false},
        {"a type that is no text, then STRING", "CLIPBOARD",
         {{"UTF8_STRING", "image/png", "\x89PNG"}, {"STRING", "STRING", "ok"}}, true, clipboard, 64,
         text, PasteEncoding::latin1, "ok", false},
        {"text in 16-bit units", "CLIPBOARD", {{"UTF8_STRING", "UTF8_STRING", "abcd", 16}}, true,
         clipboard, 64, PasteStatus::none, utf8, "", false},
        {"longer than asked for", "CLIPBOARD", {{"UTF8_STRING", "UTF8_STRING", long_text}}, true,
         clipboard, 1001, text, utf8, long_text.substr(0, 1001), true},
        {"exactly as long as asked for", "CLIPBOARD",
         {{"UTF8_STRING", "UTF8_STRING", long_text.substr(0, 1001)}}, true, clipboard, 1001, text,
         utf8, long_text.substr(0, 1001), false},
        {"an empty text", "CLIPBOARD", {{"UTF8_STRING", "UTF8_STRING", ""}}, true, clipboard, 64,
         text, utf8, "", false},
        {"an incremental transfer", "CLIPBOARD", {{"UTF8_STRING", "INCR", incr_size, 32}}, true,
         clipboard, 64, PasteStatus::tooLong, utf8, "", false},
        {"an owner that refuses every form", "CLIPBOARD", {}, true, clipboard, 64,
         PasteStatus::none, utf8, "", false},
        {"no owner", nullptr, {}, true, clipboard, 64, PasteStatus::none, utf8, "", false},
        {"an owner that never answers", "CLIPBOARD", {{"UTF8_STRING", "UTF8_STRING", "late"}},
         false, clipboard, 64, PasteStatus::failed, utf8, "", false},
    };
    // clang-format on
    for (const Case &c : cases) {
        // Declared inside the loop, so its destructor gives the selection up before the next row
        // starts.
        std::optional<Owner> owner;
        if (c.owned != nullptr) {
            // Built in place, since an owner cannot be copied and its thread holds a pointer to
            // it.
            owner.emplace(display.name(), c.owned, c.offers, c.answers);
        }
        const PasteRequest request{c.selection, 0x12345, c.most};
        PastedBytes out;
        const PasteStatus status =
            platform::qt::read_x11_selection(display.name().c_str(), request, 500ms, out);
        EXPECT_STREQ(status_name(status), status_name(c.status)) << c.name;
        // Checked for every status: a read that gives no text must leave no bytes behind either.
        EXPECT_EQ(out.bytes.view(), c.bytes) << c.name;
        // Without text the encoding and the flag are not compared, so the table's values there are
        // only fillers.
        if (c.status == PasteStatus::text) {
            EXPECT_STREQ(encoding_name(out.encoding), encoding_name(c.encoding)) << c.name;
            EXPECT_EQ(out.more, c.more) << c.name;
        }
        // The time is checked only if the owner holds the selection that was asked for. The owner
        // of PRIMARY is not asked when the clipboard is read, and its time stays 0. The
        // string_view makes this a comparison of the text, not of pointers.
        if (owner &&
            c.owned == std::string_view(c.selection == clipboard ? "CLIPBOARD" : "PRIMARY")) {
            EXPECT_EQ(owner->timeAsked(), request.time)
                << c.name << ": the time of the key or click";
        }
    }

    PastedBytes out;
    // A display that cannot be connected to counts as failed, not as a selection without an owner.
    EXPECT_EQ(platform::qt::read_x11_selection(":no-such-display", {clipboard, 0, 64}, 500ms, out),
              PasteStatus::failed);
}

} // namespace
} // namespace test

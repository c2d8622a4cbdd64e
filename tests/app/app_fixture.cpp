/*
 * Runs the real main dialog and its settings on the headless desktop and turns what they do into
 * values a test can compare. SetUp points XDG_CONFIG_HOME at a new folder; a test then stores a
 * profile there if it wants one, and start makes the session that loads it and the dialog. User
 * actions go to the desktop and then through pump, which dispatches the waiting messages to a
 * procedure that records them before MainDialogProc acts. finish ends the session, which writes
 * the profile, so it has to come before the folder is removed.
 */
#include "tests/app/app_fixture.h"

#include "app/main_dialog.h"
#include "app/program.h"
#include "engine/challenge.h"
#include "engine/passphrase.h"
#include "globals/globals.h"
#include "resources/otpdlg2.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace apptest {
namespace {

// Gives the bytes in memory order, two lower-case digits each, so the result is little-endian on a
// little-endian machine: a 32-bit 1 becomes 01000000.
std::string little_endian_hex(const void *bytes, std::size_t size) {
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        // Two digits and the terminating zero.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<const unsigned char *>(bytes)[i]);
        hex += pair;
    }
    return hex;
}

template <typename T> std::string data(const T &value) {
    return "data:" + little_endian_hex(&value, sizeof value);
}

// A dialog procedure is a plain function with no fixture object to reach, so the list is a static.
// It outlives the single test, which is why start empties it.
std::vector<Seen> &seen_messages() {
    static std::vector<Seen> messages;
    return messages;
}

// MainDialogProc, with every message it gets written down first.
MRESULT recording_main_dialog_proc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
    // In these two messages the low word of mp1 is an item or command id. For others the id is
    // recorded as 0, so that a test can compare a whole Seen.
    const bool carries_id = message == WM_COMMAND || message == WM_CONTROL;
    seen_messages().push_back(Seen{message, carries_id ? SHORT1FROMMP(mp1) : USHORT{0}});
    return MainDialogProc(dialog, message, mp1, mp2);
}

} // namespace

// argv is built as the system would give it: writable characters and a null pointer after the last
// argument.
int run_main() {
    char name[] = "vorlix";
    char *argv[] = {name, nullptr};
    return vorlix_main(1, argv);
}

// The checks are EXPECTs because an ASSERT cannot be used in a function that returns a value. The
// buffer is large enough for either form: six words of up to four letters with five blanks take 29
// characters, plus the terminating zero.
std::string engine_passphrase(const char *parameters, const char *secret, Algorithm algorithm,
                              Form form) {
    Challenge challenge;
    EXPECT_EQ(parse_challenge(parameters, challenge), ChallengeError::none) << parameters;
    char out[32] = "";
    EXPECT_EQ(compute_passphrase(challenge, algorithm, form, secret, out), PassphraseError::none);
    return out;
}

std::string profile_text(const StoredSettings &settings) {
    // The values are the fields' little-endian bytes; none of these reads
    // as a terminated text, so each is written as data.
    return "[VORLIX]\n"
           "HashAlg=" +
           data(settings.hashAlg) + "\nAppendStr=" + data(settings.appendStr) +
           "\nDispWord=" + data(settings.dispWord) +
           "\nAutoDecrement=" + data(settings.autoDecrement) +
           "\nPOINT=" + data(settings.position) + "\nParams=text:" + settings.params + "\n";
}

std::ostream &operator<<(std::ostream &out, const Seen &seen) {
    switch (seen.message) {
    case WM_INITDLG:
        return out << "WM_INITDLG";
    case WM_COMMAND:
        return out << "WM_COMMAND " << seen.id;
    case WM_CONTROL:
        return out << "WM_CONTROL " << seen.id;
    case WM_CLOSE:
        return out << "WM_CLOSE";
    default:
        // std::hex stays set on a stream, so std::dec restores it for whatever is printed next.
        return out << "message 0x" << std::hex << seen.message << std::dec;
    }
}

// ------------------------------------------------------ ProfileFolderTest

void ProfileFolderTest::SetUp() {
    desktop.reset();
    // mkdtemp writes the folder's final name over the six X's, so it needs a writable string;
    // folder is taken from it afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlix-app-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
}

// The error_code overload keeps a failed removal from throwing out of the teardown.
void ProfileFolderTest::TearDown() {
    unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    desktop.reset();
}

// The temporary stream closes at the end of the statement, so the file is complete before start
// reads it. Opening it drops earlier contents, which lets a test store a new profile for each of
// its cases.
void ProfileFolderTest::storeProfile(const std::string &text) const {
    std::ofstream(profilePath(), std::ios::binary) << text;
}

std::optional<std::string> ProfileFolderTest::profileFile() const {
    std::ifstream file(profilePath(), std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// -------------------------------------------------------- MainDialogTest

void MainDialogTest::start() {
    // Cleared before the dialog is made, because WM_INITDLG arrives while WinLoadDlg is still
    // running and belongs in the list.
    seen_messages().clear();
    session.emplace(Session::Kind::window);
    ASSERT_TRUE(session->ready());
    ASSERT_NE(appAnchor, NULLHANDLE);
    mainWindow = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, recording_main_dialog_proc, NULLHANDLE,
                            DLG_MAIN, nullptr);
    ASSERT_NE(mainWindow, NULLHANDLE);
}

// Once quit is set, pump returns true without dispatching anything; a test that starts a second
// dialog after WM_QUIT must set quit back to false first.
bool MainDialogTest::pump() {
    QMSG qmsg;
    // Bounded, so that a dialog that keeps posting cannot hang the test.
    for (int left = 1000; left > 0 && !quit; --left) {
        // Peeking returns at once when the queue is empty, where WinGetMsg would wait for a
        // message.
        if (!WinPeekMsg(appAnchor, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
            return quit;
        }
        if (qmsg.msg == WM_QUIT) {
            quit = true;
        } else {
            WinDispatchMsg(appAnchor, &qmsg);
        }
    }
    if (!quit) {
        ADD_FAILURE() << "the dialog keeps posting messages";
    }
    return quit;
}

// Does nothing when no session is left, so a test may call it itself before TearDown does.
void MainDialogTest::finish() {
    session.reset();
}

// The session goes first: its settings write the profile into the folder that the base class then
// deletes.
void MainDialogTest::TearDown() {
    finish();
    ProfileFolderTest::TearDown();
}

std::string MainDialogTest::text(ULONG id) const {
    // Room for 127 characters and the terminating zero; a longer text is cut.
    char buffer[128] = "";
    WinQueryDlgItemText(dialog(), id, sizeof buffer, buffer);
    return buffer;
}

void MainDialogTest::setText(ULONG id, const std::string &text) const {
    WinSetDlgItemText(dialog(), id, text.c_str());
}

int MainDialogTest::checked(ULONG id) const {
    return static_cast<int>(
        LONGFROMMR(WinSendDlgItemMsg(dialog(), id, BM_QUERYCHECK, MPVOID, MPVOID)));
}

void MainDialogTest::click(ULONG id) {
    desktop.click(item(id));
    pump();
}

void MainDialogTest::type(ULONG id, const std::string &text) {
    desktop.type(item(id), text);
    pump();
}

void MainDialogTest::paste(ULONG id, const std::string &text) {
    desktop.paste(item(id), text);
    pump();
}

void MainDialogTest::press(platform::Key key) {
    desktop.press(key);
    pump();
}

void MainDialogTest::wait(platform::Milliseconds ms) {
    desktop.advanceClock(ms);
    pump();
}

const std::vector<Seen> &MainDialogTest::seen() const {
    return seen_messages();
}

} // namespace apptest

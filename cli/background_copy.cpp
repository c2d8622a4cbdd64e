#include "cli/background_copy.h"

#include "base/write_all.h"
#include "globals/globals.h"
#include "platform/api/pmwin.h"
#include "settings/clipboard.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include <signal.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cli {
namespace {

// What the offering process tells the command, one byte.
constexpr char offered = 'y';
constexpr char noDisplay = 'd';
constexpr char notCopied = 'n';
constexpr char refused = 'r';

// How long the command waits for the desktop to start in the other process.
constexpr int startTimeoutMs = 30000;

// How long the offering process gives the desktop to answer the offer
// before it tells the command that the copy is made: a desktop that
// refuses it takes it away at once (another program holds the clipboard
// then, or nothing does).
constexpr ULONG settleMs = 300;

// The offering process's timers.
constexpr ULONG settleTimer = 1;
constexpr ULONG offerTimer = 2;

void send_report(int fd, char report) {
    base::write_all(fd, std::string_view(&report, 1));
}

// Standard input, output and error go nowhere: a caller reading the
// command's output ($(vorlix --copy ...)) must not wait for this process,
// and nothing the desktop's libraries say reaches the terminal.
void detach_streams() {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) {
        return;
    }
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
}

// Runs the queue until the timer is due (true) or another program takes
// the clipboard, or the desktop goes (false).
bool serve_until(ULONG timer) {
    QMSG message{};
    while (WinGetMsg(appAnchor, &message, NULLHANDLE, 0, 0)) {
        if (message.msg == WM_DESTROYCLIPBOARD) {
            return false;
        }
        if (message.msg == WM_TIMER && SHORT1FROMMP(message.mp1) == timer) {
            WinStopTimer(appAnchor, NULLHANDLE, timer);
            return true;
        }
        WinDispatchMsg(appAnchor, &message);
    }
    return false;
}

// Takes the program's offer off the clipboard; only while it holds the
// offer, for emptying it would empty another program's.
void withdraw() {
    if (WinOpenClipbrd(appAnchor)) {
        WinEmptyClipbrd(appAnchor);
        WinCloseClipbrd(appAnchor);
    }
}

// The offering process: copies, makes sure that the desktop took the
// offer, reports, and serves the clipboard until the offer's time is up
// (it then takes the offer back) or another program takes the clipboard.
[[noreturn]] void offer(base::SecretBuffer &inherited, int seconds, int report) {
    ::setsid(); // the terminal's hang-up does not end the offer
    detach_streams();
    // A buffer of this process's own: the lock of the inherited one stayed
    // with the command.
    base::SecretBuffer text;
    const bool held = text.assign(inherited.view());
    inherited.clear();
    const HMQ queue = held ? WinCreateMsgQueue(appAnchor, 0) : NULLHANDLE;
    if (queue == NULLHANDLE) {
        send_report(report, held ? noDisplay : notCopied);
        ::_exit(1);
    }
    if (clipboard_copy(text.c_str()) == 0) {
        send_report(report, notCopied);
        ::_exit(1);
    }
    // The offer's time runs from the copy.
    WinStartTimer(appAnchor, NULLHANDLE, offerTimer, static_cast<ULONG>(seconds) * 1000);
    WinStartTimer(appAnchor, NULLHANDLE, settleTimer, settleMs);
    if (!serve_until(settleTimer)) {
        // Nothing of the program's is on the clipboard to take back.
        send_report(report, refused);
        ::_exit(1);
    }
    send_report(report, offered);
    ::close(report);
    if (serve_until(offerTimer)) {
        withdraw();
    }
    WinDestroyMsgQueue(queue);
    WinTerminate(appAnchor);
    ::_exit(0);
}

} // namespace

bool copy_in_background(base::SecretBuffer &text, int seconds, const char *&problem) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        problem = "cannot copy to the clipboard: no pipe to the copying process";
        return false;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        problem = "cannot copy to the clipboard: cannot start the copying process";
        return false;
    }
    if (child == 0) {
        ::close(pipe[0]);
        offer(text, seconds, pipe[1]);
    }
    ::close(pipe[1]);
    pollfd wait{pipe[0], POLLIN, 0};
    char report = 0;
    int ready;
    while ((ready = ::poll(&wait, 1, startTimeoutMs)) < 0 && errno == EINTR) {
    }
    const bool got = ready == 1 && ::read(pipe[0], &report, 1) == 1;
    ::close(pipe[0]);
    if (got && report == offered) {
        return true;
    }
    // No offer: the process that failed to make one is gone before the
    // command ends.
    ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    problem = !got ? "cannot copy to the clipboard: the copying process ended first"
              : report == noDisplay ? "cannot copy to the clipboard: cannot open the display"
              : report == refused   ? "cannot copy to the clipboard: the desktop refused it"
                                    : "cannot copy to the clipboard: not enough memory";
    return false;
}

} // namespace cli

#include "cli/secret_input.h"

#include "base/secure_wipe.h"
#include "base/write_all.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace cli {
namespace {

// The signals whose default action ends the process, every one that can be
// caught; the real-time signals, which end it too, are added to them where
// they are guarded.
constexpr int endingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// What the signal handler needs: the terminal, its settings before echo
// went off and with echo off, where the prompt goes and what it says.
// Written before the handlers are installed.
int terminal = -1;
int promptOutput = -1;
std::string_view promptText;
termios saved{};
termios quiet{};

// The signals guarded while echo is off, and what they did before.
struct Guarded {
    int signal;
    struct sigaction previous;
};
Guarded guarded[NSIG];
std::size_t guardedCount = 0;

// What the terminal is told; base::write_all calls nothing but write(2), so
// the signal handler may use it too. A write that fails changes nothing
// for the secret, so it is not reported.
void tell(std::string_view text) {
    base::write_all(promptOutput, text);
}

void on_signal(int signal);

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// Only async-signal-safe calls: the terminal comes back first, then the
// signal does what it would have done.
void on_signal(int signal) {
    const int saved_errno = errno;
    ::tcsetattr(terminal, TCSAFLUSH, &saved);
    tell("\n");
    handle(signal, SIG_DFL);
    sigset_t just{};
    sigemptyset(&just);
    sigaddset(&just, signal);
    ::raise(signal);
    ::sigprocmask(SIG_UNBLOCK, &just, nullptr); // an ending signal ends here
    // A stopping signal stopped the process; it goes on here, quiet again.
    handle(signal, on_signal);
    ::tcsetattr(terminal, TCSAFLUSH, &quiet);
    tell(promptText);
    errno = saved_errno;
}

// Guards signal, unless the process ignores it: then it stays ignored.
void guard(int signal) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
        return;
    }
    guarded[guardedCount++] = {signal, previous};
    handle(signal, on_signal);
}

void guard_signals() {
    guardedCount = 0;
    for (const int signal : endingSignals) {
        guard(signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        guard(signal);
    }
    guard(SIGTSTP);
}

void release_signals() {
    for (std::size_t i = 0; i < guardedCount; ++i) {
        ::sigaction(guarded[i].signal, &guarded[i].previous, nullptr);
    }
    guardedCount = 0;
}

// Reads one line from fd into buffer, byte by byte so that nothing after
// the line is taken; a read that a signal broke off goes on.
SecretRead read_line(int fd, char *buffer, std::size_t capacity, std::size_t &length) {
    std::size_t count = 0;
    bool too_long = false;
    bool any = false;
    for (;;) {
        char byte;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            base::secure_wipe(buffer, capacity);
            base::secure_wipe(&byte, sizeof byte);
            return SecretRead::failed;
        }
        if (got == 0) {
            break;
        }
        any = true;
        if (byte == '\n') {
            break;
        }
        if (count + 1 < capacity) {
            buffer[count++] = byte;
        } else {
            too_long = true;
        }
        base::secure_wipe(&byte, sizeof byte);
    }
    if (too_long) {
        base::secure_wipe(buffer, capacity);
        return SecretRead::tooLong;
    }
    if (!any) {
        base::secure_wipe(buffer, capacity);
        return SecretRead::noInput;
    }
    if (count > 0 && buffer[count - 1] == '\r') {
        --count;
    }
    buffer[count] = '\0';
    base::secure_wipe(buffer + count, capacity - count);
    length = count;
    return SecretRead::read;
}

SecretRead read_from_terminal(char *buffer, std::size_t capacity, std::size_t &length) {
    quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL));
    guard_signals();
    ::tcsetattr(terminal, TCSAFLUSH, &quiet);
    tell(promptText);
    const SecretRead result = read_line(terminal, buffer, capacity, length);
    ::tcsetattr(terminal, TCSAFLUSH, &saved);
    tell("\n"); // the Enter that echo did not show
    release_signals();
    return result;
}

} // namespace

SecretRead read_secret(std::string_view prompt, char *buffer, std::size_t capacity,
                       std::size_t &length) {
    length = 0;
    if (capacity == 0) {
        return SecretRead::failed;
    }
    if (!::isatty(STDIN_FILENO)) {
        return read_line(STDIN_FILENO, buffer, capacity, length);
    }
    promptText = prompt;
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && ::tcgetattr(fd, &saved) == 0) {
        terminal = promptOutput = fd;
    } else if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
        terminal = STDIN_FILENO;
        promptOutput = STDERR_FILENO;
    }
    if (fd >= 0 && terminal != fd) {
        ::close(fd);
    }
    if (terminal < 0) {
        return read_line(STDIN_FILENO, buffer, capacity, length);
    }
    const SecretRead result = read_from_terminal(buffer, capacity, length);
    if (terminal == fd) {
        ::close(fd);
    }
    terminal = promptOutput = -1;
    return result;
}

} // namespace cli

#include "cli/secret_input.h"

#include "base/secure_wipe.h"
#include "base/write_all.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <string_view>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace cli {
namespace {

constexpr std::string_view prompt = "Secret pass phrase: ";

// The signals that end the process, or stop it (SIGTSTP), while echo is
// off.
constexpr int guardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// What the signal handler needs: the terminal and its settings before echo
// went off. Written before the handlers are installed.
int terminal = -1;
termios saved{};
termios quiet{};

// What the terminal is told; base::write_all calls nothing but write(2), so
// the signal handler may use it too. A write that fails changes nothing
// for the secret, so it is not reported.
void tell(std::string_view text) {
    base::write_all(terminal, text);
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
    tell(prompt);
    errno = saved_errno;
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
    struct sigaction previous[std::size(guardedSignals)];
    for (std::size_t i = 0; i < std::size(guardedSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        ::sigaction(guardedSignals[i], &action, &previous[i]);
    }
    ::tcsetattr(terminal, TCSAFLUSH, &quiet);
    tell(prompt);
    const SecretRead result = read_line(terminal, buffer, capacity, length);
    ::tcsetattr(terminal, TCSAFLUSH, &saved);
    tell("\n"); // the Enter that echo did not show
    for (std::size_t i = 0; i < std::size(guardedSignals); ++i) {
        ::sigaction(guardedSignals[i], &previous[i], nullptr);
    }
    return result;
}

} // namespace

SecretRead read_secret(char *buffer, std::size_t capacity, std::size_t &length) {
    length = 0;
    if (capacity == 0) {
        return SecretRead::failed;
    }
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && ::tcgetattr(fd, &saved) == 0) {
        terminal = fd;
        const SecretRead result = read_from_terminal(buffer, capacity, length);
        ::close(fd);
        terminal = -1;
        return result;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return read_line(STDIN_FILENO, buffer, capacity, length);
}

} // namespace cli

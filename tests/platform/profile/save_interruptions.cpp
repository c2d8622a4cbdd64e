#include "save_interruptions.h"

#include "platform/profile/system_calls.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace profile_test {
namespace {

using platform::profile::systemCalls;
using platform::profile::systemOwnCalls;

struct Armed {
    SaveStep step = SaveStep::none;
    Interruption how = Interruption::fail;
    std::size_t written = 0; // bytes still to go into the new file before the write strikes
    int newFile = -1;        // the descriptor of the save's new file, once it is made
};

Armed armed;

// Interrupts the call of step when the save is armed for it: stops or
// kills the process where it asks for that, and says whether the call is
// to fail (errno set). Strikes once.
bool strikes(SaveStep step) {
    if (armed.step != step) {
        return false;
    }
    armed.step = SaveStep::none;
    switch (armed.how) {
    case Interruption::kill:
        std::raise(SIGKILL);
        break;
    case Interruption::stop:
        std::raise(SIGSTOP);
        return false;
    case Interruption::fail:
        break;
    }
    errno = step == SaveStep::createTemporary || step == SaveStep::write ? ENOSPC
            : step == SaveStep::keepOwner                                ? EPERM
                                                                         : EIO;
    return true;
}

// A save's new file is the one it creates, hidden, beside the profile.
bool makes_new_file(const char *path, int flags) {
    const char *slash = std::strrchr(path, '/');
    return (flags & O_CREAT) != 0 && (slash != nullptr ? slash[1] : path[0]) == '.';
}

bool is_folder(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

int open_file(const char *path, int flags, mode_t mode) {
    const bool new_file = makes_new_file(path, flags);
    if (new_file && strikes(SaveStep::createTemporary)) {
        return -1;
    }
    const int fd = systemOwnCalls.open(path, flags, mode);
    if (new_file && fd >= 0) {
        armed.newFile = fd;
    }
    return fd;
}

int lock_file(int fd, int operation) {
    if (fd == armed.newFile && strikes(SaveStep::lock)) {
        return -1;
    }
    return systemOwnCalls.flock(fd, operation);
}

int change_owner(int fd, uid_t owner, gid_t group) {
    if (fd == armed.newFile && strikes(SaveStep::keepOwner)) {
        return -1;
    }
    return systemOwnCalls.fchown(fd, owner, group);
}

ssize_t write_file(int fd, const void *bytes, std::size_t count) {
    if (fd != armed.newFile || armed.step != SaveStep::write) {
        return systemOwnCalls.write(fd, bytes, count);
    }
    const std::size_t first = std::min(count, armed.written);
    const ssize_t done = first == 0 ? 0 : systemOwnCalls.write(fd, bytes, first);
    if (done < 0) {
        return done;
    }
    armed.written -= static_cast<std::size_t>(done);
    if (armed.written > 0) {
        return done; // a short write; the strike comes with a later one
    }
    if (strikes(SaveStep::write)) {
        return -1;
    }
    // Stopped, and continued: the call goes on.
    return done > 0 ? done : systemOwnCalls.write(fd, bytes, count);
}

// The new file's flush, or after the rename the folder's.
int flush_file(int fd) {
    if (strikes(is_folder(fd) ? SaveStep::syncFolder : SaveStep::flush)) {
        return -1;
    }
    return systemOwnCalls.fsync(fd);
}

int rename_file(const char *from, const char *to) {
    if (strikes(SaveStep::rename)) {
        return -1;
    }
    return systemOwnCalls.rename(from, to);
}

} // namespace

void interrupt_next_save(SaveStep step, Interruption how, std::size_t written) {
    armed = Armed{step, how, written};
    systemCalls = step == SaveStep::none
                      ? systemOwnCalls
                      : platform::profile::SystemCalls{open_file,   write_file, flush_file,
                                                       rename_file, lock_file,  change_owner};
}

} // namespace profile_test

// The system calls through which the profile facility reaches its files.
// Every open, write, fsync, rename, flock and fchown of the facility goes
// through this one table, which holds the system's own calls. A test of the
// facility puts calls of its own in their place to make a save fail, stop
// or end at a chosen call, as a full disk, a failing device or a user's
// kill would; the facility's code stays what it is for the user.
//
// Private to the profile facility and its tests.
#pragma once

#include <cstddef>

#include <sys/types.h>

namespace platform::profile {

struct SystemCalls {
    int (*open)(const char *path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void *bytes, std::size_t count);
    int (*fsync)(int fd);
    int (*rename)(const char *from, const char *to);
    int (*flock)(int fd, int operation);
    int (*fchown)(int fd, uid_t owner, gid_t group);
};

// The system's own calls.
extern const SystemCalls systemOwnCalls;

// The calls the facility makes: the system's own unless a test replaced
// them. Replaced only while no profile call runs (the facility reads it
// without a lock).
extern SystemCalls systemCalls;

} // namespace platform::profile

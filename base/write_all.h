// Writing a whole byte string to a file descriptor, however the system
// splits it and whatever signals break into it.
#pragma once

#include <cstddef>
#include <string_view>

#include <sys/types.h>

namespace base {

// The system call that does the writing: ::write, or a stand-in with the
// same contract (a test's, one that fails on purpose).
using WriteCall = ssize_t (*)(int fd, const void *bytes, std::size_t count);

// Writes every byte of bytes to fd, going on after short writes and after
// writes that a signal broke off (EINTR). True when all went out; false,
// with errno telling why, at the first write that failed or wrote nothing.
bool write_all(int fd, std::string_view bytes, WriteCall write = nullptr);

} // namespace base

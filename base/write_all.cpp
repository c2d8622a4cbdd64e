/*
 * Calls write in a loop on a view that shrinks by what each call took, until nothing is left.
 */
#include "base/write_all.h"

#include <cerrno>

#include <unistd.h>

namespace base {

bool write_all(int fd, std::string_view bytes, WriteCall write) {
    if (write == nullptr) {
        write = ::write;
    }
    // Empty bytes skip the loop: true, without a call, even when fd is bad.
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        if (written == 0) {
            errno = EIO; // a device that takes nothing would loop forever
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace base

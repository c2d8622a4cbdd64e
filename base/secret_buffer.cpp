/*
 * Holds the text in an anonymous mapping that starts zeroed, and funnels every edit through
 * replace, which keeps the bytes past size_ zero. Without a mapping, page_ stays null, size_ stays
 * 0 and bytes_ points at a shared empty text that is never written.
 */
#include "base/secret_buffer.h"

#include "base/secret_buffer_testing.h"
#include "base/secure_wipe.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace base {
namespace {

char noText[1] = "";
secret_buffer_testing::ReleaseObserver releaseObserver = nullptr;

std::size_t page_bytes() {
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t size = page > 0 ? static_cast<std::size_t>(page) : 4096;
    // Rounds capacity + 1 up to whole pages: (4095 + 4096) / 4096 * 4096 = 4096, and 16384 with 16
    // KiB pages.
    return (SecretBuffer::capacity + size) / size * size;
}

} // namespace

SecretBuffer::SecretBuffer() : bytes_(noText) {
    void *page =
        mmap(nullptr, page_bytes(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        return;
    }
    // Older kernels know no MADV_DONTDUMP; the process is undumpable anyway.
    madvise(page, page_bytes(), MADV_DONTDUMP);
    // The system call itself: sanitizers replace mlock with a stand-in
    // that locks nothing and reports success.
    locked_ = syscall(SYS_mlock, page, page_bytes()) == 0;
    page_ = static_cast<char *>(page);
    bytes_ = page_;
}

SecretBuffer::~SecretBuffer() {
    if (page_ == nullptr) {
        return;
    }
    // The whole mapping, not just size_ bytes, and before the observer looks and the page goes.
    secure_wipe(page_, page_bytes());
    if (releaseObserver != nullptr) {
        releaseObserver(reinterpret_cast<const unsigned char *>(page_), page_bytes());
    }
    munmap(page_, page_bytes());
}

bool SecretBuffer::replace(std::size_t at, std::size_t count, std::string_view text) {
    // Compared by subtraction, so that a huge count cannot wrap around.
    if (at > size_ || count > size_ - at) {
        return false;
    }
    const std::size_t kept = size_ - count;
    const std::size_t room = page_ != nullptr ? capacity : 0;
    if (text.size() > room - kept) {
        return false;
    }
    if (page_ == nullptr) {
        return true; // nothing held, nothing added
    }
    const std::size_t next = kept + text.size();
    // The tail moves before text is copied in, which could overwrite it. Replacing 3 bytes at 1 of
    // "abcdef" with "X" gives "aXef", and the 2 bytes left over are wiped below.
    std::memmove(bytes_ + at + text.size(), bytes_ + at + count, size_ - at - count);
    // An empty view may hold a null pointer, which memcpy must not get.
    if (!text.empty()) {
        std::memcpy(bytes_ + at, text.data(), text.size());
    }
    if (next < size_) {
        secure_wipe(bytes_ + next, size_ - next);
    }
    size_ = next;
    return true;
}

namespace secret_buffer_testing {

void observe_release(ReleaseObserver observer) {
    releaseObserver = observer;
}

} // namespace secret_buffer_testing

} // namespace base

// The whole-string write: short writes, writes broken off by a signal, and
// the failures it must report rather than loop on.
#include "base/write_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the stand-in write does at each call, in order: put at most
// `count` bytes, or fail with `error`.
struct Answer {
    ssize_t count; // -1: fail
    int error;
};

std::vector<Answer> script;
std::size_t call = 0;
std::string written;

ssize_t scripted_write(int, const void *bytes, std::size_t size) {
    const Answer answer = call < script.size() ? script[call] : Answer{-1, EBADF};
    ++call;
    if (answer.count < 0) {
        errno = answer.error;
        return -1;
    }
    const std::size_t put = std::min(size, static_cast<std::size_t>(answer.count));
    written.append(static_cast<const char *>(bytes), put);
    return static_cast<ssize_t>(put);
}

TEST(WriteAll, GoesOnAfterShortAndInterruptedWritesAndReportsFailures) {
    struct Case {
        const char *name;
        std::vector<Answer> script;
        bool whole;
        int error; // when not whole
        const char *out;
    };
    const Case cases[] = {
        {"one write", {{100, 0}}, true, 0, "passphrase"},
        {"short writes", {{3, 0}, {1, 0}, {100, 0}}, true, 0, "passphrase"},
        {"interrupted, then whole", {{-1, EINTR}, {-1, EINTR}, {100, 0}}, true, 0, "passphrase"},
        {"full disk after a part", {{4, 0}, {-1, ENOSPC}}, false, ENOSPC, "pass"},
        {"a write that puts nothing", {{0, 0}}, false, EIO, ""},
        {"closed at once", {{-1, EBADF}}, false, EBADF, ""},
    };
    for (const Case &c : cases) {
        script = c.script;
        call = 0;
        written.clear();
        errno = 0;
        const bool whole = base::write_all(1, "passphrase", scripted_write);
        EXPECT_EQ(whole, c.whole) << c.name;
        EXPECT_EQ(written, c.out) << c.name;
        if (!c.whole) {
            EXPECT_EQ(errno, c.error) << c.name << ": " << std::strerror(errno);
        }
    }
}

TEST(WriteAll, AnEmptyStringWritesNothingAndSucceeds) {
    script = {};
    call = 0;
    EXPECT_TRUE(base::write_all(1, "", scripted_write));
    EXPECT_EQ(call, 0u);
}

} // namespace

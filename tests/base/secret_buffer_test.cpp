// The secret buffer: its edits, its capacity, the wipe of every byte it
// gives up, and the page it keeps them in.
#include "base/secret_buffer.h"

#include "base/secret_buffer_testing.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using base::SecretBuffer;

// Checks base::SecretBuffer from three sides. Tables of edits compare its text and return values
// and look for leftovers behind the text; an observer sees the page at the moment it is released;
// and /proc/self/smaps tells what the kernel knows of the mapping. The test that takes away
// lockable memory runs in a child process, because an ordinary process cannot undo the lowered
// limit or the change of user.
static_assert(!std::is_copy_constructible_v<SecretBuffer> &&
                  !std::is_copy_assignable_v<SecretBuffer>,
              "a secret is never copied behind its owner's back");

// The bytes past the text, up to the end of the capacity: all zero, so
// that no edit leaves any of the secret behind the text.
std::string stale_bytes(const SecretBuffer &buffer) {
    std::string stale;
    // Starts at the terminator and includes the byte at index capacity, which is the terminator of
    // a full buffer. After "secret" is cut to "set", the old bytes 3 to 5 must be zero.
    for (std::size_t at = buffer.size(); at <= SecretBuffer::capacity; ++at) {
        if (buffer.c_str()[at] != '\0') {
            stale += "byte " + std::to_string(at) + " is " +
                     std::to_string(static_cast<unsigned char>(buffer.c_str()[at])) + "; ";
        }
    }
    return stale;
}

// One step of a case. Insert uses at and text, erase uses at and count, replace uses all three,
// assign uses text alone and clear uses none. The field accepted is the result the call should
// return.
struct Edit {
    enum Kind { insert, erase, replace, assign, clear } kind;
    std::size_t at;
    std::size_t count;
    std::string text;
    bool accepted;
};

TEST(SecretBuffer, EditsChangeTheTextAndLeaveNothingBehindIt) {
    const std::string full(SecretBuffer::capacity, 'f');
    struct Case {
        const char *name;
        std::vector<Edit> edits;
        std::string text;
    };
    // A refused edit must leave the text whole, not partly changed. In "abc", inserting at 3 would
    // append, but 4 is past the end, and replacing 2 bytes from 2 would reach past it. With one
    // byte free, "xy" is refused and "x" then fills the buffer exactly.
    const Case cases[] = {
        {"typing at the end",
         {{Edit::insert, 0, 0, "pa", true}, {Edit::insert, 2, 0, "ss", true}},
         "pass"},
        {"typing at the start and inside",
         {{Edit::insert, 0, 0, "ac", true},
          {Edit::insert, 0, 0, "<", true},
          {Edit::insert, 2, 0, "b", true}},
         "<abc"},
        {"deleting inside moves the tail and wipes its old end",
         {{Edit::assign, 0, 0, "secret", true}, {Edit::erase, 1, 3, "", true}},
         "set"},
        {"deleting the last byte",
         {{Edit::assign, 0, 0, "ab", true}, {Edit::erase, 1, 1, "", true}},
         "a"},
        {"a shorter replacement",
         {{Edit::assign, 0, 0, "abcdef", true}, {Edit::replace, 1, 4, "X", true}},
         "aXf"},
        {"a longer replacement",
         {{Edit::assign, 0, 0, "abc", true}, {Edit::replace, 1, 1, "XYZ", true}},
         "aXYZc"},
        {"a shorter text set over a longer one",
         {{Edit::assign, 0, 0, "long pass phrase", true}, {Edit::assign, 0, 0, "short", true}},
         "short"},
        {"cleared", {{Edit::assign, 0, 0, "gone", true}, {Edit::clear, 0, 0, "", true}}, ""},
        {"a place past the end changes nothing",
         {{Edit::assign, 0, 0, "abc", true},
          {Edit::insert, 4, 0, "x", false},
          {Edit::erase, 3, 1, "", false},
          {Edit::replace, 2, 2, "x", false}},
         "abc"},
        {"exactly full", {{Edit::assign, 0, 0, full, true}}, full},
        {"one byte more than fits changes nothing",
         {{Edit::assign, 0, 0, full.substr(1), true},
          {Edit::insert, 0, 0, "xy", false},
          {Edit::insert, 0, 0, "x", true}},
         "x" + full.substr(1)},
        {"a text larger than the capacity changes nothing",
         {{Edit::assign, 0, 0, "kept", true}, {Edit::assign, 0, 0, full + "+", false}},
         "kept"},
    };
    for (const Case &c : cases) {
        SecretBuffer buffer;
        for (const Edit &edit : c.edits) {
            // clear returns nothing, so its cases keep this true and expect true.
            bool accepted = true;
            switch (edit.kind) {
            case Edit::insert:
                accepted = buffer.insert(edit.at, edit.text);
                break;
            case Edit::erase:
                accepted = buffer.erase(edit.at, edit.count);
                break;
            case Edit::replace:
                accepted = buffer.replace(edit.at, edit.count, edit.text);
                break;
            case Edit::assign:
                accepted = buffer.assign(edit.text);
                break;
            case Edit::clear:
                buffer.clear();
                break;
            }
            EXPECT_EQ(accepted, edit.accepted) << c.name;
            // Looked at after each edit, refused ones included, since a later edit could cover up
            // what an earlier one left.
            EXPECT_EQ(stale_bytes(buffer), "") << c.name;
        }
        EXPECT_EQ(buffer.view(), c.text) << c.name;
        EXPECT_EQ(buffer.size(), c.text.size()) << c.name;
        EXPECT_EQ(std::string(buffer.c_str()), c.text) << c.name << ": terminated";
    }
}

// Globals, because check_release is a plain function with no other place to leave its findings for
// the test.
bool releasedWiped = false;
std::size_t releasedSize = 0;

// The page can be read only during this call, so the verdict is reached here and just the size and
// the result are kept.
void check_release(const unsigned char *page, std::size_t size) {
    releasedSize = size;
    releasedWiped = std::all_of(page, page + size, [](unsigned char byte) { return byte == 0; });
}

TEST(SecretBuffer, ItsPageIsWipedBeforeItGoesBack) {
    // Set before the buffer exists; the buffer's destructor at the end of the inner block then
    // triggers the observer.
    base::secret_buffer_testing::observe_release(check_release);
    {
        SecretBuffer buffer;
        ASSERT_TRUE(buffer.assign(std::string(SecretBuffer::capacity, 's')));
    }
    // Taken off again so that buffers of later tests do not overwrite the findings.
    base::secret_buffer_testing::observe_release(nullptr);
    // The size was 0 at the start, so this also fails if the observer was never called. It must
    // exceed the capacity, as the terminator needs a byte too.
    EXPECT_GT(releasedSize, SecretBuffer::capacity);
    EXPECT_TRUE(releasedWiped);
}

// The flags the kernel shows for the mapping that holds address.
std::string mapping_flags(const void *address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        // A mapping starts with a line such as "7f00-8f00 rw-p"; the lines of details after it do
        // not parse as two hexadecimal numbers and belong to the last such range.
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) { // a mapping's first line
            // The end address is the first one outside the mapping.
            inside = from <= wanted && wanted < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            // The text after "VmFlags:" begins with a blank, and one is added at the end, so that
            // a search for " dd " matches a whole flag wherever it stands.
            return line.substr(8) + " ";
        }
    }
    return "";
}

TEST(SecretBuffer, ItsPageIsLockedAndLeftOutOfCoreFiles) {
    SecretBuffer buffer;
    ASSERT_TRUE(buffer.assign("in a page of its own"));
    // The text begins exactly at the start of a page.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.c_str()) % sysconf(_SC_PAGESIZE), 0u);
    const std::string flags = mapping_flags(buffer.c_str());
    ASSERT_NE(flags, "") << "no mapping holds the buffer";
    EXPECT_NE(flags.find(" dd "), std::string::npos) << "not left out of core files:" << flags;
    // The kernel's "lo" flag and the buffer's own answer must agree, whether or not the lock
    // succeeded.
    EXPECT_EQ(flags.find(" lo ") != std::string::npos, buffer.locked()) << flags;
    rlimit memlock{};
    getrlimit(RLIMIT_MEMLOCK, &memlock);
    // A lock may rightly fail under a small RLIMIT_MEMLOCK, so it is demanded only of root or
    // where the limit has room for one page.
    if (geteuid() == 0 || memlock.rlim_cur >= static_cast<rlim_t>(sysconf(_SC_PAGESIZE))) {
        EXPECT_TRUE(buffer.locked()) << "room to lock the page, but it is not locked";
    }
}

// In a child process: with no memory that may be locked, a buffer is
// unlocked but keeps its text and stays out of core files.
[[noreturn]] void use_buffer_without_lockable_memory() {
    const rlimit none{0, 0};
    // Must come before the buffer is made, so that its page meets the zero limit.
    setrlimit(RLIMIT_MEMLOCK, &none);
    // Root may lock beyond the limit: give up root first.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
        // The group is given up first, as it could not be changed once root is gone. Code 2 tells
        // a failure here from a buffer that misbehaves, which exits with 1.
        std::exit(2);
    }
    SecretBuffer buffer;
    const bool works = buffer.assign("still kept") && buffer.view() == "still kept";
    const bool dont_dump = mapping_flags(buffer.c_str()).find(" dd ") != std::string::npos;
    std::exit(!buffer.locked() && works && dont_dump ? 0 : 1);
}

TEST(SecretBuffer, WorksUnlockedWhenNoMemoryMayBeLocked) {
    EXPECT_EXIT(use_buffer_without_lockable_memory(), ::testing::ExitedWithCode(0), "");
}

} // namespace

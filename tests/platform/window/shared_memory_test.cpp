// DosAllocSharedMem and DosFreeMem: the flags, the return codes, and the
// allocation failure that tests can ask for.
#include "platform/api/doscalls.h"
#include "platform/backends/headless/headless.h"
#include "platform/window/shared_memory.h"
#include "platform/window/shared_memory_testing.h"

#include <gtest/gtest.h>

namespace {

// Allocates and frees shared blocks through DosAllocSharedMem and DosFreeMem and checks the return
// codes. The flag set here is the valid base that the cases vary. live_blocks() shows whether a
// refused call left a block behind, and the headless desktop can be told to fail the next valid
// allocation.
constexpr ULONG clipboardFlags = PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE | OBJ_TILE;

class SharedMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::headless().reset(); }
    // Some tests leave their block allocated. Releasing it here lets a later test expect a count
    // of exactly 0.
    void TearDown() override { platform::shared_memory::release_all(); }
};

TEST_F(SharedMemoryTest, TheProgramsFlagsAreExactly0x253) {
    // Commit 0x10, read 0x1, write 0x2, giveable 0x200 and tile 0x40 add up to 0x253.
    EXPECT_EQ(clipboardFlags, 0x253u);
}

TEST_F(SharedMemoryTest, GivesAZeroFilledWritableBlock) {
    PVOID base = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&base, nullptr, 100, clipboardFlags), NO_ERROR);
    ASSERT_NE(base, nullptr);
    auto *bytes = static_cast<unsigned char *>(base);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
        // Writing after the check shows that each byte can be written as well as read.
        bytes[i] = 0xA5;
    }
    EXPECT_EQ(DosFreeMem(base), NO_ERROR);
}

TEST_F(SharedMemoryTest, InvalidArgumentsGive87AndNoBlock) {
    PVOID base = nullptr;
    // Each case spoils one argument of an otherwise valid call, so the error can have no other
    // cause.
    struct Case {
        const char *name;
        PVOID *base;
        PCSZ blockName;
        ULONG size;
        ULONG flags;
    } const cases[] = {
        {"no place for the address", nullptr, nullptr, 16, clipboardFlags},
        {"a name (only unnamed blocks)", &base, "\\SHAREMEM\\X", 16, clipboardFlags},
        {"size 0", &base, nullptr, 0, clipboardFlags},
        {"no flags", &base, nullptr, 16, 0},
        {"an unknown flag", &base, nullptr, 16, clipboardFlags | 0x8},
        {"no access flag", &base, nullptr, 16, PAG_COMMIT | OBJ_GIVEABLE},
        {"neither giveable nor gettable", &base, nullptr, 16, PAG_COMMIT | PAG_READ | PAG_WRITE},
    };
    const std::size_t before = platform::shared_memory::live_blocks();
    for (const Case &c : cases) {
        EXPECT_EQ(DosAllocSharedMem(c.base, c.blockName, c.size, c.flags), ERROR_INVALID_PARAMETER)
            << c.name;
    }
    EXPECT_EQ(platform::shared_memory::live_blocks(), before);
}

TEST_F(SharedMemoryTest, AnInjectedFailureHitsTheNextValidAllocationOnly) {
    // Any non-null start value will do: the null found later then proves that the failed
    // allocation cleared it.
    PVOID base = &base;
    platform::headless().failNextSharedAllocation();
    // An invalid call does not use the failure up.
    EXPECT_EQ(DosAllocSharedMem(&base, nullptr, 0, clipboardFlags), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosAllocSharedMem(&base, nullptr, 16, clipboardFlags), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(platform::shared_memory::live_blocks(), 0u);
    EXPECT_EQ(DosAllocSharedMem(&base, nullptr, 16, clipboardFlags), NO_ERROR);
    EXPECT_NE(base, nullptr);
}

TEST_F(SharedMemoryTest, ResetWithdrawsAPendingFailure) {
    platform::headless().failNextSharedAllocation();
    // Without this reset the allocation below would return ERROR_NOT_ENOUGH_MEMORY.
    platform::headless().reset();
    PVOID base = nullptr;
    EXPECT_EQ(DosAllocSharedMem(&base, nullptr, 16, clipboardFlags), NO_ERROR);
}

TEST_F(SharedMemoryTest, FreeTakesOnlyLiveBlocksOnce) {
    PVOID base = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&base, nullptr, 8, clipboardFlags), NO_ERROR);
    char local = 0;
    EXPECT_EQ(DosFreeMem(&local), ERROR_INVALID_ADDRESS) << "not a block";
    EXPECT_EQ(DosFreeMem(nullptr), ERROR_INVALID_ADDRESS) << "null";
    // Only the exact address handed out counts. The refused calls leave the block alive, as the
    // valid free that follows shows.
    EXPECT_EQ(DosFreeMem(static_cast<char *>(base) + 1), ERROR_INVALID_ADDRESS) << "inside";
    EXPECT_EQ(DosFreeMem(base), NO_ERROR);
    EXPECT_EQ(DosFreeMem(base), ERROR_INVALID_ADDRESS) << "twice";
}

} // namespace

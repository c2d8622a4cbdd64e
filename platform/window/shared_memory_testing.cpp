// Allocations that fail on purpose: a stand-in for the allocation call of
// shared memory that gives no memory once its count of successes is used.
#include "platform/window/shared_memory_testing.h"

#include "platform/window/shared_memory.h"

namespace platform::shared_memory {
namespace {

std::size_t successesLeft = 0;

void *failingAllocate(std::size_t count, std::size_t size) {
    if (successesLeft == 0) {
        allocateBytes = systemAllocate; // one failure, then memory as usual
        return nullptr;
    }
    --successesLeft;
    return systemAllocate(count, size);
}

} // namespace

void failNextAllocation(bool fail) {
    if (fail) {
        failAllocationAfter(0);
    } else {
        allocateBytes = systemAllocate;
    }
}

void failAllocationAfter(std::size_t successes) {
    successesLeft = successes;
    allocateBytes = failingAllocate;
}

} // namespace platform::shared_memory

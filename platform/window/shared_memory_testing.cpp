// Allocations that fail on purpose: a stand-in for the allocation call of
// shared memory that gives no memory once its count of successes is used.
#include "platform/window/shared_memory_testing.h"

#include "platform/window/shared_memory.h"

namespace platform::shared_memory {
namespace {

std::size_t successesLeft = 0;

void *failing_allocate(std::size_t count, std::size_t size) {
    if (successesLeft == 0) {
        allocateBytes = system_allocate; // one failure, then memory as usual
        return nullptr;
    }
    --successesLeft;
    return system_allocate(count, size);
}

} // namespace

void fail_next_allocation(bool fail) {
    if (fail) {
        fail_allocation_after(0);
    } else {
        allocateBytes = system_allocate;
    }
}

void fail_allocation_after(std::size_t successes) {
    successesLeft = successes;
    allocateBytes = failing_allocate;
}

} // namespace platform::shared_memory

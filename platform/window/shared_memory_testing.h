// A seam for tests of shared memory and of what uses it: blocks counted,
// and allocations made to fail as a system out of memory would.
#pragma once

#include <cstddef>

namespace platform::shared_memory {

// How many blocks are live, taken or not.
std::size_t live_blocks();
// Whether the next DosAllocSharedMem with valid arguments fails with
// ERROR_NOT_ENOUGH_MEMORY.
void fail_next_allocation(bool fail);
// The allocation after the next `successes` ones fails that way.
void fail_allocation_after(std::size_t successes);

} // namespace platform::shared_memory

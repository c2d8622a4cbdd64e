// The core's view of the blocks that DosAllocSharedMem gives out: the
// clipboard takes blocks over, and whatever is left is released when the
// program leaves the window system.
#pragma once

#include "platform/api/os2def.h"

#include <cstddef>

namespace platform::shared_memory {

// The size of a live block that nobody took, or 0 when base is not one.
std::size_t untakenSize(const void *base);
// The block now belongs to whoever took it: DosFreeMem refuses it, and
// only release frees it.
void take(const void *base);
void release(const void *base);
// Releases every block, taken or not.
void releaseAll();
// How many blocks are live, taken or not (for tests).
std::size_t liveBlocks();
// Whether the next DosAllocSharedMem with valid arguments fails with
// ERROR_NOT_ENOUGH_MEMORY (a seam for tests).
void failNextAllocation(bool fail);
// The allocation after the next `successes` ones fails that way.
void failAllocationAfter(std::size_t successes);

} // namespace platform::shared_memory

// The core's view of the blocks that DosAllocSharedMem gives out: the
// clipboard takes blocks over, and whatever is left is released when the
// program leaves the window system. Internal to the core.
#pragma once

#include "platform/api/os2def.h"

#include <cstddef>

namespace platform::shared_memory {

// The size of a live block that nobody took, or 0 when base is not one.
std::size_t untaken_size(const void *base);
// The block now belongs to whoever took it: DosFreeMem refuses it, and
// only release frees it.
void take(const void *base);
void release(const void *base);
// Releases every block, taken or not.
void release_all();

// The call that gets a block's bytes, zero-filled, or null when there is
// no memory: the system's own (calloc), unless a test put a call of its
// own in its place to make allocations fail.
using AllocateCall = void *(*)(std::size_t count, std::size_t size);
void *system_allocate(std::size_t count, std::size_t size);
extern AllocateCall allocateBytes;

} // namespace platform::shared_memory

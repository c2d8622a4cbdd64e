#include "platform/window/shared_memory.h"

#include "platform/window/shared_memory_testing.h"

#include "platform/api/doscalls.h"

#include <cstdlib>
#include <map>
#include <memory>

namespace platform::shared_memory {
namespace {

struct FreeBytes {
    void operator()(void *bytes) const { std::free(bytes); }
};

struct Block {
    std::unique_ptr<void, FreeBytes> bytes;
    std::size_t size;
    bool taken;
};

struct Blocks {
    std::map<const void *, Block> live;
};

Blocks &blocks() {
    static Blocks instance; // its destructor frees what is left at exit
    return instance;
}

constexpr ULONG accessFlags = PAG_READ | PAG_WRITE | PAG_EXECUTE;
constexpr ULONG knownFlags = accessFlags | PAG_COMMIT | OBJ_TILE | OBJ_GETTABLE | OBJ_GIVEABLE;

} // namespace

void *system_allocate(std::size_t count, std::size_t size) {
    return std::calloc(count, size);
}

AllocateCall allocateBytes = system_allocate;

std::size_t untaken_size(const void *base) {
    const auto found = blocks().live.find(base);
    return found == blocks().live.end() || found->second.taken ? 0 : found->second.size;
}

void take(const void *base) {
    const auto found = blocks().live.find(base);
    if (found != blocks().live.end()) {
        found->second.taken = true;
    }
}

void release(const void *base) {
    blocks().live.erase(base);
}

void release_all() {
    blocks().live.clear();
}

std::size_t live_blocks() {
    return blocks().live.size();
}

} // namespace platform::shared_memory

using namespace platform::shared_memory;

APIRET DosAllocSharedMem(PVOID *base, PCSZ name, ULONG size, ULONG flags) {
    // Only unnamed blocks are provided, and an unnamed block must be one
    // that can be given or got, else no other process could reach it.
    if (base == nullptr || name != nullptr || size == 0 || (flags & ~knownFlags) != 0 ||
        (flags & accessFlags) == 0 || (flags & (OBJ_GIVEABLE | OBJ_GETTABLE)) == 0) {
        return ERROR_INVALID_PARAMETER;
    }
    *base = nullptr;
    // Always committed and zero-filled, as committed pages are; calloc
    // leaves untouched pages to the system instead of writing them.
    std::unique_ptr<void, FreeBytes> bytes(allocateBytes(size, 1));
    if (bytes == nullptr) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    *base = bytes.get();
    blocks().live.emplace(*base, Block{std::move(bytes), size, false});
    return NO_ERROR;
}

APIRET DosFreeMem(PVOID base) {
    if (untaken_size(base) == 0) {
        return ERROR_INVALID_ADDRESS;
    }
    release(base);
    return NO_ERROR;
}

// Control-program services: shared memory blocks.
#pragma once

#include "platform/os2def.h"

inline constexpr ULONG PAG_READ = 0x0001u;
inline constexpr ULONG PAG_WRITE = 0x0002u;
inline constexpr ULONG PAG_EXECUTE = 0x0004u;
inline constexpr ULONG PAG_COMMIT = 0x0010u;
inline constexpr ULONG OBJ_TILE = 0x0040u;
inline constexpr ULONG OBJ_GIVEABLE = 0x0200u;

inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr APIRET ERROR_INVALID_PARAMETER = 87;

// Allocates a shared block of size bytes; name must be null (unnamed).
// Returns NO_ERROR and the block's address in *base, or an error code.
APIRET DosAllocSharedMem(PVOID *base, PCSZ name, ULONG size, ULONG flags);
// Releases a block that no clipboard took.
APIRET DosFreeMem(PVOID base);

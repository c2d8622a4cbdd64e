// Control-program services: shared memory blocks.
#pragma once

#include "platform/api/os2def.h"

inline constexpr ULONG PAG_READ = 0x0001u;
inline constexpr ULONG PAG_WRITE = 0x0002u;
inline constexpr ULONG PAG_EXECUTE = 0x0004u;
inline constexpr ULONG PAG_COMMIT = 0x0010u;
inline constexpr ULONG OBJ_TILE = 0x0040u;
inline constexpr ULONG OBJ_GETTABLE = 0x0100u;
inline constexpr ULONG OBJ_GIVEABLE = 0x0200u;

inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr APIRET ERROR_INVALID_PARAMETER = 87;
inline constexpr APIRET ERROR_INVALID_ADDRESS = 487;

// Allocates a shared block of size bytes, committed and zero-filled.
// name must be null (only unnamed blocks are provided); size must not be
// 0; flags must hold an access flag (PAG_READ, PAG_WRITE, PAG_EXECUTE) and
// OBJ_GIVEABLE or OBJ_GETTABLE, and no flag but these and PAG_COMMIT,
// OBJ_TILE. Returns NO_ERROR and the block's address in *base,
// ERROR_NOT_ENOUGH_MEMORY (*base null) or ERROR_INVALID_PARAMETER. Blocks
// that nobody took or freed are released by the last WinTerminate.
APIRET DosAllocSharedMem(PVOID *base, PCSZ name, ULONG size, ULONG flags);
// Releases a block that no clipboard took: NO_ERROR, or
// ERROR_INVALID_ADDRESS for any other address (a block the clipboard owns
// included).
APIRET DosFreeMem(PVOID base);

// Basic types of the window system's API, with fixed widths so that data
// stored in profiles and passed through messages has the same layout on
// every machine.
#pragma once

#include <cstddef>
#include <cstdint>

using ULONG = std::uint32_t;
using LONG = std::int32_t;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using UCHAR = std::uint8_t;
using BYTE = std::uint8_t;
using BOOL = std::int32_t;
using APIRET = ULONG;

using PVOID = void *;
using PSZ = char *;
using PCSZ = const char *;
using PULONG = ULONG *;
using PLONG = LONG *;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Handles are small integers kept in tables by the platform; 0 is never a
// valid handle. A call with a handle that does not exist does nothing.
using LHANDLE = ULONG;
using HAB = LHANDLE;     // anchor block: a thread registered with the window system
using HMQ = LHANDLE;     // message queue
using HWND = LHANDLE;    // window
using HINI = LHANDLE;    // open profile
using HMODULE = LHANDLE; // resource module; 0 is the program's own resources
using HPOINTER = LHANDLE;

inline constexpr LHANDLE NULLHANDLE = 0;

// Message parameters and results are pointer-sized, so that an address fits.
using MPARAM = void *;
using MRESULT = void *;

inline MPARAM MPFROMLONG(ULONG l) {
    return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(l));
}
inline MPARAM MPFROMSHORT(USHORT s) {
    return MPFROMLONG(s);
}
inline MPARAM MPFROM2SHORT(USHORT low, USHORT high) {
    return MPFROMLONG(static_cast<ULONG>(low) | (static_cast<ULONG>(high) << 16));
}
inline MPARAM MPFROMP(const void *p) {
    return const_cast<void *>(p);
}
inline ULONG LONGFROMMP(MPARAM mp) {
    return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(mp));
}
inline USHORT SHORT1FROMMP(MPARAM mp) {
    return static_cast<USHORT>(LONGFROMMP(mp) & 0xFFFF);
}
inline USHORT SHORT2FROMMP(MPARAM mp) {
    return static_cast<USHORT>(LONGFROMMP(mp) >> 16);
}
inline MRESULT MRFROMLONG(ULONG l) {
    return MPFROMLONG(l);
}
inline ULONG LONGFROMMR(MRESULT mr) {
    return LONGFROMMP(mr);
}
inline constexpr MPARAM MPVOID = nullptr;

struct POINTL {
    LONG x;
    LONG y;
};

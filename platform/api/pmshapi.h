// The profile facility: private profile files of applications, each holding
// keys with byte-string values.
#pragma once

#include "platform/api/os2def.h"

// Reads the profile whole; a missing file is made, empty. A profile that
// cannot be opened or read gives no handle, and one line on standard error
// that names it and says why.
HINI PrfOpenProfile(HAB hab, PCSZ fileName);
// As PrfOpenProfile, for reading only: a missing file gives no handle and
// is not made, writes through the handle fail, and closing it writes
// nothing; nothing on disk changes. Says nothing on standard error: the
// caller asks PrfQueryOpenFailure.
HINI PrfOpenProfileForReading(HAB hab, PCSZ fileName);
// Why the calling thread's last PrfOpenProfile or PrfOpenProfileForReading
// gave no handle, as "PATH: REASON" (the profile's path, control bytes
// escaped), copied terminated into buffer within size; gives the bytes
// copied, terminator included. 0, copying nothing, after an open that gave
// a handle, one for reading that found no file, and one without an anchor
// block or a file name.
ULONG PrfQueryOpenFailure(PVOID buffer, ULONG size);
// Writes the profile back when a value written through the handle differs
// from the one read at the open: those keys go into the file as it is on
// disk then, and every other key keeps what the file holds then, so that
// what another run saved meanwhile stays. The file is replaced whole, with
// its owner, group and mode; a save that fails says why on standard error.
BOOL PrfCloseProfile(HINI profile);
BOOL PrfQueryProfileData(HINI profile, PCSZ app, PCSZ key, PVOID buffer, PULONG size);
BOOL PrfQueryProfileSize(HINI profile, PCSZ app, PCSZ key, PULONG size);
ULONG PrfQueryProfileString(HINI profile, PCSZ app, PCSZ key, PCSZ defaultText, PVOID buffer,
                            ULONG size);
BOOL PrfWriteProfileData(HINI profile, PCSZ app, PCSZ key, const void *data, ULONG size);
BOOL PrfWriteProfileString(HINI profile, PCSZ app, PCSZ key, PCSZ text);

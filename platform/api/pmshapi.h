// The profile facility: private profile files of applications, each holding
// keys with byte-string values.
#pragma once

#include "platform/api/os2def.h"

HINI PrfOpenProfile(HAB hab, PCSZ fileName);
// As PrfOpenProfile, for reading only: a missing file gives no handle and
// is not made, writes through the handle fail, and closing it writes
// nothing; nothing on disk changes.
HINI PrfOpenProfileForReading(HAB hab, PCSZ fileName);
BOOL PrfCloseProfile(HINI profile);
BOOL PrfQueryProfileData(HINI profile, PCSZ app, PCSZ key, PVOID buffer, PULONG size);
BOOL PrfQueryProfileSize(HINI profile, PCSZ app, PCSZ key, PULONG size);
ULONG PrfQueryProfileString(HINI profile, PCSZ app, PCSZ key, PCSZ defaultText, PVOID buffer,
                            ULONG size);
BOOL PrfWriteProfileData(HINI profile, PCSZ app, PCSZ key, const void *data, ULONG size);
BOOL PrfWriteProfileString(HINI profile, PCSZ app, PCSZ key, PCSZ text);

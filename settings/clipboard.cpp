#include "settings/clipboard.h"

#include "globals/globals.h"
#include "platform/api/doscalls.h"
#include "platform/api/pmwin.h"
#include "settings/otp_settings.h"

#include <cstdio>
#include <cstring>

int clipboard_copy(const char *text) {
    if (text == nullptr) {
        return 0;
    }
    const char *suffix = appSettings != nullptr ? appSettings->appendText() : nullptr;
    if (suffix == nullptr) {
        suffix = "";
    }
    const ULONG size = static_cast<ULONG>(std::strlen(text) + std::strlen(suffix) + 1);

    PVOID block = nullptr;
    if (DosAllocSharedMem(&block, nullptr, size,
                          PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE | OBJ_TILE) !=
        NO_ERROR) {
        return 0;
    }
    std::snprintf(static_cast<char *>(block), size, "%s%s", text, suffix);

    // The block belongs to the clipboard from here on; one that it does not
    // take is released by the platform when the program ends.
    WinOpenClipbrd(appAnchor);
    WinEmptyClipbrd(appAnchor);
    WinSetClipbrdData(appAnchor, reinterpret_cast<std::uintptr_t>(block), CF_TEXT, CFI_POINTER);
    WinCloseClipbrd(appAnchor);
    return 1;
}

unsigned clipboard_fetch(char *buffer, unsigned size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    if (!WinOpenClipbrd(appAnchor)) {
        return 0;
    }
    const auto *text = reinterpret_cast<const char *>(WinQueryClipbrdData(appAnchor, CF_TEXT));
    if (text == nullptr) {
        WinCloseClipbrd(appAnchor);
        return 0;
    }
    // Measured and copied while the clipboard is open and the text valid.
    unsigned length = 0;
    while (length < size - 1 && text[length] != '\0') {
        ++length;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    WinCloseClipbrd(appAnchor);
    return length;
}

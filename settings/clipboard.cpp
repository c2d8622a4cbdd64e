#include "settings/clipboard.h"

#include "base/utf8.h"
#include "globals/globals.h"
#include "platform/api/doscalls.h"
#include "platform/api/pmwin.h"
#include "settings/otp_settings.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr ULONG blockFlags = PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE | OBJ_TILE;

// Clipboard managers keep no history of an offer that carries this format
// with the value "secret": the passphrase is a password for one login.
constexpr const char *passwordHintFormat = "x-kde-passwordManagerHint";
constexpr std::string_view passwordHint = "secret";

} // namespace

int clipboard_copy(const char *text) {
    if (text == nullptr) {
        return 0;
    }
    const char *suffix = appSettings != nullptr ? appSettings->appendText() : nullptr;
    if (suffix == nullptr) {
        suffix = "";
    }
    const ULONG size = static_cast<ULONG>(std::strlen(text) + std::strlen(suffix) + 1);

    // Both blocks before the clipboard is touched: a passphrase never goes
    // out without its hint.
    PVOID block = nullptr;
    if (DosAllocSharedMem(&block, nullptr, size, blockFlags) != NO_ERROR) {
        return 0;
    }
    PVOID hint = nullptr;
    if (DosAllocSharedMem(&hint, nullptr, static_cast<ULONG>(passwordHint.size()), blockFlags) !=
        NO_ERROR) {
        DosFreeMem(block);
        return 0;
    }
    std::snprintf(static_cast<char *>(block), size, "%s%s", text, suffix);
    std::memcpy(hint, passwordHint.data(), passwordHint.size());

    // The blocks belong to the clipboard from here on; one that it does not
    // take is released by the platform when the program ends.
    const ATOM hint_format = WinAddAtom(WinQuerySystemAtomTable(), passwordHintFormat);
    WinOpenClipbrd(appAnchor);
    WinEmptyClipbrd(appAnchor);
    WinSetClipbrdData(appAnchor, reinterpret_cast<std::uintptr_t>(block), CF_TEXT, CFI_POINTER);
    WinSetClipbrdData(appAnchor, reinterpret_cast<std::uintptr_t>(hint), hint_format, CFI_POINTER);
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
    // Measured and copied while the clipboard is open and the text valid;
    // a cut steps back to the end of the last whole character. Only the
    // bytes up to the cut and the three after it can matter.
    const unsigned length = static_cast<unsigned>(
        base::utf8_fit(std::string_view(text, strnlen(text, size + 3)), size - 1));
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    WinCloseClipbrd(appAnchor);
    return length;
}

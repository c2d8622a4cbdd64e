// The clipboard: one for the process, over the backend's desktop
// clipboard. The core keeps who has it open, the blocks it took (one per
// format), the copies of its text that it handed out while open, and the
// atom table that names the formats other than text.
#include "base/secure_wipe.h"
#include "platform/window/shared_memory.h"
#include "platform/window/window_state.h"

#include <cstring>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr HATOMTBL systemAtomTable = 0x00060001;
constexpr ATOM firstAtom = 0xC000;

struct Clipboard {
    HAB owner = NULLHANDLE;               // the anchor that has it open
    HAB dataOwner = NULLHANDLE;           // the anchor whose data it holds
    std::map<ULONG, const void *> blocks; // format -> the block it took
    std::deque<std::string> copies;       // handed out by WinQueryClipbrdData
    std::vector<std::string> atomNames;   // atom firstAtom + i names atomNames[i]
};

Clipboard &clipboard() {
    static Clipboard instance;
    return instance;
}

bool open_by(HAB hab) {
    return hab != NULLHANDLE && clipboard().owner == hab;
}

// The name of a registered format, or null.
const std::string *format_name(ULONG format) {
    const std::vector<std::string> &names = clipboard().atomNames;
    if (format < firstAtom || format - firstAtom >= names.size()) {
        return nullptr;
    }
    return &names[format - firstAtom];
}

void release_block(ULONG format) {
    const auto found = clipboard().blocks.find(format);
    if (found != clipboard().blocks.end()) {
        shared_memory::release(found->second);
        clipboard().blocks.erase(found);
    }
}

void release_blocks() {
    for (const auto &[format, block] : clipboard().blocks) {
        shared_memory::release(block);
    }
    clipboard().blocks.clear();
}

void close() {
    for (std::string &copy : clipboard().copies) {
        base::secure_wipe(copy);
    }
    clipboard().copies.clear();
    clipboard().owner = NULLHANDLE;
    core().backend->clipboardClose();
}

} // namespace

void clipboard_anchor_ended(HAB anchor) {
    if (open_by(anchor)) {
        close();
    }
    if (clipboard().dataOwner == anchor) {
        clipboard().dataOwner = NULLHANDLE;
    }
}

void clipboard_lost() {
    if (const HAB anchor = std::exchange(clipboard().dataOwner, NULLHANDLE)) {
        post_anchor_message(anchor, WM_DESTROYCLIPBOARD);
    }
}

void clipboard_shutdown() {
    release_blocks();
    shared_memory::release_all();
}

} // namespace platform

using namespace platform;

HATOMTBL WinQuerySystemAtomTable() {
    return systemAtomTable;
}

ATOM WinAddAtom(HATOMTBL table, PCSZ name) {
    if (table != systemAtomTable || name == nullptr || name[0] == '\0') {
        return 0;
    }
    std::vector<std::string> &names = clipboard().atomNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return firstAtom + static_cast<ATOM>(i);
        }
    }
    if (names.size() >= 0x10000 - firstAtom) {
        return 0; // every atom is taken
    }
    names.emplace_back(name);
    return firstAtom + static_cast<ATOM>(names.size() - 1);
}

BOOL WinOpenClipbrd(HAB hab) {
    if (core().anchors.find(hab) == nullptr || clipboard().owner != NULLHANDLE || !open_desktop() ||
        !core().backend->clipboardOpen()) {
        return FALSE;
    }
    clipboard().owner = hab;
    return TRUE;
}

BOOL WinCloseClipbrd(HAB hab) {
    if (!open_by(hab)) {
        return FALSE;
    }
    close();
    return TRUE;
}

BOOL WinEmptyClipbrd(HAB hab) {
    if (!open_by(hab)) {
        return FALSE;
    }
    core().backend->clipboardEmpty();
    release_blocks();
    clipboard().dataOwner = NULLHANDLE;
    return TRUE;
}

BOOL WinSetClipbrdData(HAB hab, std::uintptr_t data, ULONG format, ULONG format_info) {
    const void *block = reinterpret_cast<const void *>(data);
    const std::size_t size = shared_memory::untaken_size(block);
    const std::string *name = format == CF_TEXT ? nullptr : format_name(format);
    if (!open_by(hab) || (format != CF_TEXT && name == nullptr) ||
        (format_info & CFI_POINTER) == 0 || size == 0) {
        return FALSE;
    }
    const char *bytes = static_cast<const char *>(block);
    if (format == CF_TEXT) {
        // The text ends at its terminator, or at the end of the block.
        std::string text(bytes, strnlen(bytes, size));
        core().backend->clipboardSetText(text);
        base::secure_wipe(text);
    } else {
        std::string copy(bytes, size);
        core().backend->clipboardSetData(*name, copy);
        base::secure_wipe(copy);
    }
    // The backend holds the data from here on, and every answer comes from
    // it: the block is wiped (a passphrase copied to the clipboard stays in
    // the backend's locked buffer alone) and kept only until it is released.
    base::secure_wipe(const_cast<void *>(block), size);
    release_block(format);
    shared_memory::take(block);
    clipboard().blocks[format] = block;
    clipboard().dataOwner = hab;
    return TRUE;
}

std::uintptr_t WinQueryClipbrdData(HAB hab, ULONG format) {
    if (!open_by(hab) || format != CF_TEXT) {
        return 0;
    }
    // Each copy lives until the clipboard closes, so earlier answers stay
    // valid; it is read in place, leaving no other copy behind.
    std::deque<std::string> &copies = clipboard().copies;
    copies.emplace_back();
    if (!core().backend->clipboardText(copies.back())) {
        copies.pop_back();
        return 0;
    }
    return reinterpret_cast<std::uintptr_t>(copies.back().c_str());
}

// A seam for tests of the profile facility: make the write-back of a
// profile fail at a chosen step, as a full disk or a failing device would.
#pragma once

#include <cstddef>

namespace platform::profile::testing {

// The steps of PrfCloseProfile's write-back, in order.
enum class SaveStep {
    none,            // no failure: disarms an earlier call
    createTemporary, // making the new file beside the old one
    write,           // writing its bytes
    flush,           // fsync of the new file
    rename,          // putting it in the old file's place
    syncFolder,      // fsync of the folder, after the rename
};

// The next PrfCloseProfile that writes its file fails at step; at write,
// after the first `written` bytes have gone out. Holds for one write-back.
void failNextSave(SaveStep step, std::size_t written = 0);

} // namespace platform::profile::testing

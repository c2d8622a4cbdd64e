// A seam for tests of the profile facility: interrupt the write-back of a
// profile at a chosen step, as a full disk or a failing device would make it
// fail, or as a user stopping or killing the program would cut it short.
#pragma once

#include <cstddef>

namespace platform::profile::testing {

// The steps of PrfCloseProfile's write-back, in order.
enum class SaveStep {
    none,            // no interruption: disarms an earlier call
    createTemporary, // making the new file beside the old one
    lock,            // locking it, so that no other process's clean-up removes it
    write,           // writing its bytes
    flush,           // fsync of the new file
    rename,          // putting it in the old file's place
    syncFolder,      // fsync of the folder, after the rename
};

enum class Interruption {
    fail, // the step fails: with ENOSPC at createTemporary and write, else EIO
    stop, // the process stops (SIGSTOP) and goes on with the step once continued
    kill, // the process is killed (SIGKILL)
};

// The next PrfCloseProfile that writes its file is interrupted as it comes
// to step; at write, after the first `written` bytes have gone out. Holds
// for one write-back.
void interruptNextSave(SaveStep step, Interruption how, std::size_t written = 0);

inline void failNextSave(SaveStep step, std::size_t written = 0) {
    interruptNextSave(step, Interruption::fail, written);
}

} // namespace platform::profile::testing

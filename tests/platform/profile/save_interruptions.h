// Interrupting the profile facility's write-back at a chosen step, as a
// full disk or a failing device would make it fail, or as a user stopping
// or killing the program would cut it short. Made by replacing the
// facility's system calls (platform/profile/system_calls.h) with calls
// that do so as the save comes to the step.
#pragma once

#include <cstddef>

namespace profile_test {

// The steps of PrfCloseProfile's write-back, in order, each with the call
// that it is.
enum class SaveStep {
    none,            // no interruption: disarms an earlier one, and the system's own calls are back
    createTemporary, // open: making the new file, hidden beside the old one
    lock,            // flock of the new file, so that no other process's clean-up removes it
    keepOwner,       // fchown: the new file given the old one's owner and group, where they differ
    write,           // write: its bytes
    flush,           // fsync of the new file
    rename,          // rename: putting it in the old file's place
    syncFolder,      // fsync of the folder, after the rename
};

enum class Interruption {
    fail, // the call fails: with ENOSPC at createTemporary and write, EPERM at keepOwner,
          // else EIO
    stop, // the process stops (SIGSTOP) and makes the call once continued
    kill, // the process is killed (SIGKILL) before the call
};

// The next write-back of a profile is interrupted as it comes to step; at
// write, the write that takes the new file to `written` bytes (the first
// write, for 0) puts them in the file and is then interrupted, so that a
// failure strikes even with the whole text written. Strikes once.
void interrupt_next_save(SaveStep step, Interruption how, std::size_t written = 0);

inline void fail_next_save(SaveStep step, std::size_t written = 0) {
    interrupt_next_save(step, Interruption::fail, written);
}

} // namespace profile_test

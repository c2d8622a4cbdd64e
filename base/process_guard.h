// Keeping the process's memory, which holds secrets while the program
// runs, from other processes and from core files.
#pragma once

namespace base {

// Makes the process undumpable (no core file; other processes of the same
// user can neither attach to it nor read /proc/PID/mem) and sets its
// core-file limit, soft and hard, to zero. Called first thing in main,
// before any secret exists. False when either could not be set.
bool guard_process_memory();

} // namespace base

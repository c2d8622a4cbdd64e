/*
 * Both settings are tried even when the first fails, so one refusal does not cost the other.
 */
#include "base/process_guard.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace base {

bool guard_process_memory() {
    const bool undumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    const rlimit none{0, 0};
    const bool no_core = setrlimit(RLIMIT_CORE, &none) == 0;
    return undumpable && no_core;
}

} // namespace base

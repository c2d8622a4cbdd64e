#include "app/program.h"

#include "app/desktop.h"
#include "base/process_guard.h"
#include "cli/command_line.h"

#include <cstdio>

int vorlix_main(int argc, char **argv) {
    // Before any window exists, and so before any secret does.
    if (!base::guard_process_memory()) {
        std::fputs("vorlix: cannot keep core files and other processes out of its memory\n",
                   stderr);
    }
    return argc > 1 ? cli::run_command_line(argc, argv) : run_desktop();
}

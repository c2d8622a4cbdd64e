// The command line: one-time passphrases in a terminal.
//
//   vorlix [--md4 | --md5 | --sha1] [-x | --words] [-n COUNT] [-e] [--8bit]
//          [--copy] CHALLENGE...
//   vorlix --init [--init-algorithm=ALGORITHM] [--init-count=COUNT]
//          [--init-seed=SEED] [--md4 | --md5 | --sha1] [-x | --words] [--8bit]
//          [--copy] CHALLENGE...
//   vorlix --help | --version
#pragma once

namespace cli {

// Runs the command line with the program's arguments (argv[0] is the
// program) and gives the exit status: 0 for the passphrases, 1 for a
// challenge or secret that cannot be used, an output or a copy that
// failed, 2 for a usage error. Reads the profile, never writes it, and
// opens no window.
int run_command_line(int argc, char **argv);

} // namespace cli

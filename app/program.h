// The program's entry, in the application's library so that tests call
// it as main does.
#pragma once

// Guards the process's memory, then runs the window when there are no
// arguments (argv[0] is the program) and the command line when there are;
// gives the exit status.
int vorlix_main(int argc, char **argv);

// The program's entry: see vorlix_main.
#include "app/program.h"

int main(int argc, char **argv) {
    return vorlix_main(argc, argv);
}

// A whole command-line run of vorlix (exec to exit: the MD5 passphrase of
// "otp-md5 499 ke1234", the secret on standard input) against a run of a
// C++ program that does nothing, both started the same way in the same
// loop. Ends with "empty_us", "command_line_us" and "ratio" lines: the
// medians of the runs, in microseconds, and the one over the other.
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr char secret[] = "This is a test.\n";

// Runs argv with the secret on standard input and nothing on standard
// output, in a session of its own (no terminal to ask), and gives the time
// from the start to the end of the wait, in microseconds.
double timed_run(char *const argv[]) {
    int input[2];
    if (::pipe(input) != 0) {
        std::abort();
    }
    ::write(input[1], secret, sizeof secret - 1);
    ::close(input[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, &attributes, argv, environ) != 0) {
        std::fprintf(stderr, "bench_command_line: cannot run %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto end = std::chrono::steady_clock::now();

    ::close(input[0]);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_command_line: %s failed\n", argv[0]);
        std::exit(1);
    }
    return std::chrono::duration<double, std::micro>(end - start).count();
}

std::vector<double> emptyRuns, commandRuns;

void command_line_run(benchmark::State &state) {
    std::string empty = VORLIX_EMPTY_PROGRAM, vorlix = VORLIX_PROGRAM;
    std::string form = "otp-md5", sequence = "499", seed = "ke1234";
    char *empty_argv[] = {empty.data(), nullptr};
    char *vorlix_argv[] = {vorlix.data(), form.data(), sequence.data(), seed.data(), nullptr};
    for (auto _ : state) {
        emptyRuns.push_back(timed_run(empty_argv));
        commandRuns.push_back(timed_run(vorlix_argv));
    }
}
BENCHMARK(command_line_run)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char **argv) {
    const bench_support::ScratchConfigHome folder;
    if (!folder.made()) {
        return 1;
    }
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double empty = bench_support::median(emptyRuns),
                 command = bench_support::median(commandRuns);
    std::printf("empty_us %.0f\ncommand_line_us %.0f\nratio %.2f\n", empty, command,
                command / empty);
    return 0;
}

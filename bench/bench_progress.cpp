// What the command line's progress line costs a long computation: one MD5
// chain of 2^24 steps (about two seconds) run at once, as OtpChain::advance
// runs it, against the same chain in the command line's slices with its
// progress line on a pseudo-terminal (the clock read after each slice, the
// line written four times a second once a second has passed) and on a
// file that is not a terminal (nothing read, nothing written).
#include "cli/progress.h"
#include "engine/passphrase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t steps = 1u << 24;

OtpChain &begun(OtpChain &chain) {
    if (chain.begin(Algorithm::md5, "ke1234", "This is a test.", steps) != PassphraseError::none) {
        std::abort();
    }
    return chain;
}

void chain_at_once(benchmark::State &state) {
    for (auto _ : state) {
        OtpChain chain;
        begun(chain).advance(steps);
        benchmark::DoNotOptimize(chain.value());
    }
}

// A pseudo-terminal's side that the program writes to; the other side is
// read by nobody, and the few lines fit its buffer.
int terminal_side() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::abort();
    }
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        std::abort();
    }
    return slave;
}

void chain_with_progress(benchmark::State &state, bool on_terminal) {
    const int output = on_terminal ? terminal_side() : ::open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        OtpChain chain;
        cli::ProgressLine progress(output);
        cli::advance_with_progress(begun(chain), steps, progress);
        benchmark::DoNotOptimize(chain.value());
    }
    ::close(output);
}

void chain_with_progress_on_a_terminal(benchmark::State &state) {
    chain_with_progress(state, true);
}

void chain_with_progress_on_a_file(benchmark::State &state) {
    chain_with_progress(state, false);
}

} // namespace

BENCHMARK(chain_at_once)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(chain_with_progress_on_a_terminal)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(chain_with_progress_on_a_file)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();

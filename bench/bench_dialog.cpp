// A long computation through the main dialog, as the window runs it: the
// secret typed, Compute clicked, the slices on the dialog's timer in the
// program's own message loop on the headless desktop, to the passphrase
// on show; against the engine's chain alone doing the same steps. The two
// runs take turns in one loop, so that both meet the same machine. Ends
// with "engine_ms", "dialog_ms" and "ratio" lines: the medians of the
// runs, in milliseconds, and the one over the other.
#include "app/main_dialog.h"
#include "bench_support.h"
#include "engine/passphrase.h"
#include "globals/globals.h"
#include "globals/session.h"
#include "platform/api/pmwin.h"
#include "platform/backends/headless/headless.h"
#include "resources/otpdlg2.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// About a fifth of a second of MD5 steps: many slices of the dialog's.
constexpr std::uint32_t steps = 2000000;
constexpr char parameters[] = "otp-md5 2000000 x";
constexpr char secret[] = "This is a test.";

std::vector<double> engineRuns, dialogRuns;

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The engine alone: the seed hash, the steps, the six words.
std::string engine_run() {
    const Clock::time_point start = Clock::now();
    OtpChain chain;
    if (chain.begin(Algorithm::md5, "x", secret, steps) != PassphraseError::none) {
        std::abort();
    }
    chain.advance(steps);
    char passphrase[32];
    chain.finish(Form::words, passphrase);
    benchmark::DoNotOptimize(passphrase);
    engineRuns.push_back(milliseconds_since(start));
    return passphrase;
}

// The dialog: the run of a login's Compute in the program's loop, from
// the secret typed to the loop's end once the passphrase shows.
std::string dialog_run() {
    platform::HeadlessBackend &desktop = platform::headless();
    WinSetDlgItemText(mainWindow, EF_PARAMS, parameters);
    desktop.then([](platform::HeadlessBackend &d) {
        d.type(WinWindowFromID(mainWindow, EF_SECRET), secret);
        d.click(WinWindowFromID(mainWindow, PB_COMPUTE));
    });
    // Once the work is done the program waits for input again.
    desktop.then([](platform::HeadlessBackend &) { WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0); });
    const Clock::time_point start = Clock::now();
    QMSG message;
    while (WinGetMsg(appAnchor, &message, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(appAnchor, &message);
    }
    dialogRuns.push_back(milliseconds_since(start));
    char passphrase[128] = "";
    WinQueryDlgItemText(mainWindow, EF_PASSPHRASE, sizeof passphrase, passphrase);
    return passphrase;
}

void long_computation(benchmark::State &state) {
    platform::headless().reset();
    const Session session(Session::Kind::window);
    mainWindow =
        WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, MainDialogProc, NULLHANDLE, DLG_MAIN, nullptr);
    if (!session.ready() || mainWindow == NULLHANDLE) {
        state.SkipWithError("no main dialog");
        return;
    }
    for (auto _ : state) {
        const std::string alone = engine_run();
        const std::string shown = dialog_run();
        if (shown != alone || platform::headless().ranOut()) {
            state.SkipWithError("the dialog showed another passphrase");
            return;
        }
    }
}
BENCHMARK(long_computation)->Unit(benchmark::kMillisecond)->Iterations(25);

} // namespace

int main(int argc, char **argv) {
    const bench_support::ScratchConfigHome folder;
    if (!folder.made()) {
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (engineRuns.empty() || dialogRuns.empty()) {
        return 1;
    }

    const double engine = bench_support::median(engineRuns),
                 dialog = bench_support::median(dialogRuns);
    std::printf("engine_ms %.1f\ndialog_ms %.1f\nratio %.4f\n", engine, dialog, dialog / engine);
    return 0;
}

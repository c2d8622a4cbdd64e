// One hash_step of each digest, and a seed hash with 10,000 steps, against the
// same step done with OpenSSL's low-level API and the same fold. Ends with
// one "ratio <algorithm> X" line each (our step time over the reference's)
// and one "cycles <algorithm> N" line each, the core clock being estimated in
// the same run from a chain of dependent one-cycle additions.
#include "digest/md4.h"
#include "digest/md5.h"
#include "digest/sha1.h"

#include <benchmark/benchmark.h>
#include <openssl/md4.h>
#include <openssl/md5.h>
#include <openssl/sha.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// ---- The reference step: OpenSSL digest of the 8 bytes, then the fold

void fold16(OtpValue &value, const unsigned char d[16]) {
    for (int i = 0; i < 8; ++i) {
        value.bytes[i] = d[i] ^ d[i + 8];
    }
}

void reference_md4_step(OtpValue &value) {
    MD4_CTX ctx;
    unsigned char d[MD4_DIGEST_LENGTH];
    MD4_Init(&ctx);
    MD4_Update(&ctx, value.bytes, 8);
    MD4_Final(d, &ctx);
    fold16(value, d);
}

void reference_md5_step(OtpValue &value) {
    MD5_CTX ctx;
    unsigned char d[MD5_DIGEST_LENGTH];
    MD5_Init(&ctx);
    MD5_Update(&ctx, value.bytes, 8);
    MD5_Final(d, &ctx);
    fold16(value, d);
}

void reference_sha1_step(OtpValue &value) {
    SHA_CTX ctx;
    unsigned char d[SHA_DIGEST_LENGTH];
    SHA1_Init(&ctx);
    SHA1_Update(&ctx, value.bytes, 8);
    SHA1_Final(d, &ctx);
    // w0 = H0 ^ H2 ^ H4, w1 = H1 ^ H3, each written least significant byte first.
    for (int j = 0; j < 4; ++j) {
        value.bytes[j] = d[3 - j] ^ d[11 - j] ^ d[19 - j];
        value.bytes[4 + j] = d[7 - j] ^ d[15 - j];
    }
}

// ---- Benchmarks

// Steps are chained, as in a passphrase computation: each one waits for the
// one before, so the time is the latency of a step.
void step(benchmark::State &state, void (*hash_step)(OtpValue &)) {
    OtpValue value{};
    for (auto _ : state) {
        hash_step(value);
        // Not DoNotOptimize(value): GCC 12 may then give the asm a copy of
        // the value and leave the next step reading the old one, which
        // breaks the chain of an inlined reference step.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(value);
}

void seed_and_steps(benchmark::State &state,
                    int (*hash_seed)(OtpValue &, const char *, const char *),
                    void (*hash_step)(OtpValue &)) {
    for (auto _ : state) {
        OtpValue value{};
        hash_seed(value, "alpha1", "AbCdEfGhIjK");
        for (int i = 0; i < 10000; ++i) {
            hash_step(value);
        }
        benchmark::DoNotOptimize(value);
    }
}

constexpr int clock_adds = 4096;

// One addition that the compiler must perform, in order, on a register.
inline void add_one(std::uint64_t &x) {
    x += 1;
#if defined(__GNUC__)
    __asm__("" : "+r"(x));
#endif
}

// clock_adds dependent additions per iteration: one cycle each.
void dependent_adds(benchmark::State &state) {
    std::uint64_t x = 0;
    for (auto _ : state) {
        for (int i = 0; i < clock_adds / 8; ++i) {
            add_one(x);
            add_one(x);
            add_one(x);
            add_one(x);
            add_one(x);
            add_one(x);
            add_one(x);
            add_one(x);
        }
        benchmark::DoNotOptimize(x);
    }
}

BENCHMARK_CAPTURE(step, md4, md4::hash_step);
BENCHMARK_CAPTURE(step, md4_reference, reference_md4_step);
BENCHMARK_CAPTURE(step, md5, md5::hash_step);
BENCHMARK_CAPTURE(step, md5_reference, reference_md5_step);
BENCHMARK_CAPTURE(step, sha1, sha1::hash_step);
BENCHMARK_CAPTURE(step, sha1_reference, reference_sha1_step);
BENCHMARK_CAPTURE(step, md4_general, md4::hash_step_general);
BENCHMARK_CAPTURE(step, md5_general, md5::hash_step_general);
BENCHMARK_CAPTURE(step, sha1_general, sha1::hash_step_general);
BENCHMARK_CAPTURE(step, sha1_portable, sha1::hash_step_portable);
BENCHMARK_CAPTURE(seed_and_steps, md4, md4::hash_seed, md4::hash_step)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(seed_and_steps, md5, md5::hash_seed, md5::hash_step)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(seed_and_steps, sha1, sha1::hash_seed, sha1::hash_step)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(dependent_adds);

// The console report, keeping each benchmark's time per iteration in
// nanoseconds (the median when repetitions are asked for).
class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    // Coloured only on a terminal, so that a saved report is plain text.
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const std::string name = run.run_name.str();
            const double ns =
                run.GetAdjustedRealTime() * (1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit));
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    ns_per_iteration[name] = ns;
                    from_median[name] = true;
                }
            } else if (!from_median[name]) {
                ns_per_iteration[name] = ns;
            }
        }
    }
    double ns(const std::string &name) const {
        const auto found = ns_per_iteration.find(name);
        return found == ns_per_iteration.end() ? 0.0 : found->second;
    }

  private:
    std::map<std::string, double> ns_per_iteration;
    std::map<std::string, bool> from_median;
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double add_ns = reporter.ns("dependent_adds") / clock_adds;
    if (add_ns > 0) {
        std::printf("clock %.2f GHz\n", 1.0 / add_ns);
    }
    for (const char *algorithm : {"md4", "md5", "sha1"}) {
        const double ours = reporter.ns(std::string("step/") + algorithm);
        const double reference = reporter.ns(std::string("step/") + algorithm + "_reference");
        if (ours > 0 && reference > 0) {
            std::printf("ratio %s %.3f\n", algorithm, ours / reference);
        }
        if (ours > 0 && add_ns > 0) {
            std::printf("cycles %s %.0f\n", algorithm, ours / add_ns);
        }
        if (reference > 0 && add_ns > 0) {
            std::printf("reference cycles %s %.0f\n", algorithm, reference / add_ns);
        }
    }
    return 0;
}

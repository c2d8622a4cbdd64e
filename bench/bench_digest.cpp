// The step of each digest, one hash_step at a time and as one chain of
// hash_steps, against the same step done with OpenSSL's low-level API and
// against the latency floor of a chain of steps on this processor. Ends with
// these lines for each algorithm, then the cycles, floor and ratio of each
// path of the SHA-1 steps:
//   ratio <algorithm> X              our hash_step's time over the reference's
//   cycles <algorithm> N             cycles of one hash_step
//   reference cycles <algorithm> N   cycles of the reference's step
//   cycles <algorithm> steps N       cycles per step of hash_steps
//   floor <algorithm> N (...)        the floor in cycles, and what it counts
//   floor ratio <algorithm> step X steps Y [(with the fold Z)]
// With the SHA instructions the floor is their 20 dependent rounds; the ratio
// in brackets also counts the fewest vector operations that turn one step's
// chaining words into the next one's message words. The core clock is
// estimated in the same run from a chain of dependent one-cycle additions.
// Run with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true
// for medians of interleaved runs.
#include "digest/digest_testing.h"
#include "digest/sha1_testing.h"
#include "digest/md4.h"
#include "digest/md5.h"
#include "digest/sha1.h"

#include <benchmark/benchmark.h>
#include <openssl/md4.h>
#include <openssl/md5.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define VORLIX_BENCH_X86 1
#endif

namespace {

using digest_testing::Sha1Path;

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

// One chain of chain_steps steps per iteration; its time is reported per
// step.
constexpr std::uint32_t chainSteps = 10000;

void steps(benchmark::State &state, void (*hash_steps)(OtpValue &, std::uint32_t)) {
    OtpValue value{};
    for (auto _ : state) {
        hash_steps(value, chainSteps);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(value);
}

void sha1_step_portable(OtpValue &value) {
    digest_testing::sha1_steps_on(Sha1Path::portable, value, 1);
}

template <Sha1Path path> void sha1_steps_on(OtpValue &value, std::uint32_t count) {
    digest_testing::sha1_steps_on(path, value, count);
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

// ---- The clock and the latencies that the floors are made of

constexpr int chainLength = 4096;

// One addition that the compiler must perform, in order, on a register.
inline void add_one(std::uint64_t &x) {
    x += 1;
#if defined(__GNUC__)
    __asm__("" : "+r"(x));
#endif
}

// chain_length dependent additions per iteration: one cycle each.
void dependent_adds(benchmark::State &state) {
    std::uint64_t x = 0;
    for (auto _ : state) {
        for (int i = 0; i < chainLength / 8; ++i) {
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

#if defined(VORLIX_BENCH_X86)

// chain_length dependent sha1rnds4, four SHA-1 rounds each.
__attribute__((target("sha"))) void dependent_sha1rnds4(benchmark::State &state) {
    __m128i abcd = _mm_set1_epi32(1);
    const __m128i words = _mm_set1_epi32(2);
    for (auto _ : state) {
        for (int i = 0; i < chainLength / 8; ++i) {
            abcd = _mm_sha1rnds4_epu32(abcd, words, 0);
            abcd = _mm_sha1rnds4_epu32(abcd, words, 0);
            abcd = _mm_sha1rnds4_epu32(abcd, words, 0);
            abcd = _mm_sha1rnds4_epu32(abcd, words, 0);
            abcd = _mm_sha1rnds4_epu32(abcd, words, 0);
            abcd = _mm_sha1rnds4_epu32(abcd, words, 0);
            abcd = _mm_sha1rnds4_epu32(abcd, words, 0);
            abcd = _mm_sha1rnds4_epu32(abcd, words, 0);
        }
    }
    // Not inside the loop: a vector handed to DoNotOptimize goes through
    // memory, and the store and the load would join the chain.
    benchmark::DoNotOptimize(abcd);
}

// x + y, which the compiler must compute, in order, in a register.
inline __m128i vector_add(__m128i x, __m128i y) {
    x = _mm_add_epi32(x, y);
    __asm__("" : "+x"(x));
    return x;
}

// chain_length dependent vector additions: the latency of the simple vector
// operations of the fold between two steps (addition, shuffle, xor).
void dependent_vector_adds(benchmark::State &state) {
    __m128i x = _mm_set1_epi32(1);
    const __m128i y = _mm_set1_epi32(3);
    for (auto _ : state) {
        for (int i = 0; i < chainLength / 8; ++i) {
            x = vector_add(x, y);
            x = vector_add(x, y);
            x = vector_add(x, y);
            x = vector_add(x, y);
            x = vector_add(x, y);
            x = vector_add(x, y);
            x = vector_add(x, y);
            x = vector_add(x, y);
        }
    }
    // As for dependent_sha1rnds4.
    benchmark::DoNotOptimize(x);
}

#endif

// ---- The floor of a chain of steps in general registers
//
// The critical path of a long chain of steps, from the dataflow of one step:
// every integer operation takes one cycle, a constant costs nothing (it is
// folded into an operation that has a variable input), the terms of a sum or
// of an xor are grouped so that the earliest are combined first, and each
// round function is taken in its fastest form. Times are in cycles; a
// constant is ready before anything.

constexpr int constant = std::numeric_limits<int>::min() / 2;

// One operation on the inputs: a cycle after the last of them.
int op(std::initializer_list<int> inputs) {
    const int last = std::max(inputs);
    return last == constant ? constant : last + 1;
}

// An associative operation (sum, xor) over the terms, the two earliest
// combined first; with a constant among the terms, one operation at least.
int combine(std::initializer_list<int> terms) {
    std::vector<int> ready;
    for (int t : terms) {
        if (t != constant) {
            ready.push_back(t);
        }
    }
    if (ready.empty()) {
        return constant;
    }
    if (ready.size() == 1) {
        return ready[0] + (terms.size() > 1 ? 1 : 0);
    }
    while (ready.size() > 1) {
        std::sort(ready.begin(), ready.end(), std::greater<int>());
        const int a = ready.back();
        ready.pop_back();
        ready.back() = std::max(a, ready.back()) + 1;
    }
    return ready[0];
}

using Words = std::pair<int, int>; // when the value's two message words are ready

enum class MdRound { f, g, h, i };

// MD4 (three rounds) and MD5 (four): the rounds' word orders, each step
// a = rotl(a + x + t + round(b, c, d), s), and for MD5 b + that.
Words md_step_floor(Words words, bool md5) {
    const int x[16] = {words.first, words.second, constant, constant, constant, constant,
                       constant,    constant,     constant, constant, constant, constant,
                       constant,    constant,     constant, constant};
    static const int md4_order[3][16] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
        {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15},
        {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15},
    };
    static const int md5_order[4][16] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
        {1, 6, 11, 0, 5, 10, 15, 4, 9, 14, 3, 8, 13, 2, 7, 12},
        {5, 8, 11, 14, 1, 4, 7, 10, 13, 0, 3, 6, 9, 12, 15, 2},
        {0, 7, 14, 5, 12, 3, 10, 1, 8, 15, 6, 13, 4, 11, 2, 9},
    };
    const MdRound md4_rounds[] = {MdRound::f, MdRound::g, MdRound::h};
    const MdRound md5_rounds[] = {MdRound::f, MdRound::g, MdRound::h, MdRound::i};
    int r[4] = {constant, constant, constant, constant}; // a, b, c, d
    for (int n = 0; n < (md5 ? 4 : 3); ++n) {
        for (int k = 0; k < 16; ++k) {
            // Steps write a, d, c, b in turn; b, c, d are the three after.
            const int ai = (4 - k % 4) % 4;
            const int b = r[(ai + 1) % 4], c = r[(ai + 2) % 4], d = r[(ai + 3) % 4];
            int sum = 0;
            const int word = x[md5 ? md5_order[n][k] : md4_order[n][k]];
            switch (md5 ? md5_rounds[n] : md4_rounds[n]) {
            case MdRound::f: // d ^ (b & (c ^ d))
                sum = combine({r[ai], word, constant, op({op({b, op({c, d})}), d})});
                break;
            case MdRound::g: // MD4: (c & d) + (b & (c ^ d)); MD5: (c & ~d) + (b & d)
                sum = combine(
                    {r[ai], word, constant, op({c, d}), md5 ? op({b, d}) : op({b, op({c, d})})});
                break;
            case MdRound::h: // b ^ c ^ d
                sum = combine({r[ai], word, constant, combine({b, c, d})});
                break;
            case MdRound::i: // c ^ (b | ~d)
                sum = combine({r[ai], word, constant, op({c, op({b, op({d})})})});
                break;
            }
            r[ai] = md5 ? combine({b, op({sum})}) : op({sum});
        }
    }
    // The initial words added, then the fold's two xors.
    return {op({op({r[0]}), op({r[2]})}), op({op({r[1]}), op({r[3]})})};
}

Words sha1_step_floor(Words words) {
    int w[80] = {words.first, words.second};
    for (int t = 2; t < 16; ++t) {
        w[t] = constant;
    }
    for (int t = 16; t < 80; ++t) {
        w[t] = op({combine({w[t - 3], w[t - 8], w[t - 14], w[t - 16]})});
    }
    int a = constant, b = constant, c = constant, d = constant, e = constant;
    for (int t = 0; t < 80; ++t) {
        int f;
        if (t < 20) { // d ^ (b & (c ^ d))
            f = op({op({b, op({c, d})}), d});
        } else if (t >= 40 && t < 60) { // (b & (c | d)) | (c & d)
            f = op({op({b, op({c, d})}), op({c, d})});
        } else {
            f = combine({b, c, d});
        }
        const int next = combine({op({a}), f, e, w[t], constant});
        e = d;
        d = c;
        c = op({b});
        b = a;
        a = next;
    }
    // The initial words added, the fold, and the bytes of each fold word
    // reversed for the next step's message words.
    const int h0 = op({a}), h1 = op({b}), h2 = op({c}), h3 = op({d}), h4 = op({e});
    return {op({combine({h0, h2, h4})}), op({combine({h1, h3})})};
}

// Cycles per step of a long chain.
double chain_floor(Words (*step_floor)(Words)) {
    const int warm = 50, measured = 200;
    Words words{0, 0};
    for (int i = 0; i < warm; ++i) {
        words = step_floor(words);
    }
    const int start = std::max(words.first, words.second);
    for (int i = 0; i < measured; ++i) {
        words = step_floor(words);
    }
    return static_cast<double>(std::max(words.first, words.second) - start) / measured;
}

Words md4_step_floor(Words words) {
    return md_step_floor(words, false);
}

Words md5_step_floor(Words words) {
    return md_step_floor(words, true);
}

// ---- The report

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
                    nsPerIteration_[name] = ns;
                    fromMedian_[name] = true;
                }
            } else if (!fromMedian_[name]) {
                nsPerIteration_[name] = ns;
            }
        }
    }
    double ns(const std::string &name) const {
        const auto found = nsPerIteration_.find(name);
        return found == nsPerIteration_.end() ? 0.0 : found->second;
    }

  private:
    std::map<std::string, double> nsPerIteration_;
    std::map<std::string, bool> fromMedian_;
};

struct Sha1PathName {
    Sha1Path path;
    const char *name;
    void (*steps)(OtpValue &, std::uint32_t);
};

const Sha1PathName sha1Paths[] = {
    {Sha1Path::portable, "sha1_portable", sha1_steps_on<Sha1Path::portable>},
    {Sha1Path::shaExtensions, "sha1_sha_extensions", sha1_steps_on<Sha1Path::shaExtensions>},
    {Sha1Path::shaExtensionsVl512, "sha1_sha_extensions_vl512",
     sha1_steps_on<Sha1Path::shaExtensionsVl512>},
};

void register_benchmarks() {
    benchmark::RegisterBenchmark("step/md4", step, md4::hash_step);
    benchmark::RegisterBenchmark("step/md4_reference", step, reference_md4_step);
    benchmark::RegisterBenchmark("step/md5", step, md5::hash_step);
    benchmark::RegisterBenchmark("step/md5_reference", step, reference_md5_step);
    benchmark::RegisterBenchmark("step/sha1", step, sha1::hash_step);
    benchmark::RegisterBenchmark("step/sha1_reference", step, reference_sha1_step);
    benchmark::RegisterBenchmark("step/md4_general", step, digest_testing::hash_step_general<md4>);
    benchmark::RegisterBenchmark("step/md5_general", step, digest_testing::hash_step_general<md5>);
    benchmark::RegisterBenchmark("step/sha1_general", step,
                                 digest_testing::hash_step_general<sha1>);
    benchmark::RegisterBenchmark("step/sha1_portable", step, sha1_step_portable);
    benchmark::RegisterBenchmark("steps/md4", steps, md4::hash_steps);
    benchmark::RegisterBenchmark("steps/md5", steps, md5::hash_steps);
    benchmark::RegisterBenchmark("steps/sha1", steps, sha1::hash_steps);
    for (const Sha1PathName &path : sha1Paths) {
        if (digest_testing::sha1_path_available(path.path)) {
            benchmark::RegisterBenchmark((std::string("steps/") + path.name).c_str(), steps,
                                         path.steps);
        }
    }
    benchmark::RegisterBenchmark("seed_and_steps/md4", seed_and_steps, md4::hash_seed,
                                 md4::hash_step)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("seed_and_steps/md5", seed_and_steps, md5::hash_seed,
                                 md5::hash_step)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("seed_and_steps/sha1", seed_and_steps, sha1::hash_seed,
                                 sha1::hash_step)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("dependent_adds", dependent_adds);
#if defined(VORLIX_BENCH_X86)
    if (digest_testing::sha1_path_available(Sha1Path::shaExtensions)) {
        benchmark::RegisterBenchmark("dependent_sha1rnds4", dependent_sha1rnds4);
        benchmark::RegisterBenchmark("dependent_vector_adds", dependent_vector_adds);
    }
#endif
}

// A floor in cycles, what it counts, and the floor with the fold between two
// steps where the first leaves it out.
struct Floor {
    double cycles;
    std::string what;
    double withFold;
};

// The floor of a path of the SHA-1 steps.
Floor sha1_floor(Sha1Path path, const RecordingReporter &reporter, double add_ns) {
    const double rounds = reporter.ns("dependent_sha1rnds4") / chainLength / add_ns;
    const double vector = reporter.ns("dependent_vector_adds") / chainLength / add_ns;
    if (path == Sha1Path::portable || rounds <= 0) {
        const double floor = chain_floor(sha1_step_floor);
        return {floor, "integer operations on the critical path", floor};
    }
    // The fold between two steps: the initial words added, the bytes
    // reversed, the xor of three terms (two operations without AVX-512VL)
    // and E added for the next step's first rounds.
    const int fold_operations = path == Sha1Path::shaExtensionsVl512 ? 4 : 5;
    const double with_fold = 20 * rounds + fold_operations * vector;
    char what[200];
    std::snprintf(what, sizeof what,
                  "20 dependent sha1rnds4 of %.2f cycles; the fold adds %d vector operations of "
                  "%.2f cycles, %.1f in all",
                  rounds, fold_operations, vector, with_fold);
    return {20 * rounds, what, with_fold};
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    register_benchmarks();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double add_ns = reporter.ns("dependent_adds") / chainLength;
    if (add_ns <= 0) {
        return 0;
    }
    std::printf("clock %.2f GHz\n", 1.0 / add_ns);
    const auto print_floor = [&](const char *name, double step_ns, double steps_ns,
                                 const Floor &floor) {
        std::printf("floor %s %.1f (%s)\n", name, floor.cycles, floor.what.c_str());
        std::printf("floor ratio %s", name);
        if (step_ns > 0) {
            std::printf(" step %.3f", step_ns / add_ns / floor.cycles);
        }
        if (steps_ns > 0) {
            std::printf(" steps %.3f", steps_ns / add_ns / floor.cycles);
            if (floor.withFold != floor.cycles) {
                std::printf(" (with the fold %.3f)", steps_ns / add_ns / floor.withFold);
            }
        }
        std::printf("\n");
    };
    for (const char *algorithm : {"md4", "md5", "sha1"}) {
        const std::string name = algorithm;
        const double ours = reporter.ns("step/" + name);
        const double reference = reporter.ns("step/" + name + "_reference");
        const double chained = reporter.ns("steps/" + name) / chainSteps;
        if (ours > 0 && reference > 0) {
            std::printf("ratio %s %.3f\n", algorithm, ours / reference);
        }
        if (ours > 0) {
            std::printf("cycles %s %.0f\n", algorithm, ours / add_ns);
        }
        if (reference > 0) {
            std::printf("reference cycles %s %.0f\n", algorithm, reference / add_ns);
        }
        if (chained > 0) {
            std::printf("cycles %s steps %.1f\n", algorithm, chained / add_ns);
        }
        if (ours <= 0 && chained <= 0) {
            continue;
        }
        if (name == "sha1") {
            print_floor(algorithm, ours, chained,
                        sha1_floor(digest_testing::sha1_chosen_path(), reporter, add_ns));
        } else {
            const double floor = chain_floor(name == "md4" ? md4_step_floor : md5_step_floor);
            print_floor(algorithm, ours, chained,
                        {floor, "integer operations on the critical path", floor});
        }
    }
    for (const Sha1PathName &path : sha1Paths) {
        const double chained = reporter.ns(std::string("steps/") + path.name) / chainSteps;
        if (chained > 0) {
            std::printf("cycles %s steps %.1f\n", path.name, chained / add_ns);
            print_floor(path.name, 0, chained, sha1_floor(path.path, reporter, add_ns));
        }
    }
    return 0;
}

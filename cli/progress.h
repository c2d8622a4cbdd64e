// A long computation in a terminal: its chain of steps run in slices, and
// one line on standard error that shows how far it has come.
#pragma once

#include "engine/passphrase.h"

#include <cstddef>
#include <cstdint>

namespace cli {

// The progress line of one computation. It shows only where its output is
// a terminal, and only once the computation has run for a second; then it
// is written again a few times a second, over itself, until erase.
class ProgressLine {
  public:
    explicit ProgressLine(int output);
    ~ProgressLine() { erase(); }
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    // done of total steps have run: the line says so when it is time.
    void update(std::uint64_t done, std::uint64_t total);
    // Blanks the line and puts the cursor at its start: what is written
    // next takes its place. Nothing when nothing was shown.
    void erase();

    bool shown() const { return width_ > 0; }

  private:
    int output_;
    bool terminal_;
    std::int64_t start_;     // milliseconds of the monotonic clock
    std::int64_t drawn_ = 0; // when the line was last written
    std::size_t width_ = 0;  // the characters on show
};

// The steps of one slice: a few milliseconds of the slowest algorithm, so
// that the line is written on time and the clock is read rarely.
inline constexpr std::uint32_t stepsPerSlice = 1u << 16;

// Runs count of chain's steps (fewer when fewer are left) in slices,
// updating progress after each one with the chain's steps done of all of
// them.
void advance_with_progress(OtpChain &chain, std::uint32_t count, ProgressLine &progress);

} // namespace cli

#include "cli/progress.h"

#include "base/write_all.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <time.h>
#include <unistd.h>

namespace cli {
namespace {

// After this many milliseconds without an end the line shows, and this
// often it is written again.
constexpr std::int64_t showAfter = 1000;
constexpr std::int64_t drawEvery = 250;

// The longest line: the text of two ten-digit numbers fits with room.
constexpr std::size_t lineWidth = 96;

// The monotonic clock, read straight from the C library, which the
// program binds at its start: the first call of a library function that
// is bound when it is first called runs the dynamic linker's resolver,
// and that saves the vector registers on the stack, where the seed hash's
// last block (seed and secret) would then stay. The standard library's
// clocks are such calls.
std::int64_t now_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

} // namespace

ProgressLine::ProgressLine(int output)
    : output_(output), terminal_(::isatty(output) == 1), start_(now_ms()) {}

void ProgressLine::update(std::uint64_t done, std::uint64_t total) {
    if (!terminal_ || total == 0) {
        return;
    }
    const std::int64_t now = now_ms();
    if (now - start_ < showAfter || (shown() && now - drawn_ < drawEvery)) {
        return;
    }
    drawn_ = now;
    // A carriage return, the text, and blanks over the rest of a longer
    // one before; composed here, as the clock is read, without calls that
    // the program binds lazily.
    char line[1 + lineWidth];
    line[0] = '\r';
    const int length =
        std::snprintf(line + 1, lineWidth, "vorlix: computing: step %llu of %llu (%llu%%)",
                      static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
                      static_cast<unsigned long long>(done * 100 / total));
    if (length <= 0 || static_cast<std::size_t>(length) >= lineWidth) {
        return;
    }
    const std::size_t width = static_cast<std::size_t>(length);
    const std::size_t covered = std::max(width, width_);
    std::memset(line + 1 + width, ' ', covered - width);
    base::write_all(output_, std::string_view(line, 1 + covered));
    width_ = covered;
}

void ProgressLine::erase() {
    if (!shown()) {
        return;
    }
    char line[2 + lineWidth];
    line[0] = '\r';
    std::memset(line + 1, ' ', width_);
    line[1 + width_] = '\r';
    base::write_all(output_, std::string_view(line, 2 + width_));
    width_ = 0;
}

void advance_with_progress(OtpChain &chain, std::uint32_t count, ProgressLine &progress) {
    const std::uint64_t total = std::uint64_t{chain.stepsDone()} + chain.stepsLeft();
    while (count > 0 && chain.stepsLeft() > 0) {
        const std::uint32_t ran = chain.advance(count < stepsPerSlice ? count : stepsPerSlice);
        count -= ran;
        progress.update(chain.stepsDone(), total);
    }
}

} // namespace cli

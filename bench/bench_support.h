// What the benchmarks that run the program share: the median of their
// runs, and a configuration folder of the run's own.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace bench_support {

// The middle one of runs (of an even count, the upper of the two); runs
// must not be empty.
inline double median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// A new empty folder that XDG_CONFIG_HOME names from now on, so that no
// profile of the user's is read or written; removed, with whatever the run
// left in it, when this goes.
class ScratchConfigHome {
  public:
    ScratchConfigHome() {
        if (::mkdtemp(folder_) != nullptr) {
            made_ = true;
            ::setenv("XDG_CONFIG_HOME", folder_, 1);
        }
    }
    ScratchConfigHome(const ScratchConfigHome &) = delete;
    ScratchConfigHome &operator=(const ScratchConfigHome &) = delete;
    ~ScratchConfigHome() {
        if (made_) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    // False when no folder could be made; XDG_CONFIG_HOME is then as it was.
    bool made() const { return made_; }

  private:
    char folder_[25] = "/tmp/vorlix-bench-XXXXXX";
    bool made_ = false;
};

} // namespace bench_support

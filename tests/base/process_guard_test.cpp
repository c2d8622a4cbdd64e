// The guard of the process's memory, in a child process of its own: the
// test program itself stays as it was.
#include "base/process_guard.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdlib>

namespace {

TEST(ProcessGuard, MakesTheProcessUndumpableWithNoCoreFile) {
    ASSERT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1) << "the test starts dumpable";
    EXPECT_EXIT(
        {
            const bool guarded = base::guard_process_memory();
            rlimit core{};
            getrlimit(RLIMIT_CORE, &core);
            const bool undumpable = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
            std::exit(guarded && undumpable && core.rlim_cur == 0 && core.rlim_max == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

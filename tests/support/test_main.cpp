#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    eng::log::setEcho(false);
    const int result = RUN_ALL_TESTS();
    // gtest calls a run of nothing a pass: a filter that matches no test name would check nothing and stay green.
    // Listing the tests (as CTest's discovery does) is not a run.
    if (result == 0 && !GTEST_FLAG_GET(list_tests) && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test matches the filter \"%s\"\n", GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    return result;
}

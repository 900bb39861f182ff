#include "platform/core/log.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    eng::log::setEcho(false);
    return RUN_ALL_TESTS();
}

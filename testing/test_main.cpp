// Main for tests without widgets: every test process runs in a home of its own.
#include "testing/testhome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const orvex::test::PrivateHome home;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

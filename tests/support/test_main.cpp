// The main() of every test program but the Qt binder's, which brings its own.
#include <gtest/gtest.h>

#include "support/hermetic_environment.h"

int main(int argc, char** argv) {
    zarvik::test::MakeEnvironmentHermetic();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A test program whose one test cannot run: the tests' main must fail it
// where every test must run, and say "not run" elsewhere (CMakeLists.txt).

#include <gtest/gtest.h>

TEST(SkipProbe, CannotRun)
{
    GTEST_SKIP() << "the probe never runs";
}

TEST(SkipProbe, Runs)
{
    EXPECT_EQ(1 + 1, 2);
}

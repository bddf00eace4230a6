// Runs every test with HOME and XDG_DATA_HOME in a temporary folder of its
// own, made when the test starts and removed when it ends: no test reaches
// the real per-user folder, and neither tests running side by side nor the
// tests of one process share any of it. ctest starts one process per test
// suite (cmake/Modules.cmake), so one test's files must not be the next one's.
//
// A test that cannot run skips, saying why. Where every test must run (the
// test command sets QV_SKIP_IS_FAILURE=1) a skip fails the program; elsewhere
// the program ends with a line that ctest reads as "not run".

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

namespace {

// A death test's child is this program started again by its test; it keeps
// the folder of the test that started it, which removes it.
bool IsDeathTestChild(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test"))
            return true;
    }
    return false;
}

std::filesystem::path TempBase()
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : base;
}

// Gives each test a fresh per-user folder.
class PerTestHome : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        std::string pattern = TempBase() / "qv_test_home_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("No temporary per-user folder for the test");
            std::abort();
        }
        home_ = pattern;
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        std::error_code error;
        std::filesystem::remove_all(home_, error);
        home_.clear();
    }

private:
    std::string home_;
};

// Names each skipped test with its reason; returns how many skipped. A
// program that failed is not called "not run", which would hide the failure.
int ReportSkips(bool skipIsFailure, bool failed)
{
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    int skipped = 0;
    for (int suite = 0; suite < unit.total_test_suite_count(); ++suite) {
        const testing::TestSuite& testSuite = *unit.GetTestSuite(suite);
        for (int test = 0; test < testSuite.total_test_count(); ++test) {
            const testing::TestInfo& info = *testSuite.GetTestInfo(test);
            const testing::TestResult& result = *info.result();
            if (!info.should_run() || !result.Skipped())
                continue;
            ++skipped;
            std::string reason;
            for (int part = 0; part < result.total_part_count(); ++part) {
                if (result.GetTestPartResult(part).skipped())
                    reason = result.GetTestPartResult(part).message();
            }
            std::fprintf(stderr, "%s: %s.%s could not run: %s\n", skipIsFailure ? "FAILED" : "skipped",
                         info.test_suite_name(), info.name(), reason.c_str());
        }
    }
    if (skipped > 0 && (skipIsFailure || !failed))
        std::fprintf(stderr, skipIsFailure ? "%d test(s) could not run where every test must\n"
                                           : "QV_TESTS_NOT_RUN: %d test(s) could not run\n",
                     skipped);
    return skipped;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool deathTestChild = IsDeathTestChild(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (!deathTestChild)
        testing::UnitTest::GetInstance()->listeners().Append(new PerTestHome);
    const int status = RUN_ALL_TESTS();
    if (deathTestChild)
        return status;
    const char* skipIsFailure = getenv("QV_SKIP_IS_FAILURE");
    const bool strict = skipIsFailure != nullptr && std::string_view(skipIsFailure) == "1";
    if (ReportSkips(strict, status != 0) > 0 && strict)
        return 1;
    return status;
}

// Runs every test with HOME and XDG_DATA_HOME in a temporary folder of its
// own, made when the test starts and removed when it ends: no test reaches
// the real per-user folder, and neither tests running side by side nor the
// tests of one process share any of it. ctest starts one process per test
// suite (cmake/Modules.cmake), so one test's files must not be the next one's.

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

}  // namespace

int main(int argc, char** argv)
{
    const bool deathTestChild = IsDeathTestChild(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (!deathTestChild)
        testing::UnitTest::GetInstance()->listeners().Append(new PerTestHome);
    return RUN_ALL_TESTS();
}

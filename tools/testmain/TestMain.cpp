// Runs the tests with HOME and XDG_DATA_HOME in a temporary folder of this
// process, removed at the end: no test reaches the real per-user folder, and
// tests running side by side share none of it. ctest starts one process per
// test, so each test has a folder of its own.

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

}  // namespace

int main(int argc, char** argv)
{
    const bool deathTestChild = IsDeathTestChild(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (deathTestChild)
        return RUN_ALL_TESTS();

    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::string pattern = (error ? std::filesystem::path("/tmp") : base) / "qv_test_home_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("No temporary per-user folder for the tests");
        return 1;
    }
    const std::string home = pattern;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);

    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(home, error);
    return result;
}

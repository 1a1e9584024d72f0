/*
 * Checks that the folder reported for the running program does not follow the working folder, by
 * asking while the process stands in a temporary one.
 */
#include "base/program_folder.hpp"
#include "base/tests/temp_folder.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testing::Temp_Folder;

TEST(Program_Folder, IsTheTestProgramsFolderNotTheWorkingFolder) {
    const fs::path before = fs::current_path();
    Temp_Folder elsewhere;
    fs::current_path(elsewhere.path());
    const Result<fs::path> found = Program_Folder();
    // Goes back before an assertion can leave the test and before the temporary folder is removed.
    fs::current_path(before);
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found.value().is_absolute());
#if defined(_WIN32)
    EXPECT_TRUE(fs::exists(found.value() / "vellicor_base_files_tests.exe"));
#else
    EXPECT_TRUE(fs::exists(found.value() / "vellicor_base_files_tests"));
#endif
    EXPECT_NE(found.value(), elsewhere.path());
}

} // namespace
} // namespace vellicor

#pragma once

// A git repository in a temporary folder whose history a test writes, through the program
// start that the code under test uses too.

#include "app/start_program.hpp"
#include "base/tests/temp_folder.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vellicor::testing {

class Git_Repository {
public:
    // False where git is not installed: the test then skips.
    static bool Git_Available() {
        using namespace std::chrono_literals;
        const Result<Captured_Run> run = Run_And_Capture("git", {"--version"}, {}, 4096, 30s);
        return run && run.value().Exit_Code == 0;
    }

    Git_Repository() { Git({"init", "-q"}); }

    const std::filesystem::path& path() const { return folder_.path(); }

    // Runs git in the repository, as a test user who signs nothing.
    void Git(const std::vector<std::string>& arguments) const {
        using namespace std::chrono_literals;
        std::vector<std::string> all = {"-c", "user.name=Test",
                                        "-c", "user.email=test@localhost",
                                        "-c", "commit.gpgsign=false"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const Result<Captured_Run> run = Run_And_Capture("git", all, path(), 1 << 20, 30s);
        ASSERT_TRUE(run);
        ASSERT_EQ(run.value().Exit_Code, 0) << run.value().Errors;
    }

    // Commits everything in the folder.
    void Commit() const {
        Git({"add", "-A"});
        Git({"commit", "-q", "-m", "step"});
    }

private:
    Temp_Folder folder_;
};

} // namespace vellicor::testing

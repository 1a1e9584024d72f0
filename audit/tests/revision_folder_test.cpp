/*
 * Commits configurations to a throwaway git repository and reads them back by arguments of the
 * form revision:folder, to compare them or to check what a failed read reports. The fixture gives
 * a test its own repository before the body runs. The bodies write files, commit and then read, so
 * the order of the commits decides what HEAD and HEAD~1 mean. The last test asks which arguments
 * count as a revision and needs no repository.
 */
#include "audit/configuration_diff.hpp"
#include "audit/revision_folder.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "audit/tests/git_repository.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace vellicor {
namespace {

using namespace vellicor::testing;

class Revision_Folder_Test : public ::testing::Test {
protected:
    // GTEST_SKIP leaves SetUp and gtest then does not run the body, so a body can use repo_
    // without checking that it holds a value.
    void SetUp() override {
        if (!Git_Repository::Git_Available()) {
            GTEST_SKIP() << "git is not installed";
        }
        repo_.emplace();
    }

    void Commit() { repo_->Commit(); }

    Result<Revision_Folder> Read(const std::string& revision_path) {
        return Read_Revision_Folder(revision_path, repo_->path());
    }

    // Optional because building a Git_Repository already runs git init, which has to wait until
    // SetUp knows that git is there.
    std::optional<Git_Repository> repo_;
};

// Two revisions of one folder compare as two folders would, without a checkout.
TEST_F(Revision_Folder_Test, TwoRevisionsDiffAsTheDeviceSeesThem) {
    Write_Configuration(repo_->path() / "line 1", Clean_Listeners, Clean_Variables);
    Commit();
    std::vector<Listener_Row> inserted = Clean_Listeners;
    // The new first row is disabled and pushes the others down by one. The diff must still pair
    // them up: no entries, the same for the device, and the one row not read listed as row 1.
    inserted.insert(inserted.begin(), {"GGA", Utc_Hours, "0", "N"});
    Write_Configuration(repo_->path() / "line 1", inserted, Clean_Variables);
    Commit();
    const std::string committed = Read_Text(repo_->path() / "line 1" / "NMEA_0183_Set_Access.xml");
    // The working folder changes again: the revisions, not the folder, are compared.
    Write_Configuration(repo_->path() / "line 1", {}, {});

    // HEAD~1 is the commit without the disabled row, HEAD the one with it. The slash that ends the
    // second argument must make no difference.
    Result<Revision_Folder> before = Read("HEAD~1:line 1");
    Result<Revision_Folder> after = Read("HEAD:line 1/");
    ASSERT_TRUE(before) << before.error().pieces.back().literal;
    ASSERT_TRUE(after) << after.error().pieces.back().literal;
    const Result<Configuration_Diff> diff = Diff_Configurations(
        Image_Sources_Of(before.value().Folder()), Image_Sources_Of(after.value().Folder()), '.');
    ASSERT_TRUE(diff);
    EXPECT_TRUE(diff.value().Same_For_Device);
    EXPECT_TRUE(diff.value().Entries.empty()) << Diff_Text(diff.value());
    ASSERT_EQ(diff.value().Not_Read.size(), 1U) << Diff_Text(diff.value());
    EXPECT_EQ(diff.value().Not_Read[0].Subject, "row 1");
    EXPECT_EQ(Read_Text(after.value().Folder() / "NMEA_0183_Set_Access.xml"), committed);

    // A file the revision lacks is missing, as in a folder; the temporary folder goes with it.
    std::filesystem::remove(repo_->path() / "line 1" / "ParGen.xml");
    Commit();
    // Declared outside the block so that the path outlives the Revision_Folder, whose end must
    // remove the folder.
    std::filesystem::path folder;
    {
        Result<Revision_Folder> without = Read("HEAD:line 1");
        ASSERT_TRUE(without);
        folder = without.value().Folder();
        EXPECT_FALSE(std::filesystem::exists(folder / "ParGen.xml"));
        EXPECT_TRUE(std::filesystem::exists(folder / "EtherCAT_Slave.xml"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(Revision_Folder_Test, WhatGitCannotShowFailsWithItsReason) {
    Write_Configuration(repo_->path() / "conf", Clean_Listeners, Clean_Variables);
    Commit();
    struct Case {
        std::string argument;
        int message;
        std::string literal; // how the failure's text starts
    };
    // The first two begin with a dash and are refused before git starts. The others reach git with
    // a slash added to the name, so a path to a file fails as well.
    for (const Case& c : {
             Case{"--output=x:conf", Msg_Revision_Option_Like, "--output=x:conf"},
             Case{"-p:conf", Msg_Revision_Option_Like, "-p:conf"},
             Case{"nobranch:conf", Msg_Revision_Not_Shown, "nobranch:conf/: fatal: "},
             Case{"HEAD:elsewhere", Msg_Revision_Not_Shown, "HEAD:elsewhere/: fatal: "},
             Case{"HEAD:conf/ParGen.xml", Msg_Revision_Not_Shown, "HEAD:conf/ParGen.xml/: fatal"},
         }) {
        SCOPED_TRACE(c.argument);
        Result<Revision_Folder> read = Read(c.argument);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().pieces[0].text_index, c.message);
        EXPECT_TRUE(read.error().pieces[1].literal.starts_with(c.literal))
            << read.error().pieces[1].literal;
    }
    EXPECT_FALSE(std::filesystem::exists(repo_->path() / "x")) << "no option reached git";

    // Outside a repository git says so.
    Temp_Folder outside;
    Result<Revision_Folder> read = Read_Revision_Folder("HEAD:conf", outside.path());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().pieces[0].text_index, Msg_Revision_Not_Shown);
}

TEST(Revision_Folder_Names, AnArgumentWithAColonThatNamesNothingIsARevision) {
    Temp_Folder temp;
    struct Case {
        std::string argument;
        bool revision;
    };
    // A single letter before the colon is a drive when a slash or backslash follows:
    // C:/Projects/line is a folder, D:HEAD:conf a revision. The path may be empty, as in v1.0:.
    for (const Case& c : {
             Case{"HEAD:conf", true},
             Case{"main~2:projects/line 1", true},
             Case{"v1.0:", true},
             Case{"conf", false},
             Case{"C:\\Projects\\line", false}, // a drive letter
             Case{"C:/Projects/line", false},
             Case{"D:HEAD:conf", true},
         }) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(Names_Revision_Folder(c.argument), c.revision);
    }
#if !defined(_WIN32)
    // A folder whose name holds a colon stays a folder.
    std::filesystem::create_directory(temp.path() / "a:b");
    // The folder exists, and that outweighs the colon in its name.
    EXPECT_FALSE(Names_Revision_Folder(Path_Utf8(temp.path() / "a:b")));
#endif
}

} // namespace
} // namespace vellicor

#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testing::Temp_Folder;

class FileIo : public ::testing::Test {
protected:
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }
    Temp_Folder temp_; // gives the owner back the rights a test takes from it
    const fs::path dir_ = temp_.path();
};

TEST_F(FileIo, ReplacesWholeAndLeavesNoTemporary) {
    const auto path = dir_ / "a.xml";
    ASSERT_TRUE(Write_File_Atomic(path, "old"));
    ASSERT_TRUE(Write_File_Atomic(path, "new content"));
    EXPECT_EQ(Read_File(path).value(), "new content");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileIo, MissingFolderFailsAndIsReported) {
    const Status status = Write_File_Atomic(dir_ / "missing" / "a.xml", "x");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().pieces[0].text_index, Msg_File_Not_Writable);
}

TEST_F(FileIo, SeveralFilesAreReplacedTogetherOrNotAtAll) {
    ASSERT_TRUE(Write_File_Atomic(dir_ / "1.bin", "old1"));
    ASSERT_TRUE(Write_File_Atomic(dir_ / "2.bin", "old2"));
    fs::create_directory(dir_ / "3.bin"); // a folder in the way of the third file
    const Status status = Write_Files_Atomic(
        {{dir_ / "1.bin", "new1"}, {dir_ / "2.bin", "new2"}, {dir_ / "3.bin", "new3"}});
    ASSERT_FALSE(status);
    EXPECT_EQ(Read_File(dir_ / "1.bin").value(), "old1");
    EXPECT_EQ(Read_File(dir_ / "2.bin").value(), "old2");
    EXPECT_EQ(Entries(), 3u);

    // A file that did not exist before is taken away again.
    fs::remove(dir_ / "1.bin");
    EXPECT_FALSE(Write_Files_Atomic(
        {{dir_ / "1.bin", "new1"}, {dir_ / "2.bin", "new2"}, {dir_ / "3.bin", "new3"}}));
    EXPECT_FALSE(fs::exists(dir_ / "1.bin"));
    EXPECT_EQ(Read_File(dir_ / "2.bin").value(), "old2");
    EXPECT_EQ(Entries(), 2u);

    fs::remove(dir_ / "3.bin");
    ASSERT_TRUE(Write_Files_Atomic(
        {{dir_ / "1.bin", "new1"}, {dir_ / "2.bin", "new2"}, {dir_ / "3.bin", "new3"}}));
    EXPECT_EQ(Read_File(dir_ / "2.bin").value(), "new2");
    EXPECT_EQ(Entries(), 3u); // no second names left behind
}

TEST_F(FileIo, ReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    ASSERT_TRUE(Write_File_Atomic(dir_ / "a.xml", "old"));
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(Write_File_Atomic(dir_ / "a.xml", "new"));
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(Read_File(dir_ / "a.xml").value(), "old");
}

TEST_F(FileIo, OnlyAPathWithNothingThereIsMissing) {
    EXPECT_TRUE(Path_Missing(dir_ / "none"));
    EXPECT_FALSE(Path_Missing(dir_)); // a folder in place of a file is reported, not defaulted
    ASSERT_TRUE(Write_File_Atomic(dir_ / "a.xml", "x"));
    EXPECT_FALSE(Path_Missing(dir_ / "a.xml"));
    EXPECT_FALSE(Read_File(dir_)); // and reading it says why
}

TEST_F(FileIo, ReadingAMissingFileFails) {
    const auto content = Read_File(dir_ / "none");
    ASSERT_FALSE(content);
    EXPECT_EQ(content.error().pieces[0].text_index, Msg_File_Not_Readable);
}

} // namespace
} // namespace vellicor

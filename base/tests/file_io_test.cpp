#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/text_rules.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testing::Entry_Names;
using testing::Temp_Folder;
using testing::Write_Text;

// A process id no system hands out (above the largest pid_max), so its leftovers are dead.
constexpr const char* Dead_Writer = "4294967";

// Takes the last piece of the message, where the tests expect the cause; pieces[0] identifies the
// message itself. Success gives an empty string, so a search for a word in it fails, and a save
// that wrongly succeeds is noticed too.
std::string Reason(const Status& status) {
    return status ? std::string{} : status.error().pieces.back().literal;
}

template <class T>
std::string Reason(const Result<T>& result) {
    return result ? std::string{} : result.error().pieces.back().literal;
}

// Uses the same two names as the old sets written by the tests, so saving it replaces files and
// adds none.
const std::vector<Named_Content> New_Set{{"bank1.bin", "new1"}, {"bank2.bin", "new2"}};

// Each test gets a fresh fixture object and with it its own folder. The members are initialised in
// the order declared, dir_ from temp_ and bin_ from dir_, so that order must stay. The folder bin_
// is not created here; some tests rely on the first save to make it.
class FileIo : public ::testing::Test {
protected:
    // Puts the cause of a failed read between angle brackets instead of failing, so a comparison
    // that does not hold prints why the file could not be read.
    std::string Text(const fs::path& path) const {
        const Result<std::string> text = Read_File(path);
        return text ? text.value() : "<" + Reason(text) + ">";
    }
    Temp_Folder temp_; // gives the owner back the rights a test takes from it
    const fs::path dir_ = temp_.path();
    const fs::path bin_ = dir_ / "bin";
};

TEST_F(FileIo, ReplacesWholeAndLeavesNoTemporary) {
    const auto path = dir_ / "a.xml";
    ASSERT_TRUE(Write_File_Atomic(path, "old"));
    ASSERT_TRUE(Write_File_Atomic(path, "new content"));
    EXPECT_EQ(Text(path), "new content");
    // The listing covers the whole folder, so a temporary under whatever name would show up here.
    EXPECT_EQ(Entry_Names(dir_), std::vector<std::string>{"a.xml"});
}

TEST_F(FileIo, MissingFolderFailsAndIsReported) {
    // The parent folder does not exist: the writer must report that and not create it.
    const Status status = Write_File_Atomic(dir_ / "missing" / "a.xml", "x");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().pieces[0].text_index, Msg_File_Not_Writable);
}

TEST_F(FileIo, ReadsOnlyWhatIsThereAndSaysWhyNot) {
    Write_Text(dir_ / "big.xml", "");
    // One byte over the limit is the smallest size refused; exact.xml below, at the limit itself,
    // must still be read in full.
    fs::resize_file(dir_ / "big.xml", Max_Input_File_Size + 1); // sparse: costs no disk
    fs::create_directory(dir_ / "folder.xml");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {{"none.xml", ""}, {"folder.xml", "folder"}, {"big.xml", "larger than 64 MiB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<std::string> read = Read_File(dir_ / c.name);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().pieces[0].text_index, Msg_File_Not_Readable);
        EXPECT_NE(Reason(read).find(c.reason), std::string::npos) << Reason(read);
    }
    // Path_Missing separates a file that is absent from one that is there but cannot be read,
    // although Read_File fails for both with the same message.
    EXPECT_TRUE(Path_Missing(dir_ / "none.xml"));
    EXPECT_FALSE(Path_Missing(dir_ / "folder.xml")); // reported, not defaulted
    Write_Text(dir_ / "exact.xml", "");
    fs::resize_file(dir_ / "exact.xml", Max_Input_File_Size);
    EXPECT_EQ(Read_File(dir_ / "exact.xml").value().size(), Max_Input_File_Size);
}

TEST_F(FileIo, FileSetIsReplacedAndExtraEntriesStay) {
    // The folder bin_ does not exist yet, so this first save has to create it along with the
    // files.
    ASSERT_TRUE(Replace_File_Set(bin_, {{"bank1.bin", "old1"}, {"bank2.bin", "old2"}}));
    ASSERT_TRUE(Replace_File_Set(bin_, New_Set)); // exchanged where the platform can
    EXPECT_EQ(Text(bin_ / "bank1.bin"), "new1");
    EXPECT_EQ(Text(bin_ / "bank2.bin"), "new2");
    // Beside "bin" only the set's lock file, which stays.
    EXPECT_EQ(Entry_Names(dir_), (std::vector<std::string>{".vlc-set.lock", "bin"}));

    // Exchanging the whole folder would carry notes.txt away with the old one, so an entry outside
    // the set forces the slower way.
    Write_Text(bin_ / "notes.txt", "mine"); // moved file by file under a journal instead
    ASSERT_TRUE(Replace_File_Set(bin_, {{"bank1.bin", "3"}, {"bank2.bin", "4"}}));
    EXPECT_EQ(Text(bin_ / "bank1.bin"), "3");
    EXPECT_EQ(Text(bin_ / "notes.txt"), "mine");
    EXPECT_EQ(Entry_Names(bin_), (std::vector<std::string>{"bank1.bin", "bank2.bin", "notes.txt"}));
    EXPECT_EQ(Entry_Names(dir_), (std::vector<std::string>{".vlc-set.lock", "bin"}));
}

// Builds the state between two renames: bank1.bin is already new in bin_, bank2.bin is still old
// there, and its new content waits in the set folder. The journal holds that folder's bare name
// and a newline. Completing has to move the waiting file, then leave neither journal nor set
// folder behind.
TEST_F(FileIo, CutOffJournalSaveIsCompletedBeforeReading) {
    ASSERT_TRUE(Replace_File_Set(bin_, {{"bank1.bin", "old1"}, {"bank2.bin", "old2"}}));
    // A writer died after its journal and the first rename.
    const std::string set_name = std::string(".vlc") + Dead_Writer + "-7.set";
    fs::create_directory(dir_ / set_name);
    // Already renamed, hence missing from the set folder; completing must accept that and not
    // treat the set as damaged.
    Write_Text(bin_ / "bank1.bin", "new1");
    Write_Text(dir_ / set_name / "bank2.bin", "new2");
    Write_Text(bin_ / ".vlc-set.journal", set_name + "\n");
    ASSERT_TRUE(Complete_File_Set(bin_));
    EXPECT_EQ(Text(bin_ / "bank2.bin"), "new2");
    EXPECT_EQ(Entry_Names(bin_), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
    EXPECT_EQ(Entry_Names(dir_), (std::vector<std::string>{".vlc-set.lock", "bin"}));
}

// A cut-off commit whose new file cannot take its place (here a folder stands there; on Windows
// another program's open) is undone instead: the old files come back from where they stepped
// aside, and the journal goes.
TEST_F(FileIo, CutOffJournalSaveThatCannotBeCompletedIsUndone) {
    ASSERT_TRUE(Replace_File_Set(bin_, {{"bank1.bin", "old1"}}));
    const std::string staging = std::string(".vlc") + Dead_Writer + "-7.set";
    const std::string aside = std::string(".vlc") + Dead_Writer + "-8.set";
    fs::create_directory(dir_ / staging);
    fs::create_directory(dir_ / aside);
    fs::rename(bin_ / "bank1.bin", dir_ / aside / "bank1.bin");
    Write_Text(bin_ / "bank1.bin", "new1");           // placed before the cut
    Write_Text(dir_ / staging / "bank2.bin", "new2"); // still to be placed
    fs::create_directory(bin_ / "bank2.bin");         // but nothing can take that name
    Write_Text(bin_ / ".vlc-set.journal", staging + "\n" + aside + "\nbank1.bin\nbank2.bin\n");
    ASSERT_TRUE(Complete_File_Set(bin_));
    EXPECT_EQ(Text(bin_ / "bank1.bin"), "old1");
    EXPECT_EQ(Entry_Names(bin_), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
    EXPECT_EQ(Entry_Names(dir_), (std::vector<std::string>{".vlc-set.lock", "bin"}));
}

// A journal may name nothing but a set folder directly beside bin_, in the form of
// ".vlc4294967-7.set". Here ".vlc7-1.tmp" has the wrong ending and ".vlc7.set" lacks the second
// number, while others use a path instead of a bare name. Each user folder holds a bank1.bin, so
// following such a journal would show twice: in the content of bin_ and in the user's file gone
// from its place.
TEST_F(FileIo, JournalNamingAnythingButASetFolderIsDroppedAndUserFilesStay) {
    ASSERT_TRUE(Replace_File_Set(bin_, {{"bank1.bin", "old1"}, {"bank2.bin", "old2"}}));
    // The user's own files, each in a folder a journal might try to name.
    const std::vector<std::string> user_folders{"elsewhere", "photos", ".vlc7-1.tmp", "set",
                                                ".vlc7.set"};
    for (const std::string& folder : user_folders) {
        fs::create_directory(dir_ / folder);
        Write_Text(dir_ / folder / "bank1.bin", "the user's " + folder);
    }
    const std::vector<std::string> journal_names{
        "../elsewhere",  "photos", ".vlc7-1.tmp", "set", ".vlc7.set", Path_Utf8(dir_ / "elsewhere"),
        "bin/../photos", ""};
    for (const std::string& named : journal_names) {
        SCOPED_TRACE("journal naming '" + named + "'");
        Write_Text(bin_ / ".vlc-set.journal", named + "\n");
        // A journal that is not accepted is no error: the call succeeds and removes it, which is
        // why each round writes a new one.
        ASSERT_TRUE(Complete_File_Set(bin_));
        EXPECT_EQ(Text(bin_ / "bank1.bin"), "old1");
        EXPECT_FALSE(fs::exists(bin_ / ".vlc-set.journal"));
        for (const std::string& folder : user_folders) {
            EXPECT_EQ(Text(dir_ / folder / "bank1.bin"), "the user's " + folder);
        }
    }
}

TEST_F(FileIo, ASetSaveWaitsForTheOneUnderWayAndThenSaysSo) {
    ASSERT_TRUE(Replace_File_Set(bin_, {{"bank1.bin", "old1"}, {"bank2.bin", "old2"}}));
    std::string reason;
    {
        // Stands in for another process by holding the set's lock until the block ends. The lock
        // therefore has to keep out a second holder within the same process as well.
        File_Lock other_writer;
        ASSERT_EQ(other_writer.Take(File_Set_Lock_Path(bin_), std::chrono::milliseconds(0), reason),
                  File_Lock::Outcome::Taken);
        // Waits up to 50 ms for the lock, then gives up with the busy message before any file of
        // the set is touched.
        const Status waited = Replace_File_Set(bin_, New_Set, std::chrono::milliseconds(50));
        ASSERT_FALSE(waited);
        EXPECT_EQ(waited.error().pieces[0].text_index, Msg_File_Set_Busy);
        EXPECT_EQ(Text(bin_ / "bank1.bin"), "old1");
        // While the lock is held, a journal may belong to a save still under way, so completing
        // must neither act on it nor remove it.
        Write_Text(bin_ / ".vlc-set.journal", ".vlc4294967-9.set\n");
        const Status completing = Complete_File_Set(bin_, std::chrono::milliseconds(50));
        ASSERT_FALSE(completing);
        EXPECT_EQ(completing.error().pieces[0].text_index, Msg_File_Set_Busy);
        EXPECT_TRUE(fs::exists(bin_ / ".vlc-set.journal"));
    }
    // With the lock free the save succeeds, although the journal planted above names a set folder
    // that does not exist, and that journal is gone afterwards.
    ASSERT_TRUE(Replace_File_Set(bin_, New_Set, std::chrono::milliseconds(50)));
    EXPECT_EQ(Text(bin_ / "bank1.bin"), "new1");
    EXPECT_EQ(Entry_Names(bin_), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
}

// Two rules meet here. A single-file save clears temporaries of dead processes from its folder but
// leaves set folders alone. A set save holds the set lock, so it may clear set folders beside bin_
// and temporaries inside it whatever process id they carry. A temporary beside bin_ with a running
// id must stay, because the set lock says nothing about single-file saves.
TEST_F(FileIo, LaterSaveRemovesWhatDeadWritersLeft) {
    const std::string dead_temporary = std::string(".vlc") + Dead_Writer + "-1.tmp";
    const std::string dead_set = std::string(".vlc") + Dead_Writer + "-2.set";
    // Named after a process that runs (this one), as a writer of another process-id namespace
    // may be: the set lock, not the id, tells that no set writer is at work.
    const std::string live_id = std::to_string(::getpid());
    const std::string live_set = ".vlc" + live_id + "-3.set";
    const std::string live_temporary = ".vlc" + live_id + "-4.tmp";
    fs::create_directory(bin_);
    Write_Text(dir_ / dead_temporary, "half");
    for (const std::string& set : {dead_set, live_set}) {
        fs::create_directory(dir_ / set);
        Write_Text(dir_ / set / "bank1.bin", "half");
    }
    Write_Text(bin_ / dead_temporary, "half");
    Write_Text(bin_ / live_temporary, "half");
    Write_Text(dir_ / live_temporary, "a single-file save may still be at work");
    // Shares the beginning and the ending of a temporary's name but has no process id and number,
    // so cleaning must pass over it.
    Write_Text(dir_ / ".vlc-look-alike.tmp", "not ours");

    ASSERT_TRUE(Write_File_Atomic(dir_ / "a.xml", "x"));
    EXPECT_FALSE(fs::exists(dir_ / dead_temporary));
    EXPECT_TRUE(fs::exists(dir_ / dead_set)); // only a set save may take a set folder
    ASSERT_TRUE(Replace_File_Set(bin_, New_Set));
    // The names are in byte order: '-' sorts before the digits, so the two names starting ".vlc-"
    // come before the one with a process id.
    EXPECT_EQ(Entry_Names(dir_), (std::vector<std::string>{".vlc-look-alike.tmp", ".vlc-set.lock",
                                                           live_temporary, "a.xml", "bin"}));
    EXPECT_EQ(Entry_Names(bin_), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
}

TEST_F(FileIo, NamesBeyondAsciiReachTheSystemAsTheyAre) {
    // The name mixes characters of two, three and four bytes in UTF-8; the last one takes a
    // surrogate pair in UTF-16. A conversion through a code page would lose some of them.
    const std::string name = "Gr\u00fc\u00dfe \u20ac\U0001F600.xml";
    ASSERT_TRUE(Write_File_Atomic(Join_Path(dir_, name), "x"));
    ASSERT_TRUE(Write_File_Atomic(Join_Path(dir_, name), "y"));
    EXPECT_EQ(Text(Join_Path(dir_, name)), "y");
    // A single entry after two saves shows that both reached the same name and the second replaced
    // the first.
    ASSERT_EQ(Entry_Names(dir_).size(), 1u);
    EXPECT_EQ(Path_Utf8(fs::directory_iterator(dir_)->path().filename()), name);
    fs::create_directory(Join_Path(dir_, "\u00c4rger"));
    EXPECT_EQ(List_Visible_Folders(dir_), std::vector<std::string>{"\u00c4rger"});
}

TEST_F(FileIo, ListsVisibleFoldersOnly) {
    fs::create_directory(dir_ / "Alpha");
    fs::create_directory(dir_ / "Beta");
    Write_Text(dir_ / "plain.txt", "");
#if defined(_WIN32)
    fs::create_directory(dir_ / "Hidden");
    fs::create_directory(dir_ / "System");
    ASSERT_TRUE(::SetFileAttributesW((dir_ / "Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(::SetFileAttributesW((dir_ / "System").c_str(), FILE_ATTRIBUTE_SYSTEM));
    // On Windows the attributes decide, never the name (Wine shows dot names as hidden, so the
    // listing of one is not tested here).
    EXPECT_FALSE(Name_Hides_Folder(".dot"));
    const std::vector<std::string> expected{"Alpha", "Beta"};
#else
    fs::create_directory(dir_ / ".hidden");
    EXPECT_TRUE(Name_Hides_Folder(".hidden"));
    const std::vector<std::string> expected{"Alpha", "Beta"};
#endif
    std::vector<std::string> names = List_Visible_Folders(dir_);
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(List_Visible_Folders(dir_ / "none").empty());
}

// Starts each test with a saved file and a saved set, the state that a failing save has to leave
// as it was. From here on dir_ holds the lock file, a.xml and bin. The work is done in SetUp
// because the ASSERT macros return from the function and cannot be used in a constructor.
class FileIoOldFiles : public FileIo {
protected:
    void SetUp() override {
        ASSERT_TRUE(Write_File_Atomic(dir_ / "a.xml", "old"));
        ASSERT_TRUE(Replace_File_Set(bin_, {{"bank1.bin", "old1"}, {"bank2.bin", "old2"}}));
    }
};

TEST_F(FileIoOldFiles, SetWithSomethingElseInAFilesPlaceIsRefusedWhole) {
    fs::remove(bin_ / "bank2.bin");
    fs::create_directory(bin_ / "bank2.bin");
    const Status status = Replace_File_Set(bin_, New_Set);
    EXPECT_NE(Reason(status).find("folder"), std::string::npos) << Reason(status);
    EXPECT_EQ(Text(bin_ / "bank1.bin"), "old1");
    EXPECT_EQ(Entry_Names(dir_), (std::vector<std::string>{".vlc-set.lock", "a.xml", "bin"}));
}

// A set lock that cannot be taken because of what stands at its path says so; it is never
// taken for free (a second build would run beside the holder of the real one), and never blames
// the folder's rights.
TEST_F(FileIoOldFiles, SetLockPathThatHoldsNoLockFileIsNamedAndTheSetStands) {
    const fs::path lock = File_Set_Lock_Path(bin_);
    std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"folder", [&] { fs::create_directory(lock); }},
    };
#if !defined(_WIN32) // Wine makes no symbolic links; Windows has no FIFOs
    cases.emplace_back("link", [&] { fs::create_symlink("gone", lock); });
    cases.emplace_back("link", [&] {
        Write_Text(dir_ / "other.lock", "");
        fs::create_symlink("other.lock", lock);
    });
    cases.emplace_back("FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); });
#endif
    for (const auto& [reason, make] : cases) {
        SCOPED_TRACE(reason);
        fs::remove_all(lock);
        make();
        const Status status = Replace_File_Set(bin_, New_Set, std::chrono::milliseconds(50));
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().pieces[0].text_index, Msg_Lock_File_Blocked);
        EXPECT_TRUE(Reason(status).starts_with(Path_Utf8(lock) + ": ")) << Reason(status);
        EXPECT_NE(Reason(status).find(reason), std::string::npos) << Reason(status);
        EXPECT_EQ(Text(bin_ / "bank1.bin"), "old1");
        Write_Text(bin_ / ".vlc-set.journal", ".vlc4294967-9.set\n");
        const Status completing = Complete_File_Set(bin_, std::chrono::milliseconds(50));
        ASSERT_FALSE(completing);
        EXPECT_EQ(completing.error().pieces[0].text_index, Msg_Lock_File_Blocked);
        fs::remove(bin_ / ".vlc-set.journal");
    }
    EXPECT_FALSE(fs::exists(dir_ / "gone"));
    fs::remove_all(lock);
    ASSERT_TRUE(Replace_File_Set(bin_, New_Set));
    EXPECT_EQ(Text(bin_ / "bank1.bin"), "new1");
}

#if defined(_WIN32)

TEST_F(FileIo, ReaderRefusesADeviceWithoutWaiting) {
    const Result<std::string> read = Read_File("NUL");
    ASSERT_FALSE(read);
    EXPECT_NE(Reason(read).find("device"), std::string::npos) << Reason(read);
}

// A rename refused after the new file is written (another program holds the old file open
// without sharing) leaves the old file and no temporary.
TEST_F(FileIoOldFiles, RenameFailureLeavesNoTemporary) {
    // A share mode of 0 keeps others from opening, renaming over or deleting the file while the
    // handle is open. The handle is closed before the checks, since reading the file would be
    // refused too.
    const HANDLE held = ::CreateFileW((dir_ / "a.xml").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Status status = Write_File_Atomic(dir_ / "a.xml", "new");
    ::CloseHandle(held);
    EXPECT_FALSE(status);
    EXPECT_EQ(Text(dir_ / "a.xml"), "old");
    EXPECT_EQ(Entry_Names(dir_), (std::vector<std::string>{".vlc-set.lock", "a.xml", "bin"}));
}

// A bank held open by another program as a plain open does (sharing reading and writing, not
// deletion) stops the set's save before any new file is in place: the old set stands whole and
// nothing is left. Once it is closed, the next save goes through.
TEST_F(FileIoOldFiles, SetWithAFileHeldOpenStaysWholeAndOld) {
    Write_Text(bin_ / "notes.txt", "mine"); // the set is moved file by file under its journal
    const HANDLE held =
        ::CreateFileW((bin_ / "bank2.bin").c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Status status = Replace_File_Set(bin_, New_Set);
    ::CloseHandle(held);
    EXPECT_FALSE(status);
    EXPECT_NE(Reason(status).find("bank2.bin"), std::string::npos) << Reason(status);
    EXPECT_EQ(Text(bin_ / "bank1.bin"), "old1");
    EXPECT_EQ(Text(bin_ / "bank2.bin"), "old2");
    EXPECT_EQ(Entry_Names(bin_), (std::vector<std::string>{"bank1.bin", "bank2.bin", "notes.txt"}));
    EXPECT_EQ(Entry_Names(dir_), (std::vector<std::string>{".vlc-set.lock", "a.xml", "bin"}));
    ASSERT_TRUE(Replace_File_Set(bin_, New_Set));
    EXPECT_EQ(Text(bin_ / "bank2.bin"), "new2");
}

// A file its owner marked read-only is refused by name, before any file of a set is replaced,
// and keeps its mark.
TEST_F(FileIoOldFiles, ReadOnlyFilesAreRefusedByName) {
    ASSERT_TRUE(::SetFileAttributesW((bin_ / "bank2.bin").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(::SetFileAttributesW((dir_ / "a.xml").c_str(), FILE_ATTRIBUTE_READONLY));
    const Status set = Replace_File_Set(bin_, New_Set);
    const Status file = Write_File_Atomic(dir_ / "a.xml", "new");
    for (const Status* status : {&set, &file}) {
        ASSERT_FALSE(*status);
        EXPECT_EQ(status->error().pieces.front().text_index, Msg_File_Read_Only);
    }
    EXPECT_EQ(Reason(set), (bin_ / "bank2.bin").string());
    EXPECT_EQ(Reason(file), (dir_ / "a.xml").string());
    EXPECT_EQ(Text(bin_ / "bank1.bin"), "old1");
    EXPECT_EQ(Text(dir_ / "a.xml"), "old");
    EXPECT_NE(::GetFileAttributesW((bin_ / "bank2.bin").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(Entry_Names(dir_), (std::vector<std::string>{".vlc-set.lock", "a.xml", "bin"}));
    for (const fs::path& path : {bin_ / "bank2.bin", dir_ / "a.xml"}) {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// Folders named the Windows way keep their meaning: a share keeps its server, the "\\?\" form
// becomes the plain path it names (the long one where no plain path names it), and the folder
// reads as the plain one.
TEST_F(FileIo, FullPathsKeepSharesAndTheLongForm) {
    const std::wstring plain = dir_.wstring();
    const std::wstring long_name = plain + L"\\" + std::wstring(250, L'n') + L"\\bin";
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"\\\\server\\share\\Line1", L"\\\\server\\share\\Line1"},
        {L"\\\\server\\share\\Line1\\", L"\\\\server\\share\\Line1"},
        {L"\\\\server\\share\\a\\..\\Line1", L"\\\\server\\share\\Line1"},
        {L"\\\\?\\UNC\\server\\share\\Line1", L"\\\\server\\share\\Line1"},
        {L"\\\\?\\" + plain + L"\\bin", plain + L"\\bin"},
        {L"\\\\?\\" + plain + L"\\bin.", L"\\\\?\\" + plain + L"\\bin."},
        {L"\\\\?\\" + long_name, L"\\\\?\\" + long_name},
        {L"C:\\", L"C:\\"},
    };
    for (const auto& [given, full] : cases) {
        EXPECT_EQ(Full_Path(given).wstring(), full);
    }
    ASSERT_TRUE(Write_File_Atomic(dir_ / "a.xml", "plain"));
    const fs::path long_form = L"\\\\?\\" + plain;
    EXPECT_TRUE(Folder_Exists(long_form));
    EXPECT_EQ(Text(Full_Path(long_form) / "a.xml"), "plain");
    EXPECT_TRUE(Names_One_Entry(long_form / "a.xml", dir_ / "A.XML"));
}

// A folder deeper than the plain form reaches is named in the "\\?\" form and replaced as any.
TEST_F(FileIo, LongFolderPathsAreReachedThroughTheLongForm) {
    fs::path plain = dir_;
    for (int level = 0; level < 3; ++level) {
        plain /= std::wstring(100, static_cast<wchar_t>(L'a' + level));
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + plain.wstring()).c_str(), nullptr));
    }
    const fs::path full = Full_Path(plain);
    EXPECT_EQ(full.wstring(), L"\\\\?\\" + plain.wstring());
    EXPECT_TRUE(Folder_Exists(full));
    ASSERT_TRUE(Replace_File_Set(full / "bin", New_Set))
        << Reason(Replace_File_Set(full / "bin", New_Set));
    ASSERT_TRUE(Replace_File_Set(full / "bin", {{"bank1.bin", "3"}, {"bank2.bin", "4"}}));
    EXPECT_EQ(Text(full / "bin" / "bank2.bin"), "4");
    ASSERT_TRUE(Write_File_Atomic(full / "a.xml", "long"));
    EXPECT_EQ(Text(full / "a.xml"), "long");
    EXPECT_TRUE(Names_One_Entry(full / "A.XML", Full_Path(plain / "a.xml")));
    // Nothing left beside the set: the system lists what the runtime's listing cannot reach.
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((full.wstring() + L"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        names.push_back(fs::path(found.cFileName).string());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", ".vlc-set.lock", "a.xml", "bin"}));
    // The runtime cannot remove what it cannot list: the test clears its deep folders itself.
    const auto remove_all = [](const auto& self, const std::wstring& folder) -> void {
        WIN32_FIND_DATAW entry{};
        const HANDLE entries = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
        for (bool more = entries != INVALID_HANDLE_VALUE; more;
             more = ::FindNextFileW(entries, &entry) != 0) {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                self(self, folder + L"\\" + name);
            } else {
                ::DeleteFileW((folder + L"\\" + name).c_str());
            }
        }
        ::FindClose(entries);
        ::RemoveDirectoryW(folder.c_str());
    };
    remove_all(remove_all, L"\\\\?\\" + (dir_ / std::wstring(100, L'a')).wstring());
}

TEST_F(FileIo, ReplacedFileKeepsItsAttributes) {
    const fs::path path = dir_ / "a.xml";
    ASSERT_TRUE(Write_File_Atomic(path, "old"));
    // The replacement is a new file with attributes of its own, so the writer has to carry the old
    // ones over.
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(Write_File_Atomic(path, "new"));
    EXPECT_EQ(Text(path), "new");
    EXPECT_NE(::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

#else

// Runs `save` in a child process whose files may not grow past a few bytes; true when it
// reported the failure.
template <class Save>
bool Fails_On_Full_Disk(Save save) {
    // The size limit and the ignored signal last as long as the process, so they are set in a
    // child and the tests after this one are unaffected.
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        // At 16 bytes the one-byte bank1.bin still fits, while the 4096-byte content fails during
        // the write.
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(save() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit code 1 means that the save returned a failure; a child ended by a signal does not count
    // as one.
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(FileIoOldFiles, FullDiskKeepsThem) {
    const std::string big(4096, 'n');
    EXPECT_TRUE(Fails_On_Full_Disk([&] { return bool(Write_File_Atomic(dir_ / "a.xml", big)); }));
    // The first file can be written and the second cannot, so the save fails midway and bank1.bin
    // must still read "old1".
    EXPECT_TRUE(Fails_On_Full_Disk([&] {
        return bool(Replace_File_Set(bin_, {{"bank1.bin", "n"}, {"bank2.bin", big}}));
    }));
    EXPECT_EQ(Text(dir_ / "a.xml"), "old");
    EXPECT_EQ(Text(bin_ / "bank1.bin"), "old1");
    EXPECT_EQ(Entry_Names(dir_), (std::vector<std::string>{".vlc-set.lock", "a.xml", "bin"}));
    EXPECT_EQ(Entry_Names(bin_), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
}

// Runs `save` with `folder` made read-only and returns its result. Root writes into read-only
// folders, so then a child process gives up root for an ordinary user who owns the test folder.
template <class Save>
bool Save_Into_Read_Only(const fs::path& root, const fs::path& folder, Save save) {
    // Entries can still be listed and opened, but none can be created, renamed or removed in the
    // folder.
    const auto read_only = fs::perms::owner_read | fs::perms::owner_exec;
    if (::geteuid() != 0) {
        fs::permissions(folder, read_only);
        const bool saved = save();
        fs::permissions(folder, fs::perms::owner_all);
        return saved;
    }
    constexpr uid_t Nobody = 65534;
    // The paths are gathered first and their owner changed afterwards; lchown changes a link
    // itself, not the file it leads to.
    std::vector<fs::path> owned{root};
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        owned.push_back(entry.path());
    }
    for (const fs::path& path : owned) {
        EXPECT_EQ(::lchown(path.c_str(), Nobody, Nobody), 0);
    }
    // Giving up root cannot be undone, so it happens in a child and the parent stays able to clean
    // up.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Exit code 2 keeps this failure apart from a refused save, which gives 1.
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) {
            ::_exit(2);
        }
        fs::permissions(folder, read_only);
        ::_exit(save() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not give up root";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FileIoOldFiles, ReadOnlyFolderKeepsThem) {
    EXPECT_FALSE(Save_Into_Read_Only(dir_, dir_, [&] {
        // The second save runs when the first has failed, so a false result means that both were
        // refused.
        return Write_File_Atomic(dir_ / "a.xml", "new") || Replace_File_Set(bin_, New_Set);
    }));
    // A read-only "bin" in a writable configuration folder is not exchanged either.
    EXPECT_FALSE(
        Save_Into_Read_Only(dir_, bin_, [&] { return bool(Replace_File_Set(bin_, New_Set)); }));
    EXPECT_EQ(Text(dir_ / "a.xml"), "old");
    EXPECT_EQ(Text(bin_ / "bank2.bin"), "old2");
    EXPECT_EQ(Entry_Names(dir_), (std::vector<std::string>{".vlc-set.lock", "a.xml", "bin"}));
    EXPECT_EQ(Entry_Names(bin_), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
}

// A read-only configuration folder around a writable "bin", with the set's lock file from an
// earlier save or without one: the message says that this folder must be writable, not which
// internal set folder could not be made in it.
TEST_F(FileIoOldFiles, ReadOnlyFolderAroundTheSetIsNamed) {
    for (const bool lock_file_left : {true, false}) {
        SCOPED_TRACE(lock_file_left ? "lock file left" : "no lock file");
        if (!lock_file_left) {
            // Without it the save would have to create the lock file as well, which the read-only
            // folder also refuses; the message must be the same.
            fs::remove(File_Set_Lock_Path(bin_));
        }
        // The lambda returns true for the expected failure, the reverse of the other callers. The
        // checks are folded into one value because it may run in a child, where a failed EXPECT
        // would not reach the parent's test result.
        EXPECT_TRUE(Save_Into_Read_Only(dir_, dir_, [&] {
            const Status status = Replace_File_Set(bin_, New_Set);
            return !status && status.error().pieces[0].text_index == Msg_Conf_Folder_Not_Writable &&
                   Reason(status) == Path_Utf8(dir_) + ": " + std::strerror(EACCES);
        }));
        EXPECT_EQ(Text(bin_ / "bank2.bin"), "old2");
    }
}

// A rename refused after the new file is written (the sticky bit on the folder, the old file
// another user's) leaves the old file and no temporary.
TEST_F(FileIoOldFiles, RenameFailureLeavesNoTemporary) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs a file of another user, so only root runs it";
    }
    constexpr uid_t Nobody = 65534;
    // Everyone may create files here, but the sticky bit lets an entry be replaced only by its
    // owner, the folder's owner or root. The child can therefore write its temporary, and the
    // rename over root's a.xml fails with EPERM.
    fs::permissions(dir_, fs::perms::all | fs::perms::sticky_bit);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) {
            ::_exit(2);
        }
        const Status status = Write_File_Atomic(dir_ / "a.xml", "new");
        ::_exit(!status && Reason(status).ends_with(std::strerror(EPERM)) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Replacing the permissions also takes the sticky bit away again.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the rename was not refused";
    EXPECT_EQ(Text(dir_ / "a.xml"), "old");
    EXPECT_EQ(Entry_Names(dir_), (std::vector<std::string>{".vlc-set.lock", "a.xml", "bin"}));
}

// Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never ends, so
// the reader has to decide by file type before it reads. A link is judged by its target: the one
// to a regular file is read.
TEST_F(FileIo, ReaderRefusesSpecialFilesWithoutWaiting) {
    ASSERT_EQ(::mkfifo((dir_ / "fifo.xml").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir_ / "zero.xml");
    Write_Text(dir_ / "real.xml", "text");
    fs::create_symlink("real.xml", dir_ / "link.xml");
    for (const char* name : {"fifo.xml", "zero.xml"}) {
        SCOPED_TRACE(name);
        const Result<std::string> read = Read_File(dir_ / name);
        ASSERT_FALSE(read);
        EXPECT_NE(Reason(read).find("not a regular file"), std::string::npos) << Reason(read);
    }
    EXPECT_EQ(Text(dir_ / "link.xml"), "text");
}

TEST_F(FileIo, WriterReplacesOnlyRegularFiles) {
    ASSERT_EQ(::mkfifo((dir_ / "fifo.xml").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.xml");
    // The two links point at each other, so neither leads to a file.
    fs::create_symlink("loop2.xml", dir_ / "loop1.xml");
    fs::create_symlink("loop1.xml", dir_ / "loop2.xml");
    std::vector<std::pair<std::string, std::string>> refused{
        {"fifo.xml", "FIFO"}, {"folder.xml", "folder"}, {"loop1.xml", "link loop"}};
    if (::geteuid() == 0) { // only root makes device nodes; this one is /dev/null's twin
        ASSERT_EQ(::mknod((dir_ / "device.xml").c_str(), S_IFCHR | 0600, ::makedev(1, 3)), 0);
        refused.emplace_back("device.xml", "device");
    }
    for (const auto& [name, reason] : refused) {
        SCOPED_TRACE(name);
        // symlink_status does not follow links, so the type compared is that of the entry itself;
        // a writer that renamed over it would turn it into a regular file.
        const fs::file_type before = fs::symlink_status(dir_ / name).type();
        const Status status = Write_File_Atomic(dir_ / name, "x");
        ASSERT_FALSE(status);
        EXPECT_NE(Reason(status).find(reason), std::string::npos) << Reason(status);
        EXPECT_EQ(fs::symlink_status(dir_ / name).type(), before);
    }
}

// A program's output may be a pipe or a device (/dev/stdout, /dev/null): written into as a
// stream, where the atomic save refuses it and never follows the link to a file beside it.
TEST_F(FileIo, OutputGoesIntoPipesAndDevicesAsAStream) {
    if (!fs::exists("/proc/self/fd")) {
        GTEST_SKIP() << "no /proc/self/fd";
    }
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const fs::path pipe_end = "/proc/self/fd/" + std::to_string(fds[1]); // as /dev/stdout ends
    const Status atomic = Write_File_Atomic(pipe_end, "x");
    ASSERT_FALSE(atomic);
    EXPECT_NE(Reason(atomic).find("FIFO"), std::string::npos) << Reason(atomic);
    ASSERT_TRUE(Write_Output_File(pipe_end, "through the pipe"))
        << Reason(Write_Output_File(pipe_end, ""));
    ::close(fds[1]);
    char buffer[64] = {};
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(::read(fds[0], buffer, sizeof buffer))),
              "through the pipe");
    ::close(fds[0]);

    ASSERT_EQ(::mkfifo((dir_ / "fifo.xml").c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    const Status unread = Write_Output_File(dir_ / "fifo.xml", "x");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "never waits";
    ASSERT_FALSE(unread);
    EXPECT_NE(Reason(unread).find("no program reads"), std::string::npos) << Reason(unread);

    EXPECT_TRUE(Write_Output_File("/dev/null", "x"));
    Write_Text(dir_ / "a.xml", "old");
    ASSERT_TRUE(Write_Output_File(dir_ / "a.xml", "new"));
    EXPECT_EQ(Text(dir_ / "a.xml"), "new");
    EXPECT_EQ(Entry_Names(dir_), (std::vector<std::string>{"a.xml", "fifo.xml"}));
}

TEST_F(FileIo, WriterFollowsLinksKeepsPermissionsAndTakesLongNames) {
    fs::create_directory(dir_ / "real");
    Write_Text(dir_ / "real" / "a.xml", "old");
    // The target is read-only even for its owner. Replacing by rename needs rights on the folder
    // and not on the file, so the save works, and the new file must be read-only again.
    fs::permissions(dir_ / "real" / "a.xml",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink("real/a.xml", dir_ / "link.xml");
    // Renaming onto link.xml would replace the link itself, so the writer has to find the target
    // and replace the file there.
    ASSERT_TRUE(Write_File_Atomic(dir_ / "link.xml", "new"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.xml"));
    EXPECT_EQ(Text(dir_ / "real" / "a.xml"), "new");
    EXPECT_EQ(fs::status(dir_ / "real" / "a.xml").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Entry_Names(dir_ / "real"), std::vector<std::string>{"a.xml"});

    // Common file systems allow 255 bytes for a name. Appending something like "-1.tmp" and a
    // process id to these 249 could exceed that, so a temporary's name cannot be built from the
    // target's.
    const std::string long_name = std::string(245, 'n') + ".xml"; // 249 characters
    ASSERT_TRUE(Write_File_Atomic(dir_ / long_name, "x"));
    ASSERT_TRUE(Write_File_Atomic(dir_ / long_name, "y"));
    EXPECT_EQ(Text(dir_ / long_name), "y");
}

TEST_F(FileIo, BinFolderThatIsABrokenLinkIsNamedSo) {
    fs::create_symlink("gone", bin_);
    EXPECT_NE(Reason(Replace_File_Set(bin_, New_Set)).find("link to nothing"), std::string::npos);
    fs::remove(bin_);
    // The link names itself, so following it never ends; this has to be told apart from the link
    // to nothing above.
    fs::create_symlink("bin", bin_);
    const Status loop = Replace_File_Set(bin_, New_Set);
    ASSERT_FALSE(loop);
    EXPECT_EQ(loop.error().pieces[0].text_index, Msg_Folder_Not_Created);
    EXPECT_NE(Reason(loop).find("link loop"), std::string::npos) << Reason(loop);

    // A link to a real folder is kept, and the set is replaced in that folder.
    fs::remove(bin_);
    const fs::path real = dir_ / "elsewhere" / "real_bin";
    fs::create_directories(real);
    fs::create_symlink("elsewhere/real_bin", bin_);
    ASSERT_TRUE(Replace_File_Set(bin_, New_Set));
    EXPECT_TRUE(fs::is_symlink(bin_));
    EXPECT_EQ(Text(real / "bank2.bin"), "new2");
    // The lock file lies beside the real folder, not beside the link, so writers that come by
    // different paths meet at the same lock.
    EXPECT_EQ(Entry_Names(dir_ / "elsewhere"),
              (std::vector<std::string>{".vlc-set.lock", "real_bin"}));
    // Completing through the link finds the set folder beside the real one.
    fs::create_directory(dir_ / "elsewhere" / ".vlc4294967-3.set");
    Write_Text(dir_ / "elsewhere" / ".vlc4294967-3.set" / "bank2.bin", "newer2");
    Write_Text(real / ".vlc-set.journal", ".vlc4294967-3.set\n");
    ASSERT_TRUE(Complete_File_Set(bin_));
    EXPECT_EQ(Text(real / "bank2.bin"), "newer2");
}

// Runs `act` in a child process as the user `uid`, a member of the group `team`, with `mask` as
// its umask; true when it succeeded. Root only.
template <class Act>
bool As_Member(uid_t uid, gid_t team, mode_t mask, Act act) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::umask(mask);
        // setgroups replaces root's own groups with the team alone, and setuid comes last because
        // it takes away the right to do the other two.
        if (::setgroups(1, &team) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) {
            ::_exit(2);
        }
        ::_exit(act() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Keeps the set-user-ID, set-group-ID and sticky bits along with the permissions. It gives 0 when
// the path cannot be examined, which matches none of the modes expected in the tests.
mode_t Mode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(FileIo, WhatOneMemberMakesInASharedFolderAnotherReplaces) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as two users needs root";
    }
    constexpr gid_t Team = 65532;
    constexpr uid_t First = 65531;
    constexpr uid_t Second = 65530;
    // The workspace as the package leaves it: the team's, set-group-ID, writable by the team.
    const fs::path shared = dir_ / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), 0, Team), 0);
    // Set explicitly because the umask may have taken the group's write permission from the new
    // folder. The set-group-ID bit makes new entries belong to the team.
    ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
    const fs::path conf = shared / "Line1";
    ASSERT_TRUE(As_Member(First, Team, 077, [&] {
        return Create_Folder(conf) && Write_File_Atomic(conf / "ParGen.xml", "first") &&
               Replace_File_Set(conf / "bin", New_Set);
    }));
    // The group has what the owner has, whatever the umask; the others what the umask leaves.
    EXPECT_EQ(Mode(conf), 02770u);
    EXPECT_EQ(Mode(conf / "bin"), 02770u);
    EXPECT_EQ(Mode(conf / "ParGen.xml"), 0660u);
    EXPECT_EQ(Mode(conf / "bin" / "bank1.bin"), 0660u);

    // The set is exchanged whole first, then renamed file by file beside another folder.
    const std::vector<Named_Content> second{{"bank1.bin", "2"}, {"bank2.bin", "2"}};
    const std::vector<Named_Content> third{{"bank1.bin", "3"}, {"bank2.bin", "3"}};
    // The second user owns none of these entries and gets at them through the group alone. The
    // folder "notes" is made between the two set saves, so the later one meets an entry outside
    // the set.
    ASSERT_TRUE(As_Member(Second, Team, 022, [&] {
        return Write_File_Atomic(conf / "ParGen.xml", "second") &&
               Replace_File_Set(conf / "bin", second) && Create_Folder(conf / "bin" / "notes") &&
               Replace_File_Set(conf / "bin", third);
    }));
    EXPECT_EQ(Text(conf / "ParGen.xml"), "second");
    EXPECT_EQ(Text(conf / "bin" / "bank2.bin"), "3");
    // The umask 022 leaves 0755, and the group's share is raised to the owner's: 0775 plus the
    // set-group-ID bit.
    EXPECT_EQ(Mode(conf / "bin" / "notes"), 02775u);
    EXPECT_EQ(Entry_Names(conf), (std::vector<std::string>{".vlc-set.lock", "ParGen.xml", "bin"}));
    EXPECT_EQ(Mode(conf / ".vlc-set.lock"), 0660u) << "every member takes the set's lock";

    // Outside a shared folder the umask alone decides.
    const fs::path own = dir_ / "own";
    fs::create_directory(own);
    // This folder has no set-group-ID bit, so nothing is widened: 0777 without 022 is 0755, and
    // 0666 without 022 is 0644.
    ASSERT_EQ(::chown(own.c_str(), First, First), 0);
    ASSERT_TRUE(As_Member(First, Team, 022, [&] {
        return Create_Folder(own / "Line2") && Write_File_Atomic(own / "Line2" / "a.xml", "x");
    }));
    EXPECT_EQ(Mode(own / "Line2"), 0755u);
    EXPECT_EQ(Mode(own / "Line2" / "a.xml"), 0644u);
    EXPECT_FALSE(Create_Folder(own / "Line2")); // something is there already
}

#endif

} // namespace
} // namespace vellicor

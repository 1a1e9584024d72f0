#include "app/configurations.hpp"
#include "app/tests/app_test_support.hpp"
#include "base/text_rules.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace vellicor {
namespace {

using testing::Temp_Folder;
using testing::Write_Text;
namespace fs = std::filesystem;

// Every entry below `root`, so that a test sees anything created anywhere in the workspace.
std::set<std::string> Entries(const fs::path& root) {
    // Paths are relative and use forward slashes on every platform, so expected contents can be
    // written as literals. The set also removes the directory iteration order, which is
    // unspecified.
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        out.insert(fs::relative(e.path(), root).generic_string());
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so nothing carries over between tests. Within one
// test the state does carry over from call to call, and several tests rely on that to see whether
// an earlier configuration is kept or dropped.
class Configurations : public ::testing::Test {
protected:
    Configurations() {
        state.Projects_Dir = folder.path() / "PROJECTS";
        fs::create_directory(state.Projects_Dir);
    }
    // Reduces a Status to one number for table tests: 0 for success, otherwise the text index of
    // the first message piece.
    int Message(const Status& status) {
        return status.ok() ? 0 : status.error().pieces.front().text_index;
    }

    Temp_Folder folder;
    App_State state;
};

// Comparing the whole folder content shows that only the folder and its bin are made. The File_
// paths are set in the state, but the files themselves do not exist yet.
TEST_F(Configurations, Create_MakesFolderWithBinAndActivates) {
    ASSERT_TRUE(Create_Configuration(state, "Line 1").ok());
    const fs::path dir = state.Projects_Dir / "Line 1";
    EXPECT_TRUE(fs::is_directory(dir / "bin"));
    EXPECT_EQ(state.Active_Conf_Name, "Line 1");
    EXPECT_EQ(state.Active_Conf_Dir, dir);
    EXPECT_EQ(state.File_ParGen, dir / "ParGen.xml");
    EXPECT_EQ(state.File_NMEA_Access, dir / "NMEA_0183_Set_Access.xml");
    EXPECT_EQ(state.File_EtherCAT_Slave, dir / "EtherCAT_Slave.xml");
    EXPECT_EQ(state.Bin_Dir, dir / "bin");
    EXPECT_EQ(Entries(folder.path()),
              (std::set<std::string>{"PROJECTS", "PROJECTS/Line 1", "PROJECTS/Line 1/bin"}));
}

// An empty name gives 107, a folder that already exists 106, and any other refusal here 105. The
// configuration that was active before must survive each refusal.
TEST_F(Configurations, Create_RefusesBadNamesCreatingNothing) {
    fs::create_directory(state.Projects_Dir / "Plant");
    Write_Text(state.Projects_Dir / "notes.txt", "x");
    state.Active_Conf_Name = "Before";
    state.Active_Conf_Dir = state.Projects_Dir / "Before";
    const std::set<std::string> before = Entries(folder.path());
    // The name with an embedded NUL needs its explicit length of 3; without it the string would
    // end at the NUL and become the acceptable name "a".
    const std::pair<std::string, int> cases[] = {
        {"", 107},
        {"Plant", 106},
        {".", 105},
        {"..", 105}, // exists as a folder, yet refused as a name first
        {"a/b", 105},
        {"../escape", 105},
        {"a\\b", 105},
        {"/abs", 105},
        {(folder.path() / "abs").string(), 105},
        {std::string("a\0b", 3), 105},
        {"tab\there", 105},
        {"del\x7F", 105},
        {"next\xC2\x85line", 105}, // U+0085, a C1 control
#if !defined(_WIN32)
        {".hidden", 105}, // would never be listed for opening (on Windows attributes decide)
#endif
        {"notes.txt", 105}, // a plain file of that name: the folder cannot be created
        {std::string(300, 'n'), 105},
        // Names Windows refuses, so that a configuration can move there.
        {"a<b", 105},
        {"a>b", 105},
        {"C:drive", 105},
        {"say \"hi\"", 105},
        {"a|b", 105},
        {"what?", 105},
        {"star*", 105},
        {"dot.", 105},
        {"...", 105},
        {"blank ", 105},
        {"CON", 105},
        {"con", 105},
        {"Prn", 105},
        {"aux.txt", 105},
        {"NUL", 105},
        {"COM1", 105},
        {"com9", 105},
        {"LPT1", 105},
        {"lpt9.x", 105},
    };
    for (const auto& [name, message] : cases) {
        EXPECT_EQ(Message(Create_Configuration(state, name)), message) << name;
        EXPECT_EQ(state.Active_Conf_Name, "Before");
    }
    // The snapshot starts at the temporary folder, not at PROJECTS, so a folder made by
    // "../escape" or by the absolute path would show up too.
    EXPECT_EQ(Entries(folder.path()), before);
}

// This check alone is looser than creation: "..." passes here, yet Create_Configuration refuses it
// with 105 because of the additional Windows rules.
TEST(Plain_Folder_Name, AcceptsOtherCharacters) {
    for (const char* name : {"Line 1", " padded ", "\xC3\x84rea", "nb\xC2\xA0sp", "a.b", "..."}) {
        EXPECT_TRUE(Is_Plain_Folder_Name(name)) << name;
    }
    // U+009F is the last C1 control and is refused, while its neighbour U+00A0, the no-break space
    // in the list above, is accepted.
    EXPECT_FALSE(Is_Plain_Folder_Name("\xC2\x9F"));
}

// Near misses of the reserved device names. COM and LPT are reserved with a digit from 1 to 9, so
// COM10, LPT0 and a bare COM pass. The part before the dot must match completely, so "aux.txt" is
// refused but CONSOLE and Nul1 are not. A leading space is allowed, a trailing one is not.
TEST_F(Configurations, Create_NamesWindowsAccepts) {
    for (const char* name : {"COM10", "LPT0", "CONSOLE", "Nul1", " lead", "a.b", "COM"}) {
        EXPECT_TRUE(Create_Configuration(state, name).ok()) << name;
    }
}

TEST_F(Configurations, Create_MakesAMissingProjectsFolderAgain) {
    fs::remove(state.Projects_Dir);
    EXPECT_TRUE(Create_Configuration(state, "Line1").ok());
    EXPECT_TRUE(fs::is_directory(state.Projects_Dir / "Line1" / "bin"));
    EXPECT_TRUE(state.Conf_Active());
}

TEST_F(Configurations, Listing_SkipsHiddenFoldersAndFilesSortsFolded) {
    // A name Open_Project would refuse is not offered either.
    for (const char* name : {"beta", "Alpha", ".hidden", "Gamma", "_under", "new\nline"}) {
        fs::create_directory(state.Projects_Dir / name);
    }
    Write_Text(state.Projects_Dir / "Delta", "a plain file");
    Write_Text(state.Projects_Dir / ".profile", "a hidden file");
    // "_under" comes last because names compare as if in upper case: '_' is 0x5F, after 'Z' (0x5A)
    // but before 'a' (0x61). Folding to lower case would put it first.
    EXPECT_EQ(Load_Existing_Configuration(state.Projects_Dir),
              (std::vector<std::string>{"Alpha", "beta", "Gamma", "_under"}));
    EXPECT_TRUE(Load_Existing_Configuration(folder.path() / "missing").empty());
}

TEST(Search_Open_Conf, FoldsOnlyAToZ) {
    const std::vector<std::string> names{"LINE1", "Plant", "\xC3\x84rea", "line1"};
    EXPECT_EQ(Search_Open_Conf(names, "Line1"), 0); // the first match
    EXPECT_EQ(Search_Open_Conf(names, "pLANT"), 1);
    EXPECT_EQ(Search_Open_Conf(names, "\xC3\x84REA"), 2);
    EXPECT_EQ(Search_Open_Conf(names, "\xC3\xA4rea"), -1); // a-umlaut is not folded
    EXPECT_EQ(Search_Open_Conf(names, "Plant "), -1);
    EXPECT_EQ(Search_Open_Conf(names, ""), -1);
    EXPECT_EQ(Search_Open_Conf({}, "Line1"), -1);
}

// The folder LINE1 is never created, so opening does not depend on its existence. A refused name
// leaves the open configuration in place, whereas an empty name succeeds and closes it, clearing
// the paths.
TEST_F(Configurations, Open_ActivatesNameOrNone) {
    ASSERT_TRUE(Open_Project(state, "LINE1").ok());
    EXPECT_EQ(state.Active_Conf_Dir, state.Projects_Dir / "LINE1");
    EXPECT_EQ(state.File_ParGen, state.Projects_Dir / "LINE1" / "ParGen.xml");

    EXPECT_EQ(Message(Open_Project(state, "../LINE1")), 105);
    EXPECT_EQ(state.Active_Conf_Name, "LINE1");

    ASSERT_TRUE(Open_Project(state, "").ok());
    EXPECT_EQ(state.Active_Conf_Name, "");
    EXPECT_FALSE(state.Conf_Active());
    EXPECT_TRUE(state.File_ParGen.empty());
    EXPECT_TRUE(state.Bin_Dir.empty());
}

// The state is reused, so after "Line1" the case "Gone" must also switch an active configuration
// off. The last two names do lead to an existing folder and can be refused only for not being
// plain names. The remembered name stays unchanged either way.
TEST_F(Configurations, Restore_OnlyAnExistingPlainFolder) {
    fs::create_directory(state.Projects_Dir / "Line1");
    const std::pair<std::string, bool> cases[] = {
        {"Line1", true},
        {"Gone", false},
        {"", false},
        {"..", false},
        {".", false},
        {"../PROJECTS/Line1", false},
        {(state.Projects_Dir / "Line1").string(), false},
    };
    for (const auto& [name, active] : cases) {
        state.Active_Conf_Name = name;
        Restore_Last_Configuration(state);
        EXPECT_EQ(state.Conf_Active(), active) << name;
        EXPECT_EQ(state.Active_Conf_Name, name);
    }
}

TEST_F(Configurations, Refuse_Configuration_File_GuardsTheOwnFilesAndTheUpdates) {
    ASSERT_TRUE(Create_Configuration(state, "Line1").ok());
    const fs::path conf = state.Active_Conf_Dir;
    const fs::path exe = folder.path();
    fs::create_directory(conf / "sub");
    fs::create_directory(exe / "MASTER");
    std::vector<std::pair<fs::path, bool>> cases = {
        {conf / "ParGen.xml", true},
        {conf / "NMEA_0183_Set_Access.xml", true},
        {conf / "EtherCAT_Slave.xml", true},
        {conf / "ethercat_slave.XML", true},
        {conf / "bin" / "bank1.bin", true},
        {conf / "bin" / "esi.xml", true},
        {conf / "bin" / ".vlc-set.journal", true},
        {conf / "BIN" / "esi.xml", true},
        {conf / "bin", true},
        {conf / "sub" / ".." / "ParGen.xml", true},
        // The set's lock: a new file there would let a second build beside a held lock.
        {conf / ".vlc-set.lock", true},
        // What an update uses beside the programs.
        {exe / "Ethernet_Update.xml", true},
        {exe / "Ethernet_Update.lock", true},
        {exe / "ethernet_update.EXE", true},
        {exe / "MASTER" / "Img4512A.sim", true},
        {exe / "PROJECTS" / ".." / "Ethernet_Update.xml", true},
        {conf / "Line1.xml", false},
        {conf / "sub" / "ParGen.xml", false},
        {conf / "sub" / ".vlc-set.lock", false},
        {state.Projects_Dir / "ParGen.xml", false},
        {state.Projects_Dir / "Ethernet_Update.xml", false},
        {exe / "MASTER" / "Ethernet_Update.xml", false},
        {exe / "Img4512A.sim", false},
        {exe / "Vellicor.xml", false},
        {conf / "binary.xml", false},
    };
#if !defined(_WIN32) // Wine makes no symbolic links
    fs::create_directory_symlink(conf / "bin", state.Projects_Dir / "elsewhere");
    // Links to files that are not there yet: the save would create them.
    fs::create_symlink(conf / "NMEA_0183_Set_Access.xml", state.Projects_Dir / "to_nmea.csv");
    fs::create_symlink("Line1/sub/../bin/new.xml", state.Projects_Dir / "to_bin.csv");
    fs::create_symlink("../Ethernet_Update.xml", state.Projects_Dir / "to_script.xml");
    fs::create_symlink("../Ethernet_Update.lock", state.Projects_Dir / "to_lock.xml");
    for (const char* link :
         {"elsewhere/x.xml", "to_nmea.csv", "to_bin.csv", "to_script.xml", "to_lock.xml"}) {
        cases.emplace_back(state.Projects_Dir / link, true);
    }
    // A link that stands at a guarded path is guarded, wherever it points: the lock is never
    // taken through it, and a save there would write its target beside the programs' backs.
    fs::create_symlink("nowhere", exe / "Ethernet_Update.lock");
    fs::create_symlink(state.Projects_Dir / "script.xml", exe / "Ethernet_Update.xml");
    cases.emplace_back(state.Projects_Dir / "script.xml", true);
    // A "bin" that is a link: the set lives, and is locked, in the folder it names.
    ASSERT_TRUE(Create_Configuration(state, "Line2").ok());
    const fs::path line2 = state.Active_Conf_Dir;
    fs::remove(line2 / "bin");
    fs::create_directories(exe / "shared" / "line2_bin");
    fs::create_directory_symlink(exe / "shared" / "line2_bin", line2 / "bin");
    ASSERT_TRUE(Open_Project(state, "Line1").ok());
    const std::pair<fs::path, bool> linked_bin[] = {
        {exe / "shared" / "line2_bin" / "bank2.bin", true},
        {exe / "shared" / ".vlc-set.lock", true},
        {line2 / ".vlc-set.lock", false},
    };
#endif
    const auto refused = [&](const fs::path& conf_dir, const fs::path& file, bool own) {
        SCOPED_TRACE(file);
        const Status status = Refuse_Configuration_File(conf_dir, exe, file);
        EXPECT_EQ(!status, own);
        if (!status) {
            EXPECT_EQ(Compose_Message(status.error(), state.Lang_Strings),
                      "Error! This file belongs to the configuration or to the device update and "
                      "cannot be replaced: " +
                          file.string());
        }
    };
    for (const auto& [file, own] : cases) {
        refused(conf, file, own);
    }
#if !defined(_WIN32)
    for (const auto& [file, own] : linked_bin) {
        refused(line2, file, own);
    }
#endif
    EXPECT_TRUE(Refuse_Configuration_File({}, {}, conf / "ParGen.xml")) << "nothing active";
    EXPECT_FALSE(Refuse_Configuration_File({}, exe, exe / "Ethernet_Update.xml"));
    EXPECT_TRUE(Refuse_Configuration_File(conf, {}, exe / "Ethernet_Update.xml"))
        << "the update's own script";
}

TEST_F(Configurations, Offered_ESI_File_IsNeverAnOwnFile) {
    const std::pair<const char*, const char*> cases[] = {
        {"Line1", "Line1.xml"},
        {"ParGen", "ParGen_ESI.xml"},
        {"ethercat_slave", "ethercat_slave_ESI.xml"},
        {"NMEA_0183_Set_Access", "NMEA_0183_Set_Access_ESI.xml"},
        {"bin", "bin.xml"},
    };
    for (const auto& [name, offered] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Create_Configuration(state, name).ok());
        EXPECT_EQ(Offered_ESI_File(state), state.Active_Conf_Dir / offered);
        EXPECT_TRUE(Refuse_Configuration_File(state.Active_Conf_Dir, state.Exe_Dir,
                                              Offered_ESI_File(state)));
    }
}

} // namespace
} // namespace vellicor

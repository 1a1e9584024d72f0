/*
 * Runs Start_Up in a temporary folder and checks the state, the files and the order of the steps
 * it leaves behind. The fixture supplies steps that write what they saw into a log, so a test can
 * tell both when a step ran and what the state held at that moment. A test first prepares folders,
 * a settings file or a language file, then calls Start, then looks at the state. Several tests go
 * on to call Save_Setting and read the file back, to show which remembered values survive a start.
 */
#include "app/settings.hpp"
#include "app/start_up.hpp"
#include "app/tests/app_test_support.hpp"
#include "nmea/nmea_catalogue.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace vellicor {
namespace {

using testing::Temp_Folder;
using testing::Tree_Text;
using testing::Write_Text;
namespace fs = std::filesystem;

class Start_Up_Sequence : public ::testing::Test {
protected:
    // Runs the sequence with steps that record what they saw of the state.
    Status Start() {
        // The callbacks capture the fixture, so repeated calls of Start within one test keep
        // adding to the same log and change the same state.
        Start_Up_Steps steps;
        steps.Lay_Out_Window = [this] { log.push_back("layout"); };
        steps.Set_Update_Timer = [this](bool on) {
            timer = on;
            log.push_back("timer");
        };
        // Logging SW_Code shows that the product data was in the state before this step ran.
        steps.Show_Product_Texts = [this] { log.push_back("product " + state.SW_Code); };
        // Records whether a configuration was already open when the texts were applied, which a
        // check after Start could not tell.
        steps.Apply_Texts = [this] {
            log.push_back(std::string("texts ") + (state.Conf_Active() ? "active" : "none"));
        };
        // Takes the text index of the first piece, so a warning must hold at least one piece.
        steps.Show_Warning = [this](const Failure& warning) {
            log.push_back("warning " + std::to_string(warning.pieces.front().text_index));
        };
        return Start_Up(state, folder.path(), steps);
    }
    // The values go into the XML unescaped, so they must hold no markup characters. The defaults
    // of "0" leave the update timer off.
    void Settings(std::string_view project, std::string_view language,
                  std::string_view internet = "0", std::string_view update = "0") {
        Write_Text(folder.path() / "Vellicor.xml",
                   "<Conf_Settings><lastproj><projectname>" + std::string(project) +
                       "</projectname></lastproj><lastlang><language>" + std::string(language) +
                       "</language></lastlang><lastinternet><enable_internet>" +
                       std::string(internet) + "</enable_internet><enable_update>" +
                       std::string(update) + "</enable_update></lastinternet></Conf_Settings>");
    }

    Temp_Folder folder;
    App_State state;
    std::vector<std::string> log;
    // Starts as true so that a test expecting false fails if the timer step never runs.
    bool timer = true;
};

TEST_F(Start_Up_Sequence, FirstStartInEmptyFolder) {
    // Both members start with values other than those expected below, so the checks prove that
    // Start_Up sets them.
    state.Update_Read_Back = false;
    state.Update_Option_Index = 3;
    ASSERT_TRUE(Start().ok());
    for (const char* name : {"MASTER", "PROJECTS", "LANGUAGE"}) {
        EXPECT_TRUE(fs::is_directory(folder.path() / name)) << name;
    }
    EXPECT_EQ(state.Exe_Dir, folder.path());
    EXPECT_EQ(state.Projects_Dir, folder.path() / "PROJECTS");
    // A start without a settings file does not create one; the file appears with Save_Setting
    // below.
    EXPECT_FALSE(fs::exists(Settings_Path(state)));
    EXPECT_FALSE(state.Conf_Active());
    EXPECT_EQ(state.Language_Name, "English");
    EXPECT_EQ(state.Lang_Strings[18], "Error! Project not Valid");
    EXPECT_FALSE(timer);
    EXPECT_TRUE(state.Update_Read_Back);
    EXPECT_EQ(state.Update_Option_Index, 0);
    EXPECT_EQ(state.Title_Text, "Tessaro - Configurator CX4512A - EtherCAT Slave / NMEA0183 ");
    EXPECT_EQ(state.SW_Desc, "EtherCAT Slave / NMEA0183 - Converter");

    ASSERT_TRUE(Save_Setting(state).ok());
    EXPECT_EQ(Tree_Text(Settings_Path(state)), testing::Default_Settings_Tree);
}

TEST_F(Start_Up_Sequence, StepsRunInOrderEndingWithTheCatalogue) {
    // The project folder has to exist before the start, or the remembered configuration stays
    // closed.
    fs::create_directories(folder.path() / "PROJECTS" / "Line1");
    Settings("Line1", "English");
    ASSERT_TRUE(Start().ok());
    // Comparing the whole log also proves that no warning was shown and that no step ran twice.
    EXPECT_EQ(log,
              (std::vector<std::string>{"layout", "timer", "product CX4512A", "texts active"}));
    // The catalogue has no step of its own in the log, so its contents are checked instead. Index
    // 6 holds sentence 7 because the map counts from 0.
    EXPECT_EQ(NMEA_Map()[6].Fields.size(), 19u); // GGA, sentence 7
    EXPECT_EQ(state.Active_Conf_Dir, folder.path() / "PROJECTS" / "Line1");
    EXPECT_EQ(state.File_EtherCAT_Slave,
              folder.path() / "PROJECTS" / "Line1" / "EtherCAT_Slave.xml");
}

TEST_F(Start_Up_Sequence, EmptyStepsAreSkipped) {
    // With no callback set, the sequence must still succeed and fill the state.
    EXPECT_TRUE(Start_Up(state, folder.path(), {}).ok());
    EXPECT_EQ(state.SW_Code, "CX4512A");
}

TEST_F(Start_Up_Sequence, TimerOnlyWithInternetAndUpdate) {
    // Both flags must be "1"; the last case shows that "true" does not count as on.
    const std::pair<std::pair<const char*, const char*>, bool> cases[] = {
        {{"1", "1"}, true}, {{"1", "0"}, false}, {{"0", "1"}, false}, {{"1", "true"}, false}};
    // The fixture is shared by all the cases: the first leaves the timer on, so the second passes
    // only if the step turns it off.
    for (const auto& [flags, on] : cases) {
        Settings("", "English", flags.first, flags.second);
        Start();
        EXPECT_EQ(timer, on) << flags.first << flags.second;
        EXPECT_EQ(Update_Timer_Wanted(state), on);
    }
}

TEST_F(Start_Up_Sequence, RememberedConfigurationGoneKeepsName) {
    // No Line1 folder is made, so the name is remembered but there is nothing to open.
    Settings("Line1", "English");
    ASSERT_TRUE(Start().ok());
    EXPECT_FALSE(state.Conf_Active());
    EXPECT_TRUE(state.File_ParGen.empty());
    EXPECT_EQ(state.Active_Conf_Name, "Line1");
    // Saving must write the name back, so that a project folder that is absent for one start is
    // not forgotten.
    ASSERT_TRUE(Save_Setting(state).ok());
    EXPECT_NE(Tree_Text(Settings_Path(state)).find("projectname=Line1"), std::string::npos);
}

TEST_F(Start_Up_Sequence, RememberedNameOutsideProjectsIsNotOpened) {
    fs::create_directories(folder.path() / "PROJECTS");
    // Joined to PROJECTS, this name leads to the MASTER folder, so checking that the folder exists
    // is not enough to refuse it.
    Settings("../MASTER", "English"); // MASTER exists beside PROJECTS
    ASSERT_TRUE(Start().ok());
    EXPECT_FALSE(state.Conf_Active());
    EXPECT_EQ(state.Active_Conf_Name, "../MASTER");
}

TEST_F(Start_Up_Sequence, MissingLanguageFileFallsBackToEnglish) {
    // Covers a name without a file, a path that climbs out of the folder, and an empty name.
    for (const char* language : {"Klingon", "../../etc/passwd", ""}) {
        Settings("", language);
        ASSERT_TRUE(Start().ok());
        EXPECT_EQ(state.Language_Name, "English") << language;
        ASSERT_TRUE(Save_Setting(state).ok());
        // Unlike the project name, an unusable language name is replaced in the saved file.
        EXPECT_NE(Tree_Text(Settings_Path(state)).find("language=English"), std::string::npos);
    }
}

TEST_F(Start_Up_Sequence, LanguageFileIsApplied) {
    fs::create_directories(folder.path() / "LANGUAGE");
    // The file holds a single text: entry 18 changes, while entry 11 must keep its English
    // default.
    Write_Text(folder.path() / "LANGUAGE" / "Italiano.lng", "STR18 = Progetto non valido\n");
    Settings("", "Italiano");
    ASSERT_TRUE(Start().ok());
    EXPECT_EQ(state.Language_Name, "Italiano");
    EXPECT_EQ(state.Lang_Strings[18], "Progetto non valido");
    EXPECT_EQ(state.Lang_Strings[11], "Opened Configuration of the Converter : ");
}

TEST_F(Start_Up_Sequence, SkippedLanguageTextsAreReportedBeforeTheTextsApply) {
    fs::create_directories(folder.path() / "LANGUAGE");
    // One character above the limit is the shortest text that must be skipped.
    Write_Text(folder.path() / "LANGUAGE" / "Italiano.lng",
               "STR18 = " + std::string(Max_Language_Text_Size + 1, 'x') + "\n");
    Settings("", "Italiano");
    ASSERT_TRUE(Start().ok());
    EXPECT_EQ(state.Lang_Strings[18], "Error! Project not Valid");
    const auto warning = std::find(log.begin(), log.end(), "warning 1584");
    // Stops the test here if there is no warning, because the next line moves on from the
    // iterator.
    ASSERT_NE(warning, log.end());
    EXPECT_EQ(*std::next(warning), "texts none");
}

TEST_F(Start_Up_Sequence, MalformedSettingsReadAsMissing) {
    // The elements are never closed, so the file exists but cannot be parsed.
    Write_Text(folder.path() / "Vellicor.xml", "<Conf_Settings><lastproj>");
    EXPECT_FALSE(Start().ok());                        // reported for the caller to mention ...
    EXPECT_EQ(state.Last_IP_Address, "192.168.2.205"); // ... yet the start-up completed
    EXPECT_EQ(log.back(), "texts none");
}

} // namespace
} // namespace vellicor

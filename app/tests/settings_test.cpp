/*
 * Tests reading and writing the settings file. Load tests write XML text to Settings_Path, run
 * Load_Setting and compare seven fields of the state, gathered in one Loaded value, with what is
 * expected. Save tests run Save_Setting and compare the element tree of the file, or load it again
 * into a second state. The temporary folder serves as Exe_Dir, and because the state lives through
 * a whole test, values planted beforehand reveal a load that forgets to overwrite them.
 */
#include "app/settings.hpp"
#include "app/tests/app_test_support.hpp"
#include "base/message_ids.hpp"

#include <gtest/gtest.h>
#include <string>

namespace vellicor {
namespace {

using testing::Temp_Folder;
using testing::Tree_Text;
using testing::Write_Text;

// Every value differs from its default, so a value that falls back shows.
constexpr std::string_view Full_Settings = R"(<Conf_Settings>
  <lastproj><projectname>Line1</projectname></lastproj>
  <lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd>
  <lastlang><language>Italiano</language></lastlang>
  <lastinternet>
    <enable_internet>1</enable_internet>
    <enable_update>1</enable_update>
    <enable_jump_field_tables>1</enable_jump_field_tables>
    <Double_Click_Auto_Size>1</Double_Click_Auto_Size>
  </lastinternet>
</Conf_Settings>)";

// The defaulted comparison covers all seven members, so a test of one value also fails when a
// different one changes by mistake.
struct Loaded {
    std::string name, address, language;
    bool internet, update, jump, auto_size;
    bool operator==(const Loaded&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Loaded. The flags print as four digits in member order; All_Set ends in 1111.
void PrintTo(const Loaded& l, std::ostream* out) {
    *out << "{" << l.name << ", " << l.address << ", " << l.language << ", " << l.internet
         << l.update << l.jump << l.auto_size << "}";
}

class Settings : public ::testing::Test {
protected:
    // Loads into the shared state and leaves the result in `status` for the test to check. The
    // list returned must follow the member order of Loaded: two flags swapped would still compile.
    Loaded Load(std::string_view text) {
        Write_Text(Settings_Path(state), text);
        status = Load_Setting(state);
        return {state.Active_Conf_Name,      state.Last_IP_Address, state.Language_Name,
                state.Enable_Internet,       state.Enable_Update,   state.Enable_Jump_Table,
                state.Double_Click_Auto_Size};
    }
    // Returns a copy of Full_Settings with the first occurrence of `from` replaced by `part`; an
    // empty `part` removes it. When `from` is not found, the expectation fails and replace then
    // throws std::out_of_range, so a mistyped element cannot pass as an unedited file.
    static std::string Without(std::string_view from, std::string_view part) {
        std::string text(Full_Settings);
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), part);
    }

    Temp_Folder folder;
    // The initialiser reads `folder`, which therefore has to be declared before it: members are
    // initialised in order of declaration.
    App_State state = [this] {
        App_State s;
        s.Exe_Dir = folder.path();
        return s;
    }();
    Status status;
};

// Mirrors Full_Settings value by value, so the two must be changed together.
const Loaded All_Set{"Line1", "10.0.0.7", "Italiano", true, true, true, true};
const Loaded Defaults{"", "192.168.2.205", "English", false, false, false, false};

TEST_F(Settings, Load_ReadsEveryValue) {
    EXPECT_EQ(Load(Full_Settings), All_Set);
    EXPECT_TRUE(status.ok());
}

TEST_F(Settings, Load_EachValueFallsBackAlone) {
    struct Case {
        std::string_view element; // replaced by `replacement`
        std::string_view replacement;
        Loaded expected;
    };
    // Starts from All_Set and changes one member, so each case also asserts that the other six
    // values were still read.
    const auto with = [](auto change) {
        Loaded l = All_Set;
        change(l);
        return l;
    };
    // An address split by a child element is not taken as "10." but replaced by the default.
    // Element names are case-sensitive, so <Language> counts as missing. Removing the whole
    // lastlang group has the same effect as removing the element inside it.
    const Case cases[] = {
        {"<projectname>Line1</projectname>", "", with([](Loaded& l) { l.name = ""; })},
        {"<ipaddress>10.0.0.7</ipaddress>", "",
         with([](Loaded& l) { l.address = "192.168.2.205"; })},
        {"<ipaddress>10.0.0.7</ipaddress>", "<ipaddress>10.<b/>0.0.7</ipaddress>",
         with([](Loaded& l) { l.address = "192.168.2.205"; })},
        {"<lastlang><language>Italiano</language></lastlang>", "",
         with([](Loaded& l) { l.language = "English"; })},
        {"<language>Italiano</language>", "<Language>Italiano</Language>",
         with([](Loaded& l) { l.language = "English"; })},
        {"<enable_internet>1</enable_internet>", "", with([](Loaded& l) { l.internet = false; })},
        {"<enable_update>1</enable_update>", "", with([](Loaded& l) { l.update = false; })},
        {"<enable_jump_field_tables>1</enable_jump_field_tables>", "",
         with([](Loaded& l) { l.jump = false; })},
        {"<Double_Click_Auto_Size>1</Double_Click_Auto_Size>",
         "<double_click_auto_size>1</double_click_auto_size>",
         with([](Loaded& l) { l.auto_size = false; })},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(Without(c.element, c.replacement)), c.expected) << c.element;
    }
}

// The text is compared, not converted: "01" and "0x1" would be one as numbers, and " 1" would be
// after trimming, yet they count as false. A CDATA section counts by its content.
TEST_F(Settings, Load_FlagIsTrueOnlyForExactlyOne) {
    const std::pair<std::string_view, bool> cases[] = {
        {"1", true}, {"true", false}, {" 1", false},  {"1 ", false},
        {"", false}, {"01", false},   {"0x1", false}, {"<![CDATA[1]]>", true},
    };
    for (const auto& [text, expected] : cases) {
        const std::string flag =
            "<enable_jump_field_tables>" + std::string(text) + "</enable_jump_field_tables>";
        EXPECT_EQ(
            Load(Without("<enable_jump_field_tables>1</enable_jump_field_tables>", flag)).jump,
            expected)
            << '"' << text << '"';
    }
}

// An incomplete group keeps what it does hold: the internet flag is read as 1 although the update
// flag beside it is absent and becomes false.
TEST_F(Settings, Load_GroupLackingUpdateFlag) {
    const Loaded l = Load(R"(<Conf_Settings><lastinternet>
        <enable_internet>1</enable_internet></lastinternet></Conf_Settings>)");
    EXPECT_TRUE(l.internet);
    EXPECT_FALSE(l.update);
}

// The flags start as true, so the load has to write false and not merely leave them alone.
TEST_F(Settings, Load_MissingFlagGroupClearsAllFlags) {
    state.Enable_Internet = state.Enable_Update = true;
    state.Enable_Jump_Table = state.Double_Click_Auto_Size = true;
    std::string text = Without("<lastinternet>", "<oldinternet>");
    // The closing tag is renamed as well, to keep the document well-formed; 15 is the length of
    // "</lastinternet>". Otherwise the load would fail as a whole and the other three values would
    // fall back too.
    text.replace(text.find("</lastinternet>"), 15, "</oldinternet>");
    const Loaded l = Load(text);
    EXPECT_EQ(l, (Loaded{"Line1", "10.0.0.7", "Italiano", false, false, false, false}));
}

// The root is the first element whatever its name, even after a declaration and a comment. Spaces
// around a text belong to the value.
TEST_F(Settings, Load_RootByPositionTextsUntrimmed) {
    const Loaded l = Load(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- saved by hand -->
<Anything><lastproj><projectname>  Line 1 </projectname></lastproj>
<lastipadd><ipaddress> 10.0.0.7</ipaddress></lastipadd></Anything>)");
    EXPECT_EQ(l.name, "  Line 1 ");
    EXPECT_EQ(l.address, " 10.0.0.7");
    EXPECT_TRUE(status.ok());
}

TEST_F(Settings, Load_MalformedOrMissingFileGivesDefaults) {
    state.Active_Conf_Name = "stale";
    state.Enable_Internet = true;
    // The project name is complete before the text breaks off, yet it must not get through: a
    // malformed file gives defaults only, never a mixture.
    EXPECT_EQ(Load("<Conf_Settings><lastproj><projectname>Line1</projectname>"), Defaults);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().pieces.front().text_index, Msg_Xml_Not_Well_Formed);

    EXPECT_EQ(Load(""), Defaults); // an empty file is not a document either

    std::filesystem::remove(Settings_Path(state));
    state.Language_Name = "stale";
    // A missing file counts as success, unlike a malformed one, but still resets the values.
    EXPECT_TRUE(Load_Setting(state).ok());
    EXPECT_EQ(state.Language_Name, "English");

    // Something that is not a file gives the defaults too, and says why.
    std::filesystem::create_directory(Settings_Path(state));
    state.Language_Name = "stale";
    status = Load_Setting(state);
    EXPECT_EQ(state.Language_Name, "English");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().pieces.front().text_index, Msg_File_Not_Readable);
}

// The name holds characters that XML must escape. Tree_Text parses the file, so it shows them
// unescaped again if they were written properly. The update flag is stored as 1 although internet
// is 0: saving does not combine the two.
TEST_F(Settings, Save_WritesExactlyTheTree) {
    state.Active_Conf_Name = "Line <1> & \"co\"";
    state.Last_IP_Address = "10.0.0.7";
    state.Language_Name = "Italiano";
    state.Enable_Update = true;
    state.Double_Click_Auto_Size = true;
    ASSERT_TRUE(Save_Setting(state).ok());
    EXPECT_EQ(Tree_Text(Settings_Path(state)),
              "Conf_Settings(lastproj(projectname=Line <1> & \"co\") "
              "lastipadd(ipaddress=10.0.0.7) lastlang(language=Italiano) "
              "lastinternet(enable_internet=0 enable_update=1 enable_jump_field_tables=0 "
              "Double_Click_Auto_Size=1))");

    // Only the folder is shared with the first state, so what arrives here came through the file.
    App_State again;
    again.Exe_Dir = state.Exe_Dir;
    ASSERT_TRUE(Load_Setting(again).ok());
    EXPECT_EQ(again.Active_Conf_Name, state.Active_Conf_Name);
    EXPECT_TRUE(again.Double_Click_Auto_Size);
}

// An element foreign to the settings disappears, since saving does not merge with the old content.
// An untouched App_State writes the default tree. Saving into a missing folder fails and does not
// create that folder.
TEST_F(Settings, Save_ReplacesWholeFileAndReportsFailure) {
    Write_Text(Settings_Path(state), "<Conf_Settings><extra a=\"1\"/></Conf_Settings>");
    ASSERT_TRUE(Save_Setting(state).ok());
    EXPECT_EQ(Tree_Text(Settings_Path(state)), testing::Default_Settings_Tree);

    state.Exe_Dir = folder.path() / "missing";
    const Status failed = Save_Setting(state);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().pieces.front().text_index, Msg_File_Not_Writable);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

} // namespace
} // namespace vellicor

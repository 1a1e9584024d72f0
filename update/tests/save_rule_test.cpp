// Every XML writer of the system over the same texts: a text the file would not give back
// unchanged is refused with Msg_File_Not_Writable naming the value, and the old file stays;
// every other text reads back exactly.
#include "app/settings.hpp"
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/xml_io.hpp"
#include "comm/pargen_settings.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "nmea/nmea_listener.hpp"
#include "update/update_script.hpp"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {
namespace {

// One XML writer of the system as the save-rule test drives it: it saves `text` as one value
// of its file in `folder` and reads that value back.
struct Writer {
    // Names the writer in the trace of a failed check.
    std::string what;
    // Relative to the folder passed to save and read_back; the test also reads this file directly
    // to compare its bytes, so it must be the one that save writes.
    std::string file;
    std::string value_name; // as the refusal names it
    std::function<Status(const std::filesystem::path& folder, const std::string& text)> save;
    // Gives nothing when the file cannot be loaded, so a failed load never passes for an empty
    // value.
    std::function<std::optional<std::string>(const std::filesystem::path& folder)> read_back;
};

std::vector<Writer> Writers() {
    return {
        {"Save_ParGen", "ParGen.xml", "EtherCAT_Slave_Name",
         [](const auto& folder, const std::string& text) {
             TParGen_Settings settings;
             settings.EtherCAT_Slave_Name = text;
             return Save_ParGen(folder / "ParGen.xml", settings);
         },
         [](const auto& folder) -> std::optional<std::string> {
             Result<TParGen_Settings> loaded = Load_ParGen(folder / "ParGen.xml");
             return loaded ? std::optional(loaded.value().EtherCAT_Slave_Name) : std::nullopt;
         }},
        {"Save_NMEA_Listener", std::string(NMEA_Access_File_Name), "Mnemonic",
         [](const auto& folder, const std::string& text) {
             Listener_Grid grid;
             grid.Set_Text(Col_Sentence, 1, "GGA");
             grid.Set_Text(Col_Mnemonic, 1, text);
             return Save_NMEA_Listener(grid, folder / NMEA_Access_File_Name);
         },
         [](const auto& folder) -> std::optional<std::string> {
             Listener_Grid grid;
             if (!Load_NMEA_Listener(folder / NMEA_Access_File_Name, grid)) {
                 return std::nullopt;
             }
             return grid.Text(Col_Mnemonic, 1);
         }},
        {"Save_EtherCAT_Tables", "EtherCAT_Slave.xml", "Name",
         [](const auto& folder, const std::string& text) {
             EtherCAT_Tables tables;
             tables.Slave_To_Master.Set_Text(Slave_To_Master_Columns.Type, 1, "Int16");
             tables.Slave_To_Master.Set_Text(Slave_To_Master_Columns.Name, 1, text);
             return Save_EtherCAT_Tables(tables, folder / "EtherCAT_Slave.xml");
         },
         [](const auto& folder) -> std::optional<std::string> {
             EtherCAT_Tables tables;
             if (!Load_EtherCAT_Tables(folder / "EtherCAT_Slave.xml", tables)) {
                 return std::nullopt;
             }
             return tables.Slave_To_Master.Text(Slave_To_Master_Columns.Name, 1);
         }},
        {"Save_Setting", "Vellicor.xml", "projectname",
         [](const auto& folder, const std::string& text) {
             App_State state;
             state.Exe_Dir = folder;
             state.Active_Conf_Name = text;
             return Save_Setting(state);
         },
         [](const auto& folder) -> std::optional<std::string> {
             App_State state;
             state.Exe_Dir = folder;
             return Load_Setting(state) ? std::optional(state.Active_Conf_Name) : std::nullopt;
         }},
        {"update script", "Ethernet_Update.xml", "IP_Address_Dev",
         [](const auto& folder, const std::string& text) {
             Update_Script_Input input;
             input.IP_Texts = {text, "168", "2", "205"};
             input.Master_Dir = folder / "MASTER";
             input.Active_Conf_Dir = folder / "PROJECTS" / "Line1";
             return Compile_XML_Parameter_New_Boot(input, folder / "Ethernet_Update.xml");
         },
         [](const auto& folder) -> std::optional<std::string> {
             pugi::xml_document document;
             if (!Load_Xml_File(folder / "Ethernet_Update.xml", document)) {
                 return std::nullopt;
             }
             std::string address = document.first_child().child("IP_Address_Dev").text().get();
             const std::string tail = ".168.2.205";
             if (!address.ends_with(tail)) {
                 return std::nullopt;
             }
             address.resize(address.size() - tail.size());
             return address;
         }},
    };
}

struct Text_Case {
    std::string what;
    std::string text;
    bool refused_by_every_writer; // false: refused exactly where it would not read back
};

// The first six texts cannot stand in an XML 1.0 file: three are not valid UTF-8 and three hold
// characters that XML excludes. The NUL case gives its length, 5, because a plain literal would
// end after "na". A raw carriage return is read back as a line feed, so it survives only where the
// writer escapes it; that is why its flag is false and either result may pass.
const std::vector<Text_Case> Text_Cases = {
    {"byte 0xFF", "name\xFF", true},
    {"truncated sequence", "name\xE2\x82", true},
    {"UTF-8 of a surrogate", "\xED\xA0\x80", true},
    {"NUL", std::string("na\0me", 5), true},
    {"control character", "na\x01me", true},
    {"U+FFFE", "na\xEF\xBF\xBEme", true},
    {"carriage return (kept escaped in attributes)", "na\rme", false},
    {"plain text", "Line 1", false},
    {"escapes and characters beyond the BMP", "a & <b> \"c\" \xC3\xA9 \xF0\x9F\x98\x80", false},
};

TEST(SaveRule, EveryWriterRefusesWhatWouldNotReadBackAndKeepsTheOldFile) {
    testing::Temp_Folder temp;
    const std::filesystem::path folder = temp.path();
    for (const Writer& writer : Writers()) {
        for (const Text_Case& c : Text_Cases) {
            SCOPED_TRACE(writer.what + ", " + c.what);
            // The cases share one folder, so this save replaces what the previous case left and
            // provides the old file that a refusal must keep.
            ASSERT_TRUE(writer.save(folder, "old"));
            const std::string old_file = Read_File(folder / writer.file).value();

            const Status saved = writer.save(folder, c.text);
            // A writer may accept a text only if it gives it back exactly. The checks after this
            // branch are for refusals.
            if (saved) {
                EXPECT_FALSE(c.refused_by_every_writer) << "saved a text it cannot give back";
                EXPECT_EQ(writer.read_back(folder), c.text);
                continue;
            }
            // A refusal has two pieces: the message index and a literal with the details.
            ASSERT_EQ(saved.error().pieces.size(), 2u);
            EXPECT_EQ(saved.error().pieces[0].text_index, Msg_File_Not_Writable);
            // The colon and the blanks pin down the whole name: "Name" alone would also be found
            // inside "EtherCAT_Slave_Name".
            EXPECT_NE(saved.error().pieces[1].literal.find(": " + writer.value_name + " "),
                      std::string::npos)
                << saved.error().pieces[1].literal;
            // Compares the whole file and not just the value, so a refused save that rewrote or
            // cut short other parts would show.
            EXPECT_EQ(Read_File(folder / writer.file).value(), old_file);
            EXPECT_EQ(writer.read_back(folder), "old");
        }
    }
}

} // namespace
} // namespace vellicor

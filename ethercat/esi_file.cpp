#include "ethercat/esi_file.hpp"

#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "comm/pargen_keys.hpp"
#include "comm/revision_number.hpp"
#include "ethercat/esi_text.hpp"

#include <array>
#include <optional>
#include <system_error>

namespace vellicor {
namespace {

// Written after "#x" in the Id element, so it has to be hexadecimal digits without a prefix.
constexpr std::string_view Vendor_Id = VELLICOR_VENDOR_ID;

// 16 by 14 pixels, 8 bits per pixel with a 16-colour palette: a blue frame holding an orange
// arrow to the right (inputs of the master) over a green arrow to the left (outputs). The file
// size is 345 bytes; the three bytes after the pixel array are zero.
constexpr std::string_view Device_Icon =
    "424d59010000000000007600000028000000100000000e0000000100080000000000e0000000130b0000130b00"
    "001000000010000000ffffff006e3a1f00f2e6dc001e8cf00046a02e0000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000001010101010101010101010101010000"
    "010202020202020202020202020100000102020202040202020202020201000001020202040404040404040402"
    "010000010202040404040404040404020100000102020204040404040404040201000001020202020402020202"
    "020202010000010202020202020203020202020100000102030303030303030302020201000001020303030303"
    "030303030202010000010203030303030303030202020100000102020202020202030202020201000001020202"
    "020202020202020202010000010101010101010101010101010100000000";
// Two hexadecimal digits stand for one byte, so 345 bytes need 690 characters. A digit lost while
// editing the icon stops the build here.
static_assert(Device_Icon.size() == 690);
static_assert(Vendor_Id.size() == 8);

// Pads on the left: 7 becomes "007" and 31 becomes "031", while a number of three or more digits
// stays as it is. The PDO counter passed in starts at 0 and is never negative.
std::string Three_Digits(int value) {
    std::string digits = Decimal_Text(value);
    while (digits.size() < 3) {
        digits.insert(digits.begin(), '0');
    }
    return digits;
}

// Free text as element content: the reserved characters as entities, tab and line ends as
// character references, so that an entry stays on its line. Characters no XML file can hold
// never get here: Write_ESI_Text refuses them first.
std::string Escape_Text(std::string_view text) {
    // Works byte by byte and looks only at the source text, so an ampersand added by an entity is
    // not escaped again, and the bytes of a UTF-8 character pass through unchanged. Quotes stay as
    // they are, which suits element content but not attribute values.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '\t' || c == '\n' || c == '\r') {
            // A line feed becomes "&#10;" and a carriage return "&#13;". Written raw, a carriage
            // return would come back from an XML parser as a line feed.
            out += "&#" + Decimal_Text(static_cast<std::int64_t>(c)) + ";";
        } else {
            out += c;
        }
    }
    return out;
}

// Builds the file's text line by line; every line ends with CR LF.
class Line_Writer {
public:
    void Line(int level, std::string_view text) {
        // Two blanks for each level, so level 3 gives six. The level must not be negative, since
        // the cast would turn it into a huge count.
        text_.append(static_cast<std::size_t>(2 * level), ' ');
        text_.append(text);
        text_.append("\r\n");
    }
    void Tabbed(int tabs, std::string_view text) {
        text_.append(static_cast<std::size_t>(tabs), '\t');
        text_.append(text);
        text_.append("\r\n");
    }
    void Empty() { text_.append("\r\n"); }
    // `<name>text</name>`; `text` is written as given.
    void Element(int level, std::string_view name, std::string_view text) {
        // Nothing is escaped here, so free text has to go through Escape_Text first, as the entry
        // names do.
        text_.append(static_cast<std::size_t>(2 * level), ' ');
        text_.append("<").append(name).append(">").append(text);
        text_.append("</").append(name).append(">\r\n");
    }
    // Moves the text out instead of copying it, so this is the last call on a writer.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// Holds all that differs between the two directions, so that one function can write both. The
// entry index runs on over the whole list and does not restart with each PDO: rule 16 of the
// outputs is entry 0x7010 in PDO 0x1601, named "Outputs_001".
struct PDO_Section {
    std::string_view element;
    std::string_view sm;
    std::uint32_t pdo_index_base;
    std::string_view name_prefix;
    std::uint32_t entry_index_base;
};

// Receive and transmit are seen from the slave, so the master's outputs are its RxPdo. The numbers
// "2" and "3" are positions, counted from 0, in the list of Sm elements that ESI_Text writes;
// moving those elements means changing these too.
constexpr PDO_Section Outputs_Section{"RxPdo", "2", 0x1600, "Outputs_", 0x7000};
constexpr PDO_Section Inputs_Section{"TxPdo", "3", 0x1A00, "Inputs_", 0x6000};

// Rows whose type is unknown also count as bits, because ESI_Data_Type falls back to the Bool
// type.
bool Is_Bit_Rule(const TEtherCAT_Rule& rule) {
    return rule.DataType == Bool_Type.ESI_Type;
}

// An entry with index 0 and no name or data type is a gap: it takes up room in the process data
// without describing a variable.
void Write_Padding(Line_Writer& out, int bits) {
    out.Tabbed(5, "<Entry>");
    out.Tabbed(6, "<Index>#x0</Index>");
    out.Tabbed(6, "<SubIndex>0</SubIndex>");
    out.Tabbed(6, "<BitLen>" + Decimal_Text(bits) + "</BitLen>");
    out.Tabbed(5, "</Entry>");
    out.Empty();
}

// An empty list writes nothing at all, not even an empty PDO.
void Write_PDO_Section(Line_Writer& out, const std::vector<TEtherCAT_Rule>& rules,
                       const PDO_Section& section) {
    const std::string close = "</" + std::string(section.element) + ">";
    int pdo = 0;
    // One packer serves the whole list, so a run of bits may cross from one PDO into the next.
    // With 3 whole-byte rules and then 20 bits, the first PDO ends after 13 bits without a gap,
    // and the second takes the other 7 and a gap of 4.
    Bit_Packer packer;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // Sixteen rules make one PDO, and gaps do not count. Rule 32 opens the third one, with pdo
        // at 2, which gives index 0x1602 for the outputs.
        if (i % 16 == 0) {
            out.Line(4, "<" + std::string(section.element) +
                            " Mandatory=\"true\" Fixed=\"true\" Sm=\"" + std::string(section.sm) +
                            "\">");
            out.Element(5, "Index",
                        "#x" +
                            Hex_Text(section.pdo_index_base + static_cast<std::uint64_t>(pdo), 4));
            out.Element(5, "Name", std::string(section.name_prefix) + Three_Digits(pdo));
            out.Empty();
            ++pdo;
        }
        const TEtherCAT_Rule& rule = rules[i];
        out.Line(5, "<Entry>");
        out.Element(6, "Index", "#x" + Hex_Text(section.entry_index_base + i, 4));
        out.Line(6, "<SubIndex>0</SubIndex>");
        out.Element(6, "BitLen", Decimal_Text(rule.Length));
        out.Element(6, "Name", Escape_Text(rule.Name));
        out.Element(6, "DataType", rule.DataType);
        out.Line(5, "</Entry>");
        out.Empty();

        // A begun byte is filled up after the last bit of its run.
        if (Is_Bit_Rule(rule)) {
            packer.Add_Bit();
            // The gap is due only where the run ends, at the end of the list or before a rule that
            // is not a bit. Three bits at the end leave 3 open and get a gap of 5; eight bits
            // leave none open and get no gap.
            if (packer.Open_Bits() > 0 && (i + 1 == rules.size() || !Is_Bit_Rule(rules[i + 1]))) {
                Write_Padding(out, 8 - packer.Open_Bits());
            }
        } else {
            // Length is in bits, the packer counts bytes.
            packer.Add_Bytes(rule.Length / 8);
        }
        // Comes after the gap, so that a gap behind the sixteenth rule still lies inside its PDO.
        if (i % 16 == 15) {
            out.Line(4, close);
        }
    }
    // Closes a last PDO with fewer than sixteen rules. With 16 or 32 rules the loop has already
    // closed it, and with none nothing was opened.
    if (rules.size() % 16 != 0) {
        out.Line(4, close);
    }
}

// The ESI type of a row and its byte Length as the file gives it (0 when not an integer).
struct Row_Type {
    std::int32_t Length = 0;
    ESI_Type Type;
};

Row_Type ESI_Type_Of(const EtherCAT_Variable& row) {
    const std::int32_t length = Text_To_Int32(row.Length, 0);
    return {length, ESI_Data_Type(row.Type, length)};
}

// The refusals of one table's enabled rows, in row order: each String whose Length the device
// cannot hold (at most 255 bytes; a negative one has no size at all), and more rows than the
// device's EtherCAT bank holds, which would promise process data the device cannot serve, told
// once where the first row beyond them stands.
void Table_Refusals(const EtherCAT_File_Table& table, int row_message,
                    std::vector<Failure>& refusals) {
    std::size_t taken = 0;
    for (std::size_t i = 0; i < table.Rows.size(); ++i) {
        if (!Row_Taken(table.Rows[i])) {
            continue;
        }
        if (++taken == EtherCAT_Max_Variables + 1) {
            refusals.push_back(Failure::Text(Msg_Too_Many_EtherCAT_Variables));
        }
        const Row_Type row = ESI_Type_Of(table.Rows[i]);
        if (row.Type.DataType == String_Type.ESI_Type &&
            (row.Length < 0 || row.Length > Max_Variable_Length)) {
            refusals.push_back(
                Failure::Text(row_message)
                    .literal(Decimal_Text(static_cast<std::int64_t>(table.Row_Numbers[i])))
                    .text(Msg_EtherCAT_String_Length));
        }
    }
}

// Appends the enabled rows of one table as rules; counts the input size for Slave To Master.
void Collect_Rules(const EtherCAT_File_Table& table, std::vector<TEtherCAT_Rule>& rules,
                   std::uint64_t* input_size) {
    Bit_Packer packer;
    for (const EtherCAT_Variable& row : table.Rows) {
        if (!Row_Taken(row)) {
            continue;
        }
        ESI_Type type = ESI_Type_Of(row).Type;
        if (type.DataType == Bool_Type.ESI_Type) {
            packer.Add_Bit();
        } else {
            packer.Add_Bytes(type.Bit_Length / 8);
        }
        rules.push_back({std::move(type.DataType), type.Bit_Length, row.Name});
    }
    if (input_size != nullptr) {
        *input_size = static_cast<std::uint64_t>(packer.Size());
    }
}

} // namespace

std::string_view ESI_Vendor_Id() {
    return Vendor_Id;
}

// The icon as hexadecimal text, ready for an ImageData16x14 element, not as raw bytes. The view
// points to a constant and stays valid for the whole run.
std::string_view ESI_Device_Icon() {
    return Device_Icon;
}

// Compares without regard to case or to blanks around the text, and takes the first match in the
// table. Types with a fixed size ignore the length; for the others it is a count of bytes, so a
// length of 10 gives 80 bits.
ESI_Type ESI_Data_Type(std::string_view type_text, int length) {
    const std::string type = Upper_Ascii(Trim_Blanks_And_Controls(type_text));
    for (const EtherCAT_Type_Info& info : EtherCAT_Types) {
        if (type != Upper_Ascii(info.Name)) {
            continue;
        }
        if (info.ESI_Bits > 0) {
            return {std::string(info.ESI_Type), info.ESI_Bits};
        }
        // Callers keep the length within 0 to 255; the clamp only keeps the product in range.
        const int bytes = length < 0 ? 0 : (length > 0xFFFFFF ? 0xFFFFFF : length);
        // With the clamp the largest product is 16777215 * 8 = 134217720, which fits an int.
        return {std::string(info.ESI_Type), bytes * 8};
    }
    // A text that matches no type, also an empty one, is treated as a Bool and not reported as an
    // error.
    return {std::string(Bool_Type.ESI_Type), Bool_Type.ESI_Bits};
}

Result<ESI_Data> Load_ESI_Data(const std::filesystem::path& file_pargen,
                               const std::filesystem::path& file_ethercat_slave) {
    ESI_Data data;
    if (!Path_Missing(file_pargen)) {
        pugi::xml_document document;
        if (Status loaded = Load_Xml_File(file_pargen, document); !loaded) {
            return loaded.error();
        }
        const pugi::xml_node root = First_Top_Level_Node(document);
        if (std::optional<std::string> name = Read_Key(root, ParGen_Key::EtherCAT_Slave_Name)) {
            data.Device_Name = std::move(*name);
        }
        data.Revision_Number =
            Revision_Number_Value(Read_Key(root, ParGen_Key::EtherCAT_Slave_Revision_Number));
        if (const std::optional<std::string> node =
                Read_Key(root, ParGen_Key::EtherCAT_Slave_Node_Address)) {
            if (const std::optional<std::int32_t> value = Parse_Int32(*node)) {
                data.Node_Address =
                    static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFFu);
            }
        }
    }

    Result<EtherCAT_File_Rows> rows = Read_EtherCAT_Slave_File(file_ethercat_slave);
    if (!rows) {
        return rows.error();
    }
    const EtherCAT_File_Table& slave_to_master = rows.value().Slave_To_Master;
    const EtherCAT_File_Table& master_to_slave = rows.value().Master_To_Slave;
    if (std::vector<Failure> refusals = ESI_Refusals(slave_to_master, master_to_slave);
        !refusals.empty()) {
        return refusals.front();
    }
    Collect_Rules(slave_to_master, data.Slave_To_Master, &data.Input_Size);
    Collect_Rules(master_to_slave, data.Master_To_Slave, nullptr);
    return data;
}

std::vector<Failure> ESI_Refusals(const EtherCAT_File_Table& slave_to_master,
                                  const EtherCAT_File_Table& master_to_slave) {
    std::vector<Failure> refusals;
    // The Slave To Master rows are worded as the build words them (Length_Refused).
    Table_Refusals(slave_to_master, Msg_EtherCAT_Row, refusals);
    Table_Refusals(master_to_slave, Msg_EtherCAT_MtS_Row, refusals);
    // The device learns its variables from the bank; an ESI that describes names the bank
    // cannot hold is refused like the build.
    std::uint64_t name_bytes = 0;
    for (const EtherCAT_Variable& row : slave_to_master.Rows) {
        name_bytes += Row_Taken(row) ? Name_Room_Bytes(row.Name) : 0;
    }
    if (name_bytes > EtherCAT_Bank_Name_Room) {
        refusals.push_back(Failure::Text(Msg_EtherCAT_Bank_Too_Large));
    }
    return refusals;
}

// Builds the text without checking anything, so the names must already have passed the test in
// Write_ESI_Text. The device name is escaped once here and then used in three elements.
std::string ESI_Text(const ESI_Data& data) {
    Line_Writer out;
    const std::string icon(Device_Icon);
    const std::string name = Escape_Text(data.Device_Name);
    // Three buffers of inputs from 0x1000 on; the outputs follow on a 4-byte boundary.
    const std::uint64_t outputs = 0x1000 + 4 * ((3 * data.Input_Size + 3) / 4);
    // The node address goes in with its low byte first, so 0x0102 is written as "0201".
    const std::string config_data = "800F00CC8813ff00" + Hex_Text(data.Node_Address & 0xFFu, 2) +
                                    Hex_Text(static_cast<unsigned>(data.Node_Address >> 8), 2) +
                                    "00800000";

    out.Line(0, "<?xml version=\"1.0\"?>");
    out.Line(0, "<EtherCATInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                "xsi:noNamespaceSchemaLocation=\"EtherCATInfo.xsd\" Version=\"1.6\">");
    out.Line(1, "<Vendor>");
    out.Element(2, "Id", "#x" + std::string(Vendor_Id));
    out.Line(2, "<Name>Tessaro</Name>");
    out.Element(2, "ImageData16x14", icon);
    out.Line(1, "</Vendor>");
    out.Line(1, "<Descriptions>");
    out.Line(2, "<Groups>");
    out.Line(3, "<Group SortOrder=\"0\">");
    out.Line(4, "<Type>Tessaro Slaves</Type>");
    out.Line(4, "<Name LcId=\"1031\">Tessaro Slaves</Name>");
    out.Line(4, "<Name LcId=\"1033\">Tessaro Slaves</Name>");
    out.Element(4, "ImageData16x14", icon);
    out.Line(3, "</Group>");
    out.Line(2, "</Groups>");
    out.Line(2, "<Devices>");
    out.Line(3, "<Device Physics=\"YY\">");
    // The name stands between the tags as element content, which is what Escape_Text prepares it
    // for. Load_ESI_Data does not set Product_Code, so on that path it keeps the default of
    // ESI_Data.
    out.Line(4, "<Type ProductCode=\"#x" + data.Product_Code + "\" RevisionNo=\"#x" +
                    Hex_Text(data.Revision_Number, 2) + "\">" + name + "</Type>");
    out.Line(4, "<Name LcId=\"1033\">" + name + "</Name>");
    out.Line(4, "<Name LcId=\"1031\">" + name + "</Name>");
    out.Line(4, "<Info>");
    out.Line(5, "<StateMachine>");
    out.Line(6, "<Timeout>");
    out.Line(7, "<PreopTimeout>2000</PreopTimeout>");
    out.Line(7, "<SafeopOpTimeout>9000</SafeopOpTimeout>");
    out.Line(7, "<BackToInitTimeout>5000</BackToInitTimeout>");
    out.Line(7, "<BackToSafeopTimeout>200</BackToSafeopTimeout>");
    out.Line(6, "</Timeout>");
    out.Line(5, "</StateMachine>");
    out.Line(5, "<Mailbox>");
    out.Line(6, "<Timeout>");
    out.Line(7, "<RequestTimeout>100</RequestTimeout>");
    out.Line(7, "<ResponseTimeout>2000</ResponseTimeout>");
    out.Line(6, "</Timeout>");
    out.Line(5, "</Mailbox>");
    out.Line(5, "<IdentificationReg134>true</IdentificationReg134>");
    out.Line(4, "</Info>");
    out.Line(4, "<GroupType>Tessaro Slaves</GroupType>");
    out.Line(4, "<Fmmu>Outputs</Fmmu>");
    out.Line(4, "<Fmmu>Inputs</Fmmu>");
    // The order of the four Sm elements is part of the description: the mailbox pair takes
    // positions 0 and 1, outputs 2 and inputs 3, and the PDOs refer to these numbers.
    out.Line(4, "<Sm MinSize=\"0\" MaxSize=\"0\" DefaultSize=\"0\" StartAddress=\"#x1FFF\" "
                "ControlByte=\"#x26\" Enable=\"0\">MBoxOut</Sm>");
    out.Line(4, "<Sm MinSize=\"0\" MaxSize=\"0\" DefaultSize=\"0\" StartAddress=\"#x1FFF\" "
                "ControlByte=\"#x22\" Enable=\"0\">MBoxIn</Sm>");
    out.Line(4, "<Sm StartAddress=\"#x" + Hex_Text(outputs, 4) +
                    "\" ControlByte=\"#x64\" DefaultSize=\"1\" Enable=\"1\">Outputs</Sm>");
    out.Line(4, "<Sm StartAddress=\"#x1000\" ControlByte=\"#x20\" DefaultSize=\"1\" "
                "Enable=\"1\">Inputs</Sm>");
    // The pairing of list and section has to match the one in Write_ESI_Text, or an error there
    // would name the wrong entry index.
    Write_PDO_Section(out, data.Master_To_Slave, Outputs_Section);
    Write_PDO_Section(out, data.Slave_To_Master, Inputs_Section);
    out.Line(4, "<Mailbox DataLinkLayer=\"true\">");
    out.Line(5, "<EoE />");
    out.Line(5, "<CoE SdoInfo=\"true\" SegmentedSdo=\"true\" CompleteAccess=\"true\" />");
    out.Line(5, "<FoE />");
    out.Line(4, "</Mailbox>");
    out.Line(4, "<Dc>");
    // Each row holds the name, the description and the AssignActivate value of one mode. The cycle
    // and shift times are the same for both, so they stand in the loop body.
    for (const auto& [mode, desc, assign] :
         {std::array<std::string_view, 3>{"Synchron", "SM-Synchron", "#x0"},
          std::array<std::string_view, 3>{"DC", "DC-Synchron", "#x300"}}) {
        out.Line(5, "<OpMode>");
        out.Element(6, "Name", mode);
        out.Element(6, "Desc", desc);
        out.Element(6, "AssignActivate", assign);
        out.Line(6, "<CycleTimeSync0 Factor=\"1\">0</CycleTimeSync0>");
        out.Line(6, "<ShiftTimeSync0>0</ShiftTimeSync0>");
        out.Line(6, "<CycleTimeSync1 Factor=\"1\">0</CycleTimeSync1>");
        out.Line(5, "</OpMode>");
    }
    out.Line(4, "</Dc>");
    out.Line(4, "<Eeprom>");
    out.Line(5, "<ByteSize>2048</ByteSize>");
    out.Element(5, "ConfigData", config_data);
    out.Line(4, "</Eeprom>");
    out.Element(4, "ImageData16x14", icon);
    out.Line(3, "</Device>");
    out.Line(2, "</Devices>");
    out.Line(1, "</Descriptions>");
    out.Line(0, "</EtherCATInfo>");
    return out.Take();
}

std::optional<std::string> ESI_Unstorable_Text(std::string_view device_name,
                                               const std::vector<std::string>& output_names,
                                               const std::vector<std::string>& input_names) {
    if (!Xml_Attribute_Storable(device_name)) {
        return std::string(ParGen_Key::EtherCAT_Slave_Name);
    }
    for (const auto& [names, section] :
         {std::pair{&output_names, Outputs_Section}, std::pair{&input_names, Inputs_Section}}) {
        for (std::size_t i = 0; i < names->size(); ++i) {
            if (!Xml_Attribute_Storable((*names)[i])) {
                return "Name of the entry #x" + Hex_Text(section.entry_index_base + i, 4);
            }
        }
    }
    return std::nullopt;
}

Result<std::string> Storable_ESI_Text(const ESI_Data& data, const std::filesystem::path& esi_path) {
    // The one rule of every XML writer: a value the file would not give back is refused, never
    // changed or left out.
    const auto names = [](const std::vector<TEtherCAT_Rule>& rules) {
        std::vector<std::string> out;
        for (const TEtherCAT_Rule& rule : rules) {
            out.push_back(rule.Name);
        }
        return out;
    };
    if (const std::optional<std::string> text = ESI_Unstorable_Text(
            data.Device_Name, names(data.Master_To_Slave), names(data.Slave_To_Master))) {
        return Unstorable_Value(esi_path, *text);
    }
    return ESI_Text(data);
}

Status Write_ESI_Text(const ESI_Data& data, const std::filesystem::path& esi_path) {
    const Result<std::string> text = Storable_ESI_Text(data, esi_path);
    return text ? Write_File_Atomic(esi_path, text.value()) : Status(text.error());
}

// Adds ".xml" only where there is no extension: "slave" becomes "slave.xml", while "slave.v2"
// stays, since ".v2" counts as one. Create_ESI_File writes to the path as given, so a caller that
// wants the ending has to call this first.
std::filesystem::path ESI_File_Name(const std::filesystem::path& chosen) {
    std::filesystem::path file = chosen;
    if (!file.has_extension()) {
        file += ".xml";
    }
    return file;
}

Result<std::string> ESI_File_Text(const std::filesystem::path& file_pargen,
                                  const std::filesystem::path& file_ethercat_slave,
                                  const std::filesystem::path& esi_path) {
    Result<ESI_Data> data = Load_ESI_Data(file_pargen, file_ethercat_slave);
    if (!data) {
        return data.error();
    }
    return Storable_ESI_Text(data.value(), esi_path);
}

Status Create_ESI_File(const std::filesystem::path& file_pargen,
                       const std::filesystem::path& file_ethercat_slave,
                       const std::filesystem::path& esi_path) {
    const Result<std::string> text = ESI_File_Text(file_pargen, file_ethercat_slave, esi_path);
    return text ? Write_File_Atomic(esi_path, text.value()) : Status(text.error());
}

} // namespace vellicor

/*
 * Moves the process-data variables of a slave file between XML and two editor grids, and computes
 * where each variable lies in the process data. On loading, a filter picks and numbers elements
 * during parsing, the kept rows become plain records, and the first of them fill the grids.
 * Positions are then recomputed from Type, Length and Enable, so those stored in the file do not
 * survive a load. Saving builds a new document from the Slave To Master grid alone. The type table
 * in the header drives lengths, bit packing and the Length cell's lock.
 */
#include "ethercat/ethercat_tables.hpp"

#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <system_error>

namespace vellicor {
namespace {

constexpr std::string_view Root_Name = "EtherCAT_Slave";
constexpr std::string_view Variables_Name = "EtherCAT_Slave_Variables";
constexpr std::string_view Slave_To_Master_Name = "EtherCAT_Slave_To_Master";
constexpr std::string_view Master_To_Slave_Name = "EtherCAT_Master_To_Slave";
// This name and Root_Name serve writing alone. Reading goes by depth: any root is accepted, and
// any element directly under a direction element counts as a row.
constexpr std::string_view Row_Name = "row";

// Entry i stands for column i + 1, because the row-number column 0 has no entry. A count of 8
// gives eight entries, of which only the first, Enable, is a check box.
std::vector<bool> Check_Columns(int count) {
    std::vector<bool> columns(static_cast<std::size_t>(count), false);
    columns[0] = true; // Enable
    return columns;
}

// Which rows of a direction element the tree keeps (EtherCAT_File_Table), counted as the gate
// meets them.
struct Row_Selection {
    // File row numbers, counted from 1, of the rows that stay in the tree. They ascend but may
    // have gaps after row 256.
    std::vector<std::size_t> Kept;
    std::size_t Rows_In_File = 0;
    // Counts the kept rows with Enable "Y"; a refused row never raises it.
    std::size_t Taken = 0;

    // Must be called exactly once for each row element, in document order, since every call
    // advances the row number. The attributes come as name and value pairs ended by a null name,
    // hence the step of 2.
    bool Wants(const char* const* attributes) {
        const std::size_t number = ++Rows_In_File;
        bool taken = false;
        for (const char* const* a = attributes; *a != nullptr; a += 2) {
            taken = taken || (std::string_view(a[0]) == "Enable" && std::string_view(a[1]) == "Y");
        }
        // The first 256 rows are kept whatever their Enable says, because the editor shows them
        // and Fill_Table indexes them without a gap. Later rows stay only when taken and while
        // Taken is at most EtherCAT_Max_Variables, so the count can pass that limit by one and no
        // further through them.
        if (number > std::size_t{EtherCAT_Table_Rows} &&
            (!taken || Taken > EtherCAT_Max_Variables)) {
            return false;
        }
        Taken += taken ? 1u : 0u;
        Kept.push_back(number);
        return true;
    }
};

// Keeps of the file what its readers read: the root, its first `EtherCAT_Slave_Variables`, the
// first direction element of each name there and the rows of those that someone takes.
Xml_Element_Filter Row_Filter(Row_Selection& slave_to_master, Row_Selection& master_to_slave) {
    // The captured flags persist between calls, so one filter serves one parse. Both selections
    // are held by reference and must outlive it.
    return [&, variables_seen = false, direction = static_cast<Row_Selection*>(nullptr),
            seen = std::array<bool, 2>{}](int depth, const char* name,
                                          const char* const* attributes) mutable {
        switch (depth) {
        case 1:
            return true;
        case 2: {
            const bool first = !variables_seen && Variables_Name == name;
            variables_seen = variables_seen || first;
            return first;
        }
        case 3: {
            const int k = Slave_To_Master_Name == name ? 0 : Master_To_Slave_Name == name ? 1 : -1;
            // The test for a negative k has to come first, as it keeps -1 from being used as an
            // index. A second element of the same name is refused, so its rows are not numbered.
            if (k < 0 || seen[static_cast<std::size_t>(k)]) {
                return false;
            }
            seen[static_cast<std::size_t>(k)] = true;
            direction = k == 0 ? &slave_to_master : &master_to_slave;
            return true;
        }
        case 4:
            // The pointer is set only when a direction element is accepted at depth 3, so the
            // loader must not offer the children of a refused element.
            return direction->Wants(attributes);
        default:
            return true;
        }
    };
}

EtherCAT_File_Table Read_Rows(pugi::xml_node direction, const Row_Selection& selection) {
    EtherCAT_File_Table table;
    // The row count stays 0 here even if the filter counted rows, as happens when the file's first
    // node is not its root. Copying the count would send Fill_Table past the end of an empty row
    // list.
    if (!direction) {
        return table;
    }
    // Counts refused rows too, so that Fill_Table can tell how many the grid left out.
    table.Rows_In_File = selection.Rows_In_File;
    // The tree holds the kept rows alone, in the order the selection numbered them.
    for (pugi::xml_node row = direction.first_child();
         row && table.Rows.size() < selection.Kept.size(); row = row.next_sibling()) {
        // Text and comments between rows were never numbered by the filter; counting them here
        // would shift every later row number.
        if (row.type() != pugi::node_element) {
            continue;
        }
        // One pass over the row's attributes; the first of a name counts.
        EtherCAT_Variable variable;
        std::array<bool, EtherCAT_Row_Attributes.size()> seen{};
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute()) {
            for (std::size_t k = 0; k < EtherCAT_Row_Attributes.size(); ++k) {
                // An attribute whose name is not in the list matches nothing and is ignored.
                if (!seen[k] && EtherCAT_Row_Attributes[k] == a.name()) {
                    variable.*EtherCAT_Variable_Fields[k] = a.value();
                    seen[k] = true;
                    break;
                }
            }
        }
        // Must run before the row is added, while the size of Rows is still this row's index. With
        // rows 1 to 256 and 300 kept, the 257th record gets the number 300.
        table.Row_Numbers.push_back(selection.Kept[table.Rows.size()]);
        table.Rows.push_back(std::move(variable));
    }
    return table;
}

// Fills one table from the file's rows; returns how many rows did not fit.
int Fill_Table(Variable_Grid& table, bool slave_to_master, const EtherCAT_File_Table& file) {
    const EtherCAT_Columns& c = EtherCAT_Columns_Of(slave_to_master);
    table.Clear(true);
    // The rows the editor shows are the file's first ones, kept without a gap.
    const std::size_t fitting =
        std::min(file.Rows_In_File, static_cast<std::size_t>(table.Data_Rows()));
    // Index i is file row i + 1 here, because the filter keeps all of the first 256 rows.
    for (std::size_t i = 0; i < fitting; ++i) {
        const EtherCAT_Variable& v = file.Rows[i];
        const int row = static_cast<int>(i) + 1;
        table.Set_Checked(c.Enable, row, v.Enable != "N");
        table.Set_Text(c.Type, row, v.Type);
        // The rule sets the cell's read-only state; the file's Length is then shown as stored.
        VarSetLength(table, row, v.Type);
        table.Set_Text(c.Length, row, v.Length);
        table.Set_Text(c.Name, row, v.Name);
        // Init_Value is 0 for Master To Slave, and column 0 holds the row number, so writing there
        // would hit the wrong cell.
        if (c.Init_Value != 0) {
            table.Set_Text(c.Init_Value, row, v.InitValue);
        }
        table.Set_Text(c.Position, row, v.Position);
        table.Set_Text(c.Start_Bit, row, v.BitStart);
        table.Set_Text(c.Mnemonic, row, v.Mnemonic);
    }
    Calc_Position_Bit(table, slave_to_master);
    // A file of 300 rows fills 256 and returns 44.
    return static_cast<int>(file.Rows_In_File - fitting);
}

} // namespace

Variable_Grid::Variable_Grid(bool slave_to_master)
    : Grid(EtherCAT_Table_Rows, Check_Columns(EtherCAT_Columns_Of(slave_to_master).Count)) {
    Clear(true);
}

EtherCAT_Tables::EtherCAT_Tables() : Slave_To_Master(true), Master_To_Slave(false) {}

const EtherCAT_Type_Info* Find_EtherCAT_Type(std::string_view name) {
    for (const EtherCAT_Type_Info& type : EtherCAT_Types) {
        if (type.Name == name) {
            return &type;
        }
    }
    return nullptr;
}

// Returns the place before advancing. Of nine bits in a row, the eighth lies at byte 0, bit 7 and
// completes the byte, so the ninth lies at byte 1, bit 0.
Bit_Packer::Place Bit_Packer::Add_Bit() {
    const Place place{byte_, bit_};
    bit_ += 1;
    if (bit_ == 8) {
        bit_ = 0;
        byte_ += 1;
    }
    return place;
}

// A begun byte is closed even when the size is 0. After three bits, a 2-byte variable starts at
// byte 1 and the next one at byte 3; there is no alignment beyond the whole byte.
Bit_Packer::Place Bit_Packer::Add_Bytes(std::int64_t bytes) {
    if (bit_ > 0) {
        byte_ += 1;
        bit_ = 0;
    }
    const Place place{byte_, 0};
    byte_ += bytes > 0 ? bytes : 0;
    return place;
}

bool Is_Blank_Type(std::string_view type_text) {
    return Trim_Blanks_And_Controls(type_text).empty();
}

void VarSetLength(Variable_Grid& table, int row, std::string_view type_name) {
    constexpr int length_column = Slave_To_Master_Columns.Length; // the same in both tables
    const EtherCAT_Type_Info* type = Find_EtherCAT_Type(type_name);
    if (type == nullptr) {
        return;
    }
    const bool fixed = type->Fixed_Length > 0;
    // Replaces whatever Length the cell held, so a caller that wants to keep a stored Length must
    // write it afterwards, as Fill_Table does.
    table.Set_Text(length_column, row, fixed ? Decimal_Text(type->Fixed_Length) : "10");
    table.Set_Read_Only(length_column, row, fixed);
}

std::optional<double> Parse_Init_Real(std::string_view text, char decimal_separator) {
    if (std::optional<double> value = Parse_Real(text, decimal_separator)) {
        return value;
    }
    // Reached only when the first attempt gives nothing, so the caller's separator takes
    // precedence.
    return Parse_Real(text, '.');
}

std::int64_t Variable_Bytes(std::string_view type_text, std::string_view length_text) {
    const EtherCAT_Type_Info* type = Find_EtherCAT_Type(type_text);
    // A fixed type ignores the Length text: "Int32" with "99" still takes 4 bytes. "String" and
    // unknown type names go by the text.
    if (type != nullptr && type->Fixed_Length > 0) {
        return type->Fixed_Length;
    }
    const std::int32_t length = Text_To_Int32(length_text, 0);
    return length > 0 ? length : 0;
}

Bit_Packer::Place Place_Variable(Bit_Packer& packer, std::string_view type_text,
                                 std::string_view length_text) {
    const EtherCAT_Type_Info* type = Find_EtherCAT_Type(type_text);
    // Has to be tested before the byte count, because "Bool" also has a Fixed_Length of 1 and
    // would otherwise take a whole byte.
    if (type != nullptr && type->Packs_Bits()) {
        return packer.Add_Bit();
    }
    return packer.Add_Bytes(Variable_Bytes(type_text, length_text));
}

// Works from the first row down, since each place depends on the enabled rows above. Bool, Bool, a
// disabled Int16, Bool, Int16, String of 10 and UInt8 show 0/0, 0/1, 0/0, 0/2, 1/0, 3/0 and 13/0
// as Position/Start Bit.
void Calc_Position_Bit(Variable_Grid& table, bool slave_to_master) {
    const EtherCAT_Columns& c = EtherCAT_Columns_Of(slave_to_master);
    Bit_Packer packer; // 64-bit bytes, so that hand-edited String lengths cannot wrap
    for (int row = 1; row <= table.Data_Rows(); ++row) {
        const std::string& type_text = table.Text(c.Type, row);
        if (Is_Blank_Type(type_text)) {
            table.Set_Text(c.Position, row, std::string());
            table.Set_Text(c.Start_Bit, row, std::string());
            continue;
        }
        // A disabled row is shown at 0 and left out, so that it does not end a run of Bools.
        const Bit_Packer::Place place =
            table.Checked(c.Enable, row)
                ? Place_Variable(packer, type_text, table.Text(c.Length, row))
                : Bit_Packer::Place{};
        table.Set_Text(c.Position, row, Decimal_Text(place.Byte));
        table.Set_Text(c.Start_Bit, row, Decimal_Text(place.Bit));
    }
}

Result<EtherCAT_File_Rows> Read_EtherCAT_Slave_File(const std::filesystem::path& path) {
    if (Path_Missing(path)) {
        return EtherCAT_File_Rows{};
    }
    pugi::xml_document document;
    // Filled during the parse and read again by Read_Rows for the row numbers, so both must live
    // beyond the load.
    Row_Selection slave_to_master;
    Row_Selection master_to_slave;
    if (Status loaded = Load_Xml_File(path, document, Row_Filter(slave_to_master, master_to_slave));
        !loaded) {
        return loaded.error();
    }
    const pugi::xml_node variables = Child_Named(First_Top_Level_Node(document), Variables_Name);
    EtherCAT_File_Rows rows;
    rows.Slave_To_Master = Read_Rows(Child_Named(variables, Slave_To_Master_Name), slave_to_master);
    rows.Master_To_Slave = Read_Rows(Child_Named(variables, Master_To_Slave_Name), master_to_slave);
    rows.Unread_Warning = Root_Not_First_Warning(document, path);
    return rows;
}

Result<EtherCAT_Load_Report> Load_EtherCAT_Tables(const std::filesystem::path& path,
                                                  EtherCAT_Tables& tables) {
    // The whole file is read before either grid is touched, which is what leaves the tables
    // unchanged on failure.
    Result<EtherCAT_File_Rows> rows = Read_EtherCAT_Slave_File(path);
    if (!rows) {
        return rows.error();
    }
    const int slave_to_master_dropped =
        Fill_Table(tables.Slave_To_Master, true, rows.value().Slave_To_Master);
    const int master_to_slave_dropped =
        Fill_Table(tables.Master_To_Slave, false, rows.value().Master_To_Slave);
    EtherCAT_Load_Report report{Report_Rows_Dropped(
        slave_to_master_dropped + master_to_slave_dropped, Msg_EtherCAT_Rows_Dropped, path)};
    report.Slave_To_Master_Dropped = slave_to_master_dropped;
    report.Master_To_Slave_Dropped = master_to_slave_dropped;
    if (rows.value().Unread_Warning) {
        // Nothing was read, so no row was dropped: OK would write an empty table over the file.
        report.Warning = rows.value().Unread_Warning;
    }
    return report;
}

bool Row_Taken(const EtherCAT_Variable& row) {
    return row.Enable == "Y";
}

Failure Length_Refused(std::size_t file_row) {
    return Failure::Text(Msg_EtherCAT_Row)
        .literal(Decimal_Text(static_cast<std::int64_t>(file_row)))
        .text(Msg_EtherCAT_String_Length);
}

EtherCAT_Variable Saved_EtherCAT_Variable(const Variable_Grid& slave_to_master, int row) {
    const Grid& table = slave_to_master;
    const EtherCAT_Columns& c = Slave_To_Master_Columns;
    // The values must follow the field order of EtherCAT_Variable. All fields are strings, so a
    // swapped pair would compile and be saved under the wrong attributes.
    return {table.Checked(c.Enable, row) ? "Y" : "N",
            table.Text(c.Type, row),
            table.Text(c.Length, row),
            table.Text(c.Name, row),
            table.Text(c.Init_Value, row),
            table.Text(c.Position, row),
            table.Text(c.Start_Bit, row),
            table.Text(c.Mnemonic, row)};
}

Status Save_EtherCAT_Tables(const EtherCAT_Tables& tables, const std::filesystem::path& path) {
    pugi::xml_document document;
    // The root goes in before the version comment because reading starts from the first top-level
    // node; with the comment in front, the next load would find no rows.
    pugi::xml_node root = document.append_child(std::string(Root_Name).c_str());
    document.append_child(pugi::node_comment).set_value(std::string(Version_Comment).c_str());
    pugi::xml_node variables = root.append_child(std::string(Variables_Name).c_str());
    pugi::xml_node slave_to_master =
        variables.append_child(std::string(Slave_To_Master_Name).c_str());
    variables.append_child(std::string(Master_To_Slave_Name).c_str());

    const Variable_Grid& table = tables.Slave_To_Master;
    for (int row = 1; row <= table.Data_Rows(); ++row) {
        // Skipping closes gaps: rows 1, 2 and 4 come back as 1, 2 and 3, and other texts in the
        // skipped row are not saved. Disabled rows with a Type are written, with Enable "N".
        if (Is_Blank_Type(table.Text(Slave_To_Master_Columns.Type, row))) {
            continue;
        }
        const EtherCAT_Variable variable = Saved_EtherCAT_Variable(table, row);
        pugi::xml_node element = slave_to_master.append_child(std::string(Row_Name).c_str());
        // The name and field arrays run in parallel, so an attribute added to one needs its field
        // at the same index in the other.
        for (std::size_t k = 0; k < EtherCAT_Row_Attributes.size(); ++k) {
            Append_Attribute(element, EtherCAT_Row_Attributes[k],
                             variable.*EtherCAT_Variable_Fields[k]);
        }
    }
    return Save_Xml_File(document, path);
}

} // namespace vellicor

#include "ethercat/ethercat_tables.hpp"

#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <system_error>

namespace vellicor {
namespace {

constexpr std::string_view Root_Name = "EtherCAT_Slave";
constexpr std::string_view Variables_Name = "EtherCAT_Slave_Variables";
constexpr std::string_view Slave_To_Master_Name = "EtherCAT_Slave_To_Master";
constexpr std::string_view Master_To_Slave_Name = "EtherCAT_Master_To_Slave";

std::vector<bool> Check_Columns(int count) {
    std::vector<bool> columns(static_cast<std::size_t>(count), false);
    columns[0] = true; // Enable
    return columns;
}

// The byte size a fixed type takes; nothing for "String" and unknown texts.
std::optional<int> Fixed_Length(std::string_view type) {
    if (type == "Bool" || type == "Int8" || type == "UInt8") {
        return 1;
    }
    if (type == "Int16" || type == "UInt16") {
        return 2;
    }
    if (type == "Int32" || type == "UInt32" || type == "Float32") {
        return 4;
    }
    return std::nullopt;
}

// The file attribute of each field of a row; a missing attribute reads as empty text.
struct Row_Attribute {
    std::string_view name;
    std::string EtherCAT_Variable::*field;
};
constexpr std::array<Row_Attribute, 8> Row_Attributes{{
    {"Enable", &EtherCAT_Variable::Enable},
    {"Type", &EtherCAT_Variable::Type},
    {"Length", &EtherCAT_Variable::Length},
    {"Name", &EtherCAT_Variable::Name},
    {"InitValue", &EtherCAT_Variable::InitValue},
    {"Position", &EtherCAT_Variable::Position},
    {"BitStart", &EtherCAT_Variable::BitStart},
    {"Mnemonic", &EtherCAT_Variable::Mnemonic},
}};

std::vector<EtherCAT_Variable> Read_Rows(pugi::xml_node direction) {
    std::vector<EtherCAT_Variable> rows;
    for (pugi::xml_node row = direction.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element) {
            continue;
        }
        // One pass over the row's attributes; the first of a name counts.
        EtherCAT_Variable variable;
        std::array<bool, Row_Attributes.size()> seen{};
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute()) {
            for (std::size_t k = 0; k < Row_Attributes.size(); ++k) {
                if (!seen[k] && Row_Attributes[k].name == a.name()) {
                    variable.*Row_Attributes[k].field = a.value();
                    seen[k] = true;
                    break;
                }
            }
        }
        rows.push_back(std::move(variable));
    }
    return rows;
}

// Fills one table from the file's rows; returns how many rows did not fit.
int Fill_Table(Grid& table, bool slave_to_master, const std::vector<EtherCAT_Variable>& rows) {
    const EtherCAT_Columns& c = EtherCAT_Columns_Of(slave_to_master);
    table.Clear(true);
    const std::size_t fitting = rows.size() < static_cast<std::size_t>(table.Data_Rows())
                                    ? rows.size()
                                    : static_cast<std::size_t>(table.Data_Rows());
    for (std::size_t i = 0; i < fitting; ++i) {
        const EtherCAT_Variable& v = rows[i];
        const int row = static_cast<int>(i) + 1;
        table.Set_Checked(c.Enable, row, v.Enable != "N");
        table.Set_Text(c.Type, row, v.Type);
        // The rule sets the cell's read-only state; the file's Length is then shown as stored.
        VarSetLength(table, row, v.Type);
        table.Set_Text(c.Length, row, v.Length);
        table.Set_Text(c.Name, row, v.Name);
        if (c.Init_Value != 0) {
            table.Set_Text(c.Init_Value, row, v.InitValue);
        }
        table.Set_Text(c.Position, row, v.Position);
        table.Set_Text(c.Start_Bit, row, v.BitStart);
        table.Set_Text(c.Mnemonic, row, v.Mnemonic);
    }
    Calc_Position_Bit(table, slave_to_master);
    return static_cast<int>(rows.size() - fitting);
}

} // namespace

EtherCAT_Tables::EtherCAT_Tables()
    : Slave_To_Master(EtherCAT_Table_Rows, Check_Columns(Slave_To_Master_Columns.Count)),
      Master_To_Slave(EtherCAT_Table_Rows, Check_Columns(Master_To_Slave_Columns.Count)) {
    Slave_To_Master.Clear(true);
    Master_To_Slave.Clear(true);
}

bool Is_Blank_Type(std::string_view type_text) {
    return Trim_Blanks_And_Controls(type_text).empty();
}

void VarSetLength(Grid& table, int row, std::string_view type_name) {
    constexpr int length_column = Slave_To_Master_Columns.Length; // the same in both tables
    if (const std::optional<int> fixed = Fixed_Length(type_name)) {
        table.Set_Text(length_column, row, Decimal_Text(*fixed));
        table.Set_Read_Only(length_column, row, true);
    } else if (type_name == "String") {
        table.Set_Text(length_column, row, "10");
        table.Set_Read_Only(length_column, row, false);
    }
}

std::optional<double> Parse_Init_Real(std::string_view text, char decimal_separator) {
    if (std::optional<double> value = Parse_Real(text, decimal_separator)) {
        return value;
    }
    return Parse_Real(text, '.');
}

void Calc_Position_Bit(Grid& table, bool slave_to_master) {
    const EtherCAT_Columns& c = EtherCAT_Columns_Of(slave_to_master);
    std::int64_t s = 0; // byte counter; 64 bits so that hand-edited String lengths cannot wrap
    int b = 0;
    bool run = false;
    for (int row = 1; row <= table.Data_Rows(); ++row) {
        const std::string& type = table.Text(c.Type, row);
        if (Is_Blank_Type(type)) {
            table.Set_Text(c.Position, row, std::string());
            table.Set_Text(c.Start_Bit, row, std::string());
            continue;
        }
        if (!table.Checked(c.Enable, row)) {
            table.Set_Text(c.Position, row, "0");
            table.Set_Text(c.Start_Bit, row, "0");
            continue;
        }
        if (type == "Bool") {
            if (!run) {
                run = true;
                b = 0;
            }
            table.Set_Text(c.Position, row, Decimal_Text(s));
            table.Set_Text(c.Start_Bit, row, Decimal_Text(b));
            b += 1;
            if (b == 8) {
                b = 0;
                s += 1;
            }
            continue;
        }
        if (run) {
            run = false;
            if (b > 0) {
                s += 1;
            }
            b = 0;
        }
        table.Set_Text(c.Position, row, Decimal_Text(s));
        table.Set_Text(c.Start_Bit, row, "0");
        if (const std::optional<int> fixed = Fixed_Length(type)) {
            s += *fixed;
        } else {
            // A negative hand-edited length would move later variables backwards.
            const std::int32_t length = Text_To_Int32(table.Text(c.Length, row), 0);
            s += length > 0 ? length : 0;
        }
    }
}

Result<EtherCAT_File_Rows> Read_EtherCAT_Slave_File(const std::filesystem::path& path) {
    if (Path_Missing(path)) {
        return EtherCAT_File_Rows{};
    }
    pugi::xml_document document;
    if (Status loaded = Load_Xml_File(path, document); !loaded) {
        return loaded.error();
    }
    const pugi::xml_node variables = Child_Named(First_Top_Level_Node(document), Variables_Name);
    EtherCAT_File_Rows rows;
    rows.Slave_To_Master = Read_Rows(Child_Named(variables, Slave_To_Master_Name));
    rows.Master_To_Slave = Read_Rows(Child_Named(variables, Master_To_Slave_Name));
    return rows;
}

Result<EtherCAT_Load_Report> Load_EtherCAT_Tables(const std::filesystem::path& path,
                                                  EtherCAT_Tables& tables) {
    Result<EtherCAT_File_Rows> rows = Read_EtherCAT_Slave_File(path);
    if (!rows) {
        return rows.error();
    }
    EtherCAT_Load_Report report;
    report.Slave_To_Master_Dropped =
        Fill_Table(tables.Slave_To_Master, true, rows.value().Slave_To_Master);
    report.Master_To_Slave_Dropped =
        Fill_Table(tables.Master_To_Slave, false, rows.value().Master_To_Slave);
    return report;
}

Failure Length_Refused(std::size_t file_row) {
    return Failure::Text(Msg_EtherCAT_Row)
        .literal(Decimal_Text(static_cast<std::int64_t>(file_row)))
        .text(Msg_EtherCAT_String_Length);
}

Failure Rows_Dropped_Warning(const std::filesystem::path& path) {
    return Failure::Text(Msg_EtherCAT_Rows_Dropped).literal(Path_Utf8(path));
}

Status Save_EtherCAT_Tables(const EtherCAT_Tables& tables, const std::filesystem::path& path) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(std::string(Root_Name).c_str());
    document.append_child(pugi::node_comment).set_value(std::string(Version_Comment).c_str());
    pugi::xml_node variables = root.append_child(std::string(Variables_Name).c_str());
    pugi::xml_node slave_to_master =
        variables.append_child(std::string(Slave_To_Master_Name).c_str());
    variables.append_child(std::string(Master_To_Slave_Name).c_str());

    const Grid& table = tables.Slave_To_Master;
    const EtherCAT_Columns& c = Slave_To_Master_Columns;
    for (int row = 1; row <= table.Data_Rows(); ++row) {
        if (Is_Blank_Type(table.Text(c.Type, row))) {
            continue;
        }
        pugi::xml_node element = slave_to_master.append_child("row");
        element.append_attribute("Enable").set_value(table.Checked(c.Enable, row) ? "Y" : "N");
        element.append_attribute("Type").set_value(table.Text(c.Type, row).c_str());
        element.append_attribute("Length").set_value(table.Text(c.Length, row).c_str());
        element.append_attribute("Name").set_value(table.Text(c.Name, row).c_str());
        element.append_attribute("InitValue").set_value(table.Text(c.Init_Value, row).c_str());
        element.append_attribute("Position").set_value(table.Text(c.Position, row).c_str());
        element.append_attribute("BitStart").set_value(table.Text(c.Start_Bit, row).c_str());
        element.append_attribute("Mnemonic").set_value(table.Text(c.Mnemonic, row).c_str());
    }
    return Save_Xml_File(document, path);
}

} // namespace vellicor

#include "ethercat/ethercat_editor.hpp"

#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "ethercat/ethercat_tables.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vellicor {
namespace {

// True for the integer-text forms with a hexadecimal prefix.
bool Is_Hex_Text(std::string_view text) {
    // Only leading spaces and then one sign are skipped before the prefix is looked for, so "
    // -$1F" counts as hexadecimal. Text that is empty or all spaces has no character to index and
    // leaves early.
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) {
        return false;
    }
    if (text[at] == '+' || text[at] == '-') {
        ++at;
    }
    // For a lone "+" the position equals the text's size, which substr allows; the rest is then
    // empty and matches no prefix.
    const std::string_view rest = text.substr(at);
    return rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X') ||
           rest.starts_with("0x") || rest.starts_with("0X");
}

Cell_Refusal Row_Refused(int row, int column, int message) {
    return Refuse_Cell(row, column, Msg_EtherCAT_Row, Failure::Text(message));
}

} // namespace

void Lock_Editor_Cells(Variable_Grid& table, bool slave_to_master) {
    const EtherCAT_Columns& c = EtherCAT_Columns_Of(slave_to_master);
    for (int row = 1; row <= table.Data_Rows(); ++row) {
        table.Set_Read_Only(c.Length, row, table.Text(c.Type, row) != "String");
        table.Set_Read_Only(c.Position, row, true);
        table.Set_Read_Only(c.Start_Bit, row, true);
    }
}

bool Init_Value_Fits(std::string_view type, std::string_view text, char decimal_separator) {
    if (text.empty()) {
        return true;
    }
    const EtherCAT_Type_Info* info = Find_EtherCAT_Type(type);
    if (info != nullptr && info->Integer) {
        const std::optional<std::int64_t> value = Parse_Int64(text);
        if (!value) {
            return false;
        }
        // A value outside the signed range gets a second chance below. For an 8-bit Int8, "0xFF"
        // parses to 255, which is above 127 but under 1 << 8 = 256, so it fits; decimal "255" has
        // no prefix and "0x100" is 256, so both are refused.
        if (*value >= info->Low && *value <= info->High) {
            return true;
        }
        // A hexadecimal text may spell the type's bit pattern (not a Bool's: its one bit is 0
        // or 1 in any notation).
        return info->ESI_Bits >= 8 && Is_Hex_Text(text) && *value >= 0 &&
               *value < (std::int64_t{1} << info->ESI_Bits);
    }
    if (type == "Float32") {
        const std::optional<double> value = Parse_Init_Real(text, decimal_separator);
        return value && std::isfinite(*value) &&
               std::fabs(*value) <= static_cast<double>(std::numeric_limits<float>::max());
    }
    // A String's text is not measured against its Length here, since this function is not given
    // the Length.
    return true;
}

std::optional<Cell_Refusal> Controllo_dati(const Variable_Grid& slave_to_master,
                                           char decimal_separator) {
    const EtherCAT_Columns& c = Slave_To_Master_Columns;
    for (int row = 1; row <= slave_to_master.Data_Rows(); ++row) {
        const std::string& type = slave_to_master.Text(c.Type, row);
        if (!slave_to_master.Checked(c.Enable, row) || Is_Blank_Type(type)) {
            continue;
        }
        if (type == "String") {
            const std::int32_t length = Text_To_Int32(slave_to_master.Text(c.Length, row), 0);
            if (length < 1 || length > Max_Variable_Length) {
                return Row_Refused(row, c.Length, Msg_EtherCAT_Editor_Length);
            }
        }
        if (!Init_Value_Fits(type, slave_to_master.Text(c.Init_Value, row), decimal_separator)) {
            return Row_Refused(row, c.Init_Value, Msg_EtherCAT_Init_Value);
        }
    }
    return std::nullopt;
}

namespace {

// A table as the editor shows it: the read-only cells of Lock_Editor_Cells.
// A hook's table: the editor's own, made a Variable_Grid by its constructor.
Variable_Grid& Own(Grid& table) {
    return static_cast<Variable_Grid&>(table);
}

Variable_Grid Locked(Variable_Grid table, bool slave_to_master) {
    Lock_Editor_Cells(table, slave_to_master);
    return table;
}

} // namespace

EtherCAT_Table_Editor::EtherCAT_Table_Editor(bool slave_to_master, const Lang_Strings& strings)
    : Table_Editor(Locked(Variable_Grid(slave_to_master), slave_to_master),
                   slave_to_master ? std::span<const Column_Form>(Slave_To_Master_Forms)
                                   : std::span<const Column_Form>(Master_To_Slave_Forms),
                   strings),
      slave_to_master_(slave_to_master) {}

// An empty list is returned for every column but Type.
std::vector<std::string> EtherCAT_Table_Editor::Pick_List(int column, int) const {
    if (column != EtherCAT_Columns_Of(slave_to_master_).Type) {
        return {};
    }
    return {VarType.begin(), VarType.end()};
}

void EtherCAT_Table_Editor::Open_Table(Variable_Grid table) {
    Open(Locked(std::move(table), slave_to_master_));
}

void EtherCAT_Table_Editor::Text_Typed(Grid& table, int column, int) {
    const EtherCAT_Columns& c = EtherCAT_Columns_Of(slave_to_master_);
    if (column == c.Enable || column == c.Type || column == c.Length) {
        Calc_Position_Bit(Own(table), slave_to_master_);
    }
}

void EtherCAT_Table_Editor::Item_Picked(Grid& table, int column, int row) {
    const EtherCAT_Columns& c = EtherCAT_Columns_Of(slave_to_master_);
    if (column == c.Type) {
        VarSetLength(Own(table), row, table.Text(c.Type, row));
        Calc_Position_Bit(Own(table), slave_to_master_);
    }
}

void EtherCAT_Table_Editor::Box_Toggled(Grid& table, int column, int) {
    if (column == EtherCAT_Columns_Of(slave_to_master_).Enable) {
        Calc_Position_Bit(Own(table), slave_to_master_);
    }
}

void EtherCAT_Table_Editor::Rows_Moved(Grid& table, Row_Operation operation, int) {
    Lock_Editor_Cells(Own(table), slave_to_master_);
    if (operation != Row_Operation::Insert) {
        Calc_Position_Bit(Own(table), slave_to_master_);
    }
}

void EtherCAT_Table_Editor::Deletion_Declined(Grid& table) {
    Calc_Position_Bit(Own(table), slave_to_master_);
}

std::string EtherCAT_Table_Editor::Delete_Question(int row) const {
    std::string question = Strings()[Msg_EtherCAT_Confirm_Delete_Row];
    // Only the first "%d" is replaced, and by plain text replacement, so other percent signs in a
    // translation do no harm. A text without "%d" is shown as it is.
    if (const std::size_t at = question.find("%d"); at != std::string::npos) {
        question.replace(at, 2, Decimal_Text(row));
    }
    return question;
}

EtherCAT_Editor::EtherCAT_Editor(const Lang_Strings& strings)
    : Slave_To_Master(true, strings), Master_To_Slave(false, strings) {}

Result<std::vector<Failure>> EtherCAT_Editor::Open_File(const std::filesystem::path& path) {
    // Loading goes into local tables, so a failure returns before either editor has been touched.
    EtherCAT_Tables loaded;
    const Result<EtherCAT_Load_Report> report = Load_EtherCAT_Tables(path, loaded);
    if (!report) {
        return report.error();
    }
    Slave_To_Master.Open_Table(std::move(loaded.Slave_To_Master));
    Master_To_Slave.Open_Table(std::move(loaded.Master_To_Slave));
    Slave_To_Master.Forget_Copy();
    Master_To_Slave.Forget_Copy();
    std::vector<Failure> warnings;
    // The loader reports at most one warning, so the list holds none or one.
    if (report.value().Warning) {
        warnings.push_back(*report.value().Warning);
    }
    return warnings;
}

void EtherCAT_Editor::Copy_Row(bool slave_to_master, int row, Row_Clip& clip) {
    // The other table loses its copy only when this copy succeeds; a failed one leaves its ability
    // to paste as it was.
    if (Table_Of(slave_to_master).Copy_Row(row, clip)) {
        Table_Of(!slave_to_master).Forget_Copy();
    }
}

std::optional<Cell_Refusal> EtherCAT_Editor::Check(char decimal_separator) const {
    return Controllo_dati(Slave_To_Master.Variables(), decimal_separator);
}

Status EtherCAT_Editor::Save_File(const std::filesystem::path& path) const {
    EtherCAT_Tables tables;
    tables.Slave_To_Master = Slave_To_Master.Variables();
    tables.Master_To_Slave = Master_To_Slave.Variables();
    return Save_EtherCAT_Tables(tables, path);
}

} // namespace vellicor

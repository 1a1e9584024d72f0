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
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) {
        return false;
    }
    if (text[at] == '+' || text[at] == '-') {
        ++at;
    }
    const std::string_view rest = text.substr(at);
    return rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X') ||
           rest.starts_with("0x") || rest.starts_with("0X");
}

Cell_Refusal Row_Refused(int row, int column, int message) {
    return Refuse_Cell(row, column, Msg_EtherCAT_Row, Failure::Text(message));
}

} // namespace

void Lock_Editor_Cells(Grid& table, bool slave_to_master) {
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
    return true;
}

std::optional<Cell_Refusal> Controllo_dati(const Grid& slave_to_master, char decimal_separator) {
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

} // namespace vellicor

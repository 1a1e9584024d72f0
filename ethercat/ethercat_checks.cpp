/*
 * Walks the Slave To Master grid from row 1 and stops at the first cell that cannot be saved. Each
 * enabled row with a Type has its Length tested first, then its Init Value against the range or
 * size that Type allows. The grid is only read, and the refusal carries the row and column to
 * point at.
 */
#include "ethercat/ethercat_checks.hpp"

#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "ethercat/ethercat_tables.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vellicor {
namespace {

struct Integer_Type {
    std::string_view name;
    std::int64_t low;
    std::int64_t high;
    int length;
};

// Names are compared exactly, and both limits are allowed values: an Int8 takes -128 and 127 but
// not 128.
constexpr Integer_Type Integer_Types[] = {
    {"Bool", 0, 1, 1},
    {"Int8", -128, 127, 1},
    {"UInt8", 0, 255, 1},
    {"Int16", -32768, 32767, 2},
    {"UInt16", 0, 65535, 2},
    {"Int32", -2147483648LL, 2147483647LL, 4},
    {"UInt32", 0, 4294967295LL, 4},
};

constexpr int Float32_Length = 4;
constexpr std::int32_t String_Length_Max = 255;

} // namespace

bool Float32_Text_Fits(std::string_view text, char decimal_separator) {
    std::optional<double> value = Parse_Real(text, '.');
    if (!value) {
        value = Parse_Real(text, decimal_separator);
    }
    // The size is tested as well as finiteness, since 1e39 is finite as a double yet above the
    // largest float, about 3.4e38.
    return value && std::isfinite(*value) &&
           std::fabs(*value) <= double{std::numeric_limits<float>::max()};
}

std::optional<Cell_Refusal> Check_Slave_To_Master_Grid(const Grid& table, char decimal_separator) {
    const EtherCAT_Columns& c = Slave_To_Master_Columns;
    for (int row = 1; row <= table.Data_Rows(); ++row) {
        const std::string& type = table.Text(c.Type, row);
        if (Is_Blank_Type(type)) {
            continue;
        }
        if (!table.Checked(c.Enable, row)) {
            continue;
        }
        const std::string& length = table.Text(c.Length, row);
        const std::string& init = table.Text(c.Init_Value, row);
        int fixed_length = 0;
        // A Type that no branch below knows keeps this result, so its row passes only with an
        // empty Init Value.
        bool init_fits = init.empty();
        for (const Integer_Type& t : Integer_Types) {
            if (type == t.name) {
                fixed_length = t.length;
                const std::optional<std::int64_t> value = Parse_Int64(init);
                init_fits = init_fits || (value && *value >= t.low && *value <= t.high);
            }
        }
        if (type == "Float32") {
            fixed_length = Float32_Length;
            init_fits = init_fits || Float32_Text_Fits(init, decimal_separator);
        }
        // The Length is compared as text: an Int16 needs exactly "2", and "02" is refused.
        if (fixed_length > 0 && length != Decimal_Text(fixed_length)) {
            return Refuse_Cell(
                row, c.Length, Msg_EtherCAT_Row,
                Failure::Text(Msg_Check_Fixed_Length).literal(Decimal_Text(fixed_length)));
        }
        if (type == "String") {
            const std::optional<std::int32_t> bytes = Parse_Int32(length);
            if (!bytes || *bytes < 1 || *bytes > String_Length_Max) {
                return Refuse_Cell(row, c.Length, Msg_EtherCAT_Row,
                                   Failure::Text(Msg_Check_String_Length));
            }
            // The Length is from 1 to 255 here, so the cast cannot wrap. Bytes are counted, not
            // characters: with Length 3, "abc" passes and "abcd" is refused.
            init_fits = init.size() <= static_cast<std::size_t>(*bytes);
        }
        if (!init_fits) {
            return Refuse_Cell(row, c.Init_Value, Msg_EtherCAT_Row,
                               Failure::Text(Msg_Check_Init_Value).literal(type));
        }
    }
    return std::nullopt;
}

} // namespace vellicor

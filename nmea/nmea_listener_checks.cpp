/*
 * Walks the listener grid from row 1 down and stops at the first cell that breaks a rule, so the
 * caller gets one refusal at a time. Catalogue lookups turn the row's sentence and field texts
 * into numbers, and those numbers select the Index range and the field size for the later tests.
 * The grid is only read.
 */
#include "nmea/nmea_listener_checks.hpp"

#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "nmea/nmea_catalogue.hpp"
#include "nmea/nmea_listener.hpp"

namespace vellicor {
namespace {

// The editor's messages in the string table.
constexpr int Msg_Error_Row = 1033;
constexpr int Msg_Data_Field_Needed = 1036;
constexpr int Msg_Post_Ope_Needed = 1037;
constexpr int Msg_Position_Range = 1038;

} // namespace

std::optional<Cell_Refusal> Check_NMEA_Listener_Grid(const Grid& grid) {
    for (int row = 1; row <= grid.Data_Rows(); ++row) {
        const std::string sentence = Trim_Blanks_And_Controls(grid.Text(Col_Sentence, row));
        if (sentence.empty() || !grid.Checked(Col_Enable, row)) {
            continue;
        }
        const int s = GetIndexSentence(sentence);
        const std::string field_text = Trim_Blanks_And_Controls(grid.Text(Col_DataField, row));
        const int f = GetIndexDataField(s, Upper_Ascii(field_text));
        // The Index is tested before the Data Field because some sentences, such as "XDR", have a
        // range even when f is -1.
        if (const std::optional<Index_Range> range = Index_Range_Of(s, f)) {
            const std::optional<std::int32_t> index = Parse_Int32(grid.Text(Col_Index, row));
            if (!index || *index < range->Low || *index > range->High) {
                return Refuse_Cell(row, Col_Index, Msg_Error_Row, Failure::Text(range->Message));
            }
        }
        if (field_text.empty()) {
            return Refuse_Cell(row, Col_DataField, Msg_Error_Row,
                               Failure::Text(Msg_Data_Field_Needed));
        }
        if (Trim_Blanks_And_Controls(grid.Text(Col_PostOpe, row)).empty()) {
            return Refuse_Cell(row, Col_PostOpe, Msg_Error_Row, Failure::Text(Msg_Post_Ope_Needed));
        }
        const std::optional<std::int32_t> position = Parse_Int32(grid.Text(Col_Position, row));
        // Holding the position to 0 to 1999 here also keeps the sum below from overflowing. A
        // 4-byte field at 1996 reaches exactly 2000 and passes; at 1997 it reaches 2001.
        if (!position || *position < 0 || *position >= Internal_Data_Array_Size) {
            return Refuse_Cell(
                row, Col_Position, Msg_Error_Row,
                Failure::Text(Msg_Position_Range).literal(Decimal_Text(Internal_Data_Array_Size)));
        }
        // A field that starts inside the array but runs past its end would be cut by the device.
        if (*position + Field_Dimension(s, f) > Internal_Data_Array_Size) {
            return Refuse_Cell(row, Col_Position, Msg_Error_Row,
                               Failure::Text(Msg_Check_Field_Past_End));
        }
    }
    return std::nullopt;
}

} // namespace vellicor

#pragma once

#include "base/failure.hpp"
#include "base/text_rules.hpp"

namespace vellicor {

// The first cell of a table that an editor's check refuses: its data row and column (both from
// 1, as in the Grid) and the message the editor shows for it.
struct Cell_Refusal {
    int Row = 0;
    int Column = 0;
    Failure Message;
};

// The refusal of a cell as the editors word it: `row_message` ("Error row "), the row number,
// then the check's `reason`.
inline Cell_Refusal Refuse_Cell(int row, int column, int row_message, const Failure& reason) {
    return {row, column, Failure::Text(row_message).literal(Decimal_Text(row)).append(reason)};
}

} // namespace vellicor

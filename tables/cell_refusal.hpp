#pragma once

#include "base/failure.hpp"

namespace vellicor {

// The first cell of a table that an editor's check refuses: its data row and column (both from
// 1, as in the Grid) and the message the editor shows for it.
struct Cell_Refusal {
    int Row = 0;
    int Column = 0;
    Failure Message;
};

} // namespace vellicor

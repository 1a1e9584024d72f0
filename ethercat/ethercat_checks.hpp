#pragma once

#include "tables/cell_refusal.hpp"
#include "tables/grid.hpp"

#include <optional>
#include <string_view>

namespace vellicor {

// Checks of the Slave To Master table before it is saved, beyond the editor's own (which
// accepts every table): in every enabled row down to the end of the table, a fixed type must
// have its fixed Length, a "String" a Length from 1 to 255, and the Init Value must be empty or
// convert and fit its type (integers by the integer-text rule inside the type's range, Bool 0
// or 1, Float32 a finite single-precision number written with "." or `decimal_separator`, a
// String's text at most Length bytes). Returns the first refused cell with "Error EtherCAT Slave
// row " + row + the check's message; nothing when all pass.
std::optional<Cell_Refusal> Check_Slave_To_Master_Grid(const Grid& table, char decimal_separator);

// True when `text` is a real number with "." or `decimal_separator` that a Float32 holds
// (finite, at most the largest single-precision value in size).
bool Float32_Text_Fits(std::string_view text, char decimal_separator);

} // namespace vellicor

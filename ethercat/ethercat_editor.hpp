#pragma once

#include "tables/cell_refusal.hpp"
#include "tables/grid.hpp"

#include <optional>
#include <string_view>

namespace vellicor {

// What the EtherCAT editor decides about its grids without a widget.

// The editor's read-only cells of every row: Position and Start Bit always, Length unless the
// Type is "String". Row operations move texts but not these states, so the editor applies them
// again after each. Never fails.
void Lock_Editor_Cells(Grid& table, bool slave_to_master);

// True when `text` is an Init Value a variable of `type` can start with: empty text (the device
// starts at zero), an integer text whose value fits the type (a hexadecimal text may give the
// type's bit pattern, so "0xFF" fits "Int8"), a "Bool" of 0 or 1, or a "Float32" real number
// (Parse_Init_Real) within single precision. "String" and unknown types take any text.
bool Init_Value_Fits(std::string_view type, std::string_view text, char decimal_separator);

// The check before the Slave To Master table is saved, by the editor's OK and by an import:
// every enabled row with a Type (rows below a blank Type too) has, for "String", a Length from
// 1 to 255 and an Init Value that fits its type. Returns the first refused cell in table order
// (Length or Init Value) with Msg_EtherCAT_Row + row + Msg_EtherCAT_Editor_Length or
// Msg_EtherCAT_Init_Value; nothing when every row passes.
std::optional<Cell_Refusal> Controllo_dati(const Grid& slave_to_master, char decimal_separator);

} // namespace vellicor

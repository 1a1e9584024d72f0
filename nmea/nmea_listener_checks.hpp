#pragma once

#include "tables/cell_refusal.hpp"
#include "tables/grid.hpp"

#include <optional>

namespace vellicor {

// The check of the listener table that the editor's OK runs (its Controllo_dati): rows 1 to the
// last are visited in order; empty and disabled rows are passed over; an enabled row must have
// an Index inside its range where its sentence and field take one, a Data Field, a Post Ope, and
// a Position from 0 to 1999 at which the whole field still fits into the internal data array
// (Position + field size at most 2000). Returns the first refused cell, its message composed
// as the editor shows it ("Error row " + row + the check's message); nothing when all pass.
std::optional<Cell_Refusal> Check_NMEA_Listener_Grid(const Grid& grid);

} // namespace vellicor

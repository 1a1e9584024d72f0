#pragma once

#include "tables/grid.hpp"

#include <optional>
#include <vector>

namespace vellicor {

// Undo and redo for one table editor. A step is whatever changed between Begin_Step and
// End_Step: the user's edit together with what the editor recomputed from it. Each step keeps
// only the cells it changed (before and after), so a step on a 256-row table costs one
// comparison pass and a few cells of memory.
class Undo_Stack {
public:
    // Remembers `table` as the start of a step; a step already begun is dropped.
    void Begin_Step(const Grid& table);

    // Records the cells that changed since Begin_Step as one step and clears the redo steps;
    // returns false (recording nothing) when nothing changed, no step was begun, or `table`
    // is not the size of the one the step began with.
    bool End_Step(const Grid& table);

    // Puts the last step's cells back as they were before it; false when there is none.
    bool Undo(Grid& table);

    // Replays the last undone step; false when there is none.
    bool Redo(Grid& table);

    bool Can_Undo() const { return !undo_.empty(); }
    bool Can_Redo() const { return !redo_.empty(); }

    // Forgets every step, as when the editor loads its file anew.
    void Clear();

private:
    struct Cell_Change {
        int column;
        int row;
        Grid_Cell before;
        Grid_Cell after;
    };
    using Step = std::vector<Cell_Change>;

    // Puts the last step of `from` into `table` (its cells as they were before it when
    // `undo`, else after it) and moves the step to `to`.
    static bool Replay(std::vector<Step>& from, std::vector<Step>& to, Grid& table, bool undo);

    std::optional<Grid> begun_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
};

} // namespace vellicor

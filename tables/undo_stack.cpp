/*
 * Records edits by comparing two whole tables and keeping only the cells that differ. Begin_Step
 * copies the table, End_Step compares that copy with the edited one and files the result in undo_.
 * Undo and Redo share Replay, which moves a step from one stack to the other.
 */
#include "tables/undo_stack.hpp"

namespace vellicor {

void Undo_Stack::Begin_Step(const Grid& table) {
    begun_ = table;
}

bool Undo_Stack::End_Step(const Grid& table) {
    if (!begun_) {
        return false;
    }
    // Taken out and reset before the size check, so a refused step is over too.
    const Grid before = std::move(*begun_);
    begun_.reset();
    if (before.Data_Rows() != table.Data_Rows() || before.Column_Count() != table.Column_Count()) {
        return false;
    }
    Step step;
    for (int row = 1; row <= table.Data_Rows(); ++row) {
        for (int column = 1; column <= table.Column_Count(); ++column) {
            const Grid_Cell& old_cell = before.Cell(column, row);
            const Grid_Cell& new_cell = table.Cell(column, row);
            if (!(old_cell == new_cell)) {
                // Holds both contents, so one record serves either direction.
                step.push_back({column, row, old_cell, new_cell});
            }
        }
    }
    if (step.empty()) {
        return false;
    }
    undo_.push_back(std::move(step));
    // Undone steps were recorded against a table that this edit has changed.
    redo_.clear();
    return true;
}

bool Undo_Stack::Replay(std::vector<Step>& from, std::vector<Step>& to, Grid& table, bool undo) {
    if (from.empty()) {
        return false;
    }
    for (const Cell_Change& change : from.back()) {
        table.Set_Cell(change.column, change.row, undo ? change.before : change.after);
    }
    to.push_back(std::move(from.back()));
    from.pop_back();
    return true;
}

bool Undo_Stack::Undo(Grid& table) {
    return Replay(undo_, redo_, table, true);
}

bool Undo_Stack::Redo(Grid& table) {
    return Replay(redo_, undo_, table, false);
}

void Undo_Stack::Clear() {
    begun_.reset();
    undo_.clear();
    redo_.clear();
}

} // namespace vellicor

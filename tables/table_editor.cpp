#include "tables/table_editor.hpp"

#include "tables/row_operations.hpp"

#include <algorithm>

namespace vellicor {

Table_Editor::Table_Editor(std::unique_ptr<Grid> table, std::span<const Column_Form> forms,
                           const Lang_Strings& strings)
    : table_(std::move(table)), opened_(*table_), forms_(forms), strings_(strings) {}

void Table_Editor::Open(Grid table) {
    for (int column = 1; column <= table.Column_Count(); ++column) {
        table.Set_Hidden(column, table_->Hidden(column));
    }
    *table_ = table; // the cells; the table keeps its type
    opened_ = std::move(table);
    undo_.Clear();
}

Cell_Kind Table_Editor::Kind(int column) const {
    return column >= 0 && static_cast<std::size_t>(column) < forms_.size()
               ? forms_[static_cast<std::size_t>(column)].Kind
               : Cell_Kind::Text;
}

// With this default a Pick column is not editable; a subclass has to supply the items.
std::vector<std::string> Table_Editor::Pick_List(int, int) const {
    return {};
}

bool Table_Editor::Editable(int column, int row) const {
    if (!table_->Has_Cell(column, row) || table_->Read_Only(column, row)) {
        return false;
    }
    switch (Kind(column)) {
    case Cell_Kind::Text:
        return true;
    case Cell_Kind::Pick:
        return !Pick_List(column, row).empty();
    case Cell_Kind::Check:
        break;
    }
    return false;
}

template <class Change>
void Table_Editor::Step(Change change) {
    undo_.Begin_Step(*table_);
    change();
    undo_.End_Step(*table_);
}

bool Table_Editor::Type_Text(int column, int row, std::string text) {
    if (Kind(column) != Cell_Kind::Text || !Editable(column, row)) {
        return false;
    }
    Step([&] {
        table_->Set_Text(column, row, std::move(text));
        Text_Typed(*table_, column, row);
    });
    return true;
}

bool Table_Editor::Pick(int column, int row, const std::string& item) {
    if (Kind(column) != Cell_Kind::Pick || !Editable(column, row)) {
        return false;
    }
    const std::vector<std::string> items = Pick_List(column, row);
    if (std::find(items.begin(), items.end(), item) == items.end()) {
        return false;
    }
    Step([&] {
        table_->Set_Text(column, row, item);
        Item_Picked(*table_, column, row);
    });
    return true;
}

bool Table_Editor::Toggleable(int column, int row) const {
    return Kind(column) == Cell_Kind::Check && table_->Is_Check_Column(column) &&
           table_->Has_Cell(column, row) && !table_->Read_Only(column, row);
}

bool Table_Editor::Toggle(int column, int row) {
    if (!Toggleable(column, row)) {
        return false;
    }
    Step([&] {
        table_->Set_Checked(column, row, !table_->Checked(column, row));
        Box_Toggled(*table_, column, row);
    });
    return true;
}

void Table_Editor::Edit_Step(const std::function<void(Grid&)>& change) {
    Step([&] { change(*table_); });
}

void Table_Editor::Delete_Row(int row, Editor_Prompts& prompts) {
    if (row < 1 || row > table_->Data_Rows()) {
        return;
    }
    if (!prompts.Confirm(Delete_Question(row))) {
        Deletion_Declined(*table_);
        return;
    }
    Step([&] {
        vellicor::Delete_Row(*table_, row, true);
        Rows_Moved(*table_, Row_Operation::Delete, row);
    });
}

void Table_Editor::Insert_Row(int row, Editor_Prompts& prompts) {
    if (row < 1 || row > table_->Data_Rows()) {
        return;
    }
    Status inserted;
    Step([&] {
        inserted = vellicor::Insert_Row(*table_, row, true);
        if (inserted) {
            Rows_Moved(*table_, Row_Operation::Insert, row);
        }
    });
    if (!inserted) {
        prompts.Error(Compose_Message(inserted.error(), strings_));
    }
}

bool Table_Editor::Copy_Row(int row, Row_Clip& clip) {
    if (!vellicor::Copy_Row(*table_, row, clip)) {
        return false;
    }
    copied_ = true;
    return true;
}

void Table_Editor::Paste_Row(int row, const Row_Clip& clip, Editor_Prompts& prompts) {
    Result<Paste_Outcome> pasted = Paste_Outcome::Declined;
    Step([&] {
        pasted = vellicor::Paste_Row(*table_, row, copied_, clip, [&](int message) {
            return prompts.Confirm(strings_[message]);
        });
        if (pasted && pasted.value() == Paste_Outcome::Pasted) {
            Rows_Moved(*table_, Row_Operation::Paste, row);
        }
    });
    if (!pasted) {
        prompts.Error(Compose_Message(pasted.error(), strings_));
    }
}

void Table_Editor::Text_Typed(Grid&, int, int) {}
void Table_Editor::Item_Picked(Grid&, int, int) {}
void Table_Editor::Box_Toggled(Grid&, int, int) {}
void Table_Editor::Rows_Moved(Grid&, Row_Operation, int) {}
void Table_Editor::Deletion_Declined(Grid&) {}

} // namespace vellicor

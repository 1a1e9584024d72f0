/*
 * Decides what the listener table editor offers, recomputes, refuses and warns about, as free
 * functions over a Listener_Grid that NMEA_Editor forwards its hooks to. Opening a file loads it
 * into a separate grid, compares that grid with the file's own texts to find content that was
 * emptied, and then hands the grid to the base class. A picked sentence or field flows through
 * ASGComboChange into the Data Field, Index rule and Position of the same row. Checking and saving
 * are separate calls, so a caller runs Check before Save_File.
 */
#include "nmea/nmea_editor.hpp"

#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "nmea/nmea_catalogue.hpp"

namespace vellicor {
namespace {

// A blank listener grid as the editor shows it: this model has one serial port.
Listener_Grid Shown_Listener_Grid() {
    Listener_Grid grid;
    grid.Set_Hidden(Col_Serial_Channel, true);
    return grid;
}

// Gives a refusal the shared row-error heading plus one fixed message. The Position checks build
// their refusals themselves because they also append the array size.
Cell_Refusal Row_Refused(int row, int column, int message) {
    return Refuse_Cell(row, column, Msg_Listener_Error_Row, Failure::Text(message));
}

// The first failing check of an enabled row with a sentence, or nothing.
std::optional<Cell_Refusal> Check_Row(const Grid& grid, int row) {
    // An unknown sentence gives -1, which in turn makes the field number -1 and yields no Index
    // range, so the later checks still run.
    const int sentence = GetIndexSentence(Trim_Blanks_And_Controls(grid.Text(Col_Sentence, row)));
    const std::string field_text = Trim_Blanks_And_Controls(grid.Text(Col_DataField, row));
    // GetIndexDataField upper-cases the catalogue text but not its argument, so the typed text
    // must be upper-cased here to match.
    const int field = GetIndexDataField(sentence, Upper_Ascii(field_text));
    // The Index is judged before the Data Field: an XDR row with Index 0 and a blank Data Field is
    // refused for its Index. A GSV row with a blank Data Field has no range and is refused at the
    // next check instead.
    if (const std::optional<Index_Range> range = Index_Range_Of(sentence, field)) {
        const std::optional<std::int64_t> index = Parse_Int64(grid.Text(Col_Index, row));
        if (!index || *index < range->Low || *index > range->High) {
            return Row_Refused(row, Col_Index, range->Message);
        }
    }
    if (field_text.empty()) {
        return Row_Refused(row, Col_DataField, Msg_Listener_Data_Field_Missing);
    }
    if (Trim_Blanks_And_Controls(grid.Text(Col_PostOpe, row)).empty()) {
        return Row_Refused(row, Col_PostOpe, Msg_Listener_Post_Ope_Missing);
    }
    const std::string limit = Decimal_Text(Internal_Data_Array_Size);
    const std::optional<std::int64_t> position = Parse_Int64(grid.Text(Col_Position, row));
    // Bounding the position first keeps the sum below small, so adding the field size cannot
    // overflow.
    if (!position || *position < 0 || *position >= Internal_Data_Array_Size) {
        return Refuse_Cell(row, Col_Position, Msg_Listener_Error_Row,
                           Failure::Text(Msg_Listener_Position_Range).literal(limit));
    }
    // The whole field must fit, or the device would write past the end of its array.
    if (*position + Field_Dimension(sentence, field) > Internal_Data_Array_Size) {
        // With the 2000-byte array, a 4-byte field at 1996 ends exactly at 2000 and passes, while
        // at 1998 it would end at 2002 and is refused.
        return Refuse_Cell(row, Col_Position, Msg_Listener_Error_Row,
                           Failure::Text(Msg_Nmea_Field_Past_Array).literal(limit));
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> NMEA_Pick_List(const Listener_Grid& grid, int column, int row) {
    switch (column) {
    case Col_Serial_Channel:
        return {Offered_SerialChannel_Names.begin(), Offered_SerialChannel_Names.end()};
    case Col_Sentence:
        return Supported_Sentence_List();
    case Col_DataField:
        // A blank or unknown sentence gives number -1, for which Field_List returns an empty list.
        return Field_List(GetIndexSentence(grid.Text(Col_Sentence, row)));
    case Col_PostOpe:
        return {PostOpe_Names.begin(), PostOpe_Names.end()};
    default:
        return {};
    }
}

void ASGComboChange(Listener_Grid& grid, int column, int row) {
    if (column == Col_Sentence) {
        const std::string sentence = grid.Text(Col_Sentence, row);
        const std::vector<std::string> fields = Field_List(GetIndexSentence(sentence));
        // A sentence without catalogued fields blanks the Data Field, so no field of the previous
        // sentence stays behind.
        const std::string first = fields.empty() ? std::string() : fields.front();
        grid.Set_Text(Col_DataField, row, first);
        // Reads the sentence back from the row, so it relies on the picked text being in the cell
        // already.
        Apply_Index_Rule(grid, row);
        Set_Position(grid, row, sentence, first);
    } else if (column == Col_DataField) {
        Set_Position(grid, row, grid.Text(Col_Sentence, row), grid.Text(Col_DataField, row));
    }
}

void Apply_Index_Rule_All(Listener_Grid& grid) {
    for (int row = 1; row <= grid.Data_Rows(); ++row) {
        Apply_Index_Rule(grid, row);
    }
}

std::optional<Cell_Refusal> Controllo_dati(const Listener_Grid& grid) {
    for (int row = 1; row <= grid.Data_Rows(); ++row) {
        if (Trim_Blanks_And_Controls(grid.Text(Col_Sentence, row)).empty() ||
            !grid.Checked(Col_Enable, row)) {
            continue; // an empty row does not end the check
        }
        // The first refusal ends the check, so the user is led to one cell at a time, topmost row
        // first.
        if (std::optional<Cell_Refusal> refused = Check_Row(grid, row)) {
            return refused;
        }
    }
    return std::nullopt;
}

std::vector<int> Rows_Not_Shown(const pugi::xml_document& file, const Listener_Grid& loaded) {
    // A text counts as lost when the file's attribute holds something other than blanks and the
    // loaded cell is empty.
    const auto lost = [](pugi::xml_node element, const char* attribute, const std::string& shown) {
        const std::optional<std::string> value = Read_Attribute(element, attribute);
        return value && !Trim_Blanks_And_Controls(*value).empty() && shown.empty();
    };
    std::vector<int> rows;
    int row = 1;
    // File and grid advance together: the loader puts the nth row element into grid row n, so one
    // counter serves both.
    for (pugi::xml_node element = First_NMEA_Listener_Row(file);
         element && row <= loaded.Data_Rows(); element = Next_NMEA_Listener_Row(element), ++row) {
        const bool disabled = !loaded.Checked(Col_Enable, row);
        // An enabled row with an emptied Data Field or Post Ope is not listed, because Check_Row
        // refuses it on OK and the user learns of it there.
        if (lost(element, "Sentence", loaded.Text(Col_Sentence, row)) ||
            (disabled && (lost(element, "DataField", loaded.Text(Col_DataField, row)) ||
                          lost(element, "PortOperation", loaded.Text(Col_PostOpe, row))))) {
            rows.push_back(row);
        }
    }
    return rows;
}

NMEA_Editor::NMEA_Editor(const Lang_Strings& strings)
    : Table_Editor(Shown_Listener_Grid(), NMEA_Column_Forms, strings) {}

Result<std::vector<Failure>> NMEA_Editor::Open_File(const std::filesystem::path& path) {
    // Loading into a local grid leaves the editor's own table untouched on each early error
    // return.
    Listener_Grid loaded;
    std::vector<Failure> warnings;
    if (Path_Missing(path)) {
        Open(std::move(loaded));
        return warnings;
    }
    const Result<std::string> text = Read_File(path);
    if (!text) {
        return text.error();
    }
    const Result<NMEA_Load_Result> result = Load_NMEA_Listener_Text(text.value(), path, loaded);
    if (!result) {
        return result.error();
    }
    if (result.value().Warning) {
        warnings.push_back(*result.value().Warning);
    }
    // The loader normalises what it reads; the rows it could not show are told by number.
    pugi::xml_document file;
    // The filter holds a reference to this selection, so it must outlive the second parse.
    NMEA_Row_Selection shown;
    const auto filter =
        NMEA_Row_Filter([rows = loaded.Data_Rows()](
                            int number, const NMEA_Listener_Texts&) { return number <= rows; },
                        shown);
    // The same text is parsed again to get at the raw attributes, which the loaded grid no longer
    // has. A failure here merely skips this warning, since the load itself has succeeded.
    if (Load_Xml_Text(text.value(), path, file, filter)) {
        if (const std::vector<int> rows = Rows_Not_Shown(file, loaded); !rows.empty()) {
            Failure warning = Failure::Text(Msg_Listener_Rows_Not_Shown);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                // Rows 3 and 7 are appended as "3" and ", 7", so the message ends in "3, 7".
                warning.literal((i > 0 ? ", " : "") + Decimal_Text(rows[i]));
            }
            warnings.push_back(std::move(warning));
        }
    }
    // The grid is moved from here, so the comparison with the file has to come before.
    Open(std::move(loaded));
    return warnings;
}

std::vector<std::string> NMEA_Editor::Pick_List(int column, int row) const {
    return NMEA_Pick_List(Listeners(), column, row);
}

// The table a hook is given is the editor's own, made a Listener_Grid by its constructor.
void NMEA_Editor::Item_Picked(Grid& table, int column, int row) {
    ASGComboChange(static_cast<Listener_Grid&>(table), column, row);
}

void NMEA_Editor::Rows_Moved(Grid& table, Row_Operation, int) {
    // Ignores which operation ran and on which row, and recomputes the whole table, since one
    // insertion or deletion can shift many rows.
    Apply_Index_Rule_All(static_cast<Listener_Grid&>(table));
}

std::string NMEA_Editor::Delete_Question(int row) const {
    return Strings()[Msg_Listener_Confirm_Delete_Row] + Decimal_Text(row);
}

std::optional<Cell_Refusal> NMEA_Editor::Check() const {
    return Controllo_dati(Listeners());
}

// Writes the table as it stands and does not run Check itself.
Status NMEA_Editor::Save_File(const std::filesystem::path& path) const {
    return Save_NMEA_Listener(Listeners(), path);
}

} // namespace vellicor

/*
 * Moves the listener table between its XML file and a Listener_Grid, and holds the rules for which
 * rows take an Index and where a field is placed in the data array. Loading parses through a
 * filter that counts the file's rows while keeping those the grid can hold, then resets the grid
 * and fills it row by row, emptying texts the catalogue or the name lists do not know. Saving
 * builds a new document from the rows that have a sentence. Grid rows and columns count from 1
 * while the text and attribute arrays count from 0, so column c belongs to entry c - 1 throughout.
 */
#include "nmea/nmea_listener.hpp"

#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "nmea/nmea_catalogue.hpp"

#include <algorithm>
#include <pugixml.hpp>

namespace vellicor {
namespace {

constexpr std::string_view Root_Name = "NMEA_0183";
constexpr std::string_view Listener_Name = "NMEA_Listener";
constexpr std::string_view Row_Name = "row";

// Sentence numbers of the sentences whose fields repeat (see Sentence_Takes_Index).
constexpr int Sentence_GSV = 10;
constexpr int Sentence_VDM = 25;
constexpr int Sentence_XDR = 34;
constexpr int Sentence_PJELA = 35;
// This and the next number bound a run, 41 to 47, that is tested as a range. All these constants
// must agree with the order of NMEA_Sentence_Table.
constexpr int Sentence_VTHA0 = 41;
constexpr int Sentence_VTHS0 = 47;

// Fills one grid row from one file row. Texts that fail a lookup become empty cells instead of
// errors; Index, Position and Mnemonic are copied unchecked, and Controllo_dati judges the first
// two later.
void Load_Row(pugi::xml_node element, Listener_Grid& grid, int row) {
    const NMEA_Listener_Texts file = Read_NMEA_Listener_Row(element);
    const auto value = [&file](int column) -> const std::string& {
        return file[static_cast<std::size_t>(column - 1)];
    };
    // Anything but "N" enables the row, a missing attribute included, whereas the swap flags below
    // need an exact "Y" and are otherwise off.
    grid.Set_Checked(Col_Enable, row, value(Col_Enable) != "N");
    // The channel in the file is ignored and the first offered one is set.
    grid.Set_Text(Col_Serial_Channel, row, std::string(Offered_SerialChannel_Names[0]));

    // The sentence is settled first because the Data Field is looked up in its list: an emptied
    // sentence empties the Data Field too.
    const std::string sentence = Get_Sentence(value(Col_Sentence));
    grid.Set_Text(Col_Sentence, row, sentence);
    grid.Set_Text(Col_Index, row, value(Col_Index));
    grid.Set_Text(Col_DataField, row, Get_DataField(value(Col_DataField), sentence));
    grid.Set_Text(Col_PostOpe, row, Get_PostOperatin(value(Col_PostOpe)));
    grid.Set_Checked(Col_SwapAll, row, value(Col_SwapAll) == "Y");
    grid.Set_Checked(Col_Swap16, row, value(Col_Swap16) == "Y");
    grid.Set_Text(Col_Position, row, value(Col_Position));
    grid.Set_Text(Col_Mnemonic, row, value(Col_Mnemonic));
    // Must follow the sentence's Set_Text, since the rule reads the sentence from the grid.
    Apply_Index_Rule(grid, row);
}

NMEA_Load_Result Fill_Grid(const pugi::xml_document& document, const NMEA_Row_Selection& selection,
                           const std::filesystem::path& path, Listener_Grid& grid) {
    // Clears what an earlier load left, so rows beyond the file's last one end up blank.
    Reset_NMEA_Listener_Grid(grid);
    int loaded = 0;
    for (pugi::xml_node element = First_NMEA_Listener_Row(document);
         element && loaded < grid.Data_Rows(); element = Next_NMEA_Listener_Row(element)) {
        // The increment comes first, so the first element goes to row 1 and the count is right
        // when the loop ends.
        Load_Row(element, grid, ++loaded);
    }
    // The filter counts rows it leaves out as well: a file of 120 rows loaded into a 100-row grid
    // reports 20 dropped.
    NMEA_Load_Result result{
        Report_Rows_Dropped(selection.Rows_In_File - loaded, Msg_Nmea_Rows_Dropped, path)};
    result.Rows_Loaded = loaded;
    return result;
}

// The rows a grid shows: the file's first ones.
Xml_Element_Filter Shown_Rows_Filter(const Listener_Grid& grid, NMEA_Row_Selection& selection) {
    return NMEA_Row_Filter([rows = grid.Data_Rows()](
                               int number, const NMEA_Listener_Texts&) { return number <= rows; },
                           selection);
}

void Build_Document(const Listener_Grid& grid, pugi::xml_document& document) {
    pugi::xml_node root = document.append_child(std::string(Root_Name).c_str());
    pugi::xml_node listener = root.append_child(std::string(Listener_Name).c_str());
    for (int row = 1; row <= grid.Data_Rows(); ++row) {
        // Skipped rows leave no gap in the file: if rows 1 and 3 have sentences, they come back as
        // rows 1 and 2 at the next load.
        if (!NMEA_Row_Saved(grid, row)) {
            continue;
        }
        pugi::xml_node element = listener.append_child(std::string(Row_Name).c_str());
        const NMEA_Listener_Texts texts = Saved_NMEA_Listener_Row(grid, row);
        for (std::size_t k = 0; k < texts.size(); ++k) {
            // Texts and attribute names are paired by position, so both arrays must keep the
            // column order.
            Append_Attribute(element, NMEA_Listener_Attributes[k], texts[k]);
        }
    }
    // The comment follows the root element at the top level, where the loader, which looks for
    // elements, passes over it.
    document.append_child(pugi::node_comment).set_value(std::string(Version_Comment).c_str());
}

} // namespace

namespace {

std::vector<bool> Listener_Check_Columns() {
    std::vector<bool> check_columns(NMEA_Listener_Columns, false);
    for (const int column : {Col_Enable, Col_SwapAll, Col_Swap16}) {
        check_columns[static_cast<std::size_t>(column - 1)] = true;
    }
    return check_columns;
}

} // namespace

Listener_Grid::Listener_Grid() : Grid(NMEA_Listener_Rows, Listener_Check_Columns()) {
    // A new grid thus starts in the same state as one that was reset, with its Index cells locked.
    Reset_NMEA_Listener_Grid(*this);
}

void Reset_NMEA_Listener_Grid(Listener_Grid& grid) {
    grid.Clear(true);
    for (int row = 1; row <= grid.Data_Rows(); ++row) {
        // A blank row has no sentence and so takes no Index; Apply_Index_Rule unlocks the cell
        // once a fitting sentence is set.
        grid.Set_Read_Only(Col_Index, row, true);
    }
}

int GetIndexPostOperation(std::string_view PostOpe) {
    for (std::size_t code = 0; code < PostOpe_Names.size(); ++code) {
        if (PostOpe_Names[code] == PostOpe) {
            return static_cast<int>(code);
        }
    }
    // An unknown name gets the same code as the first entry, so a caller cannot tell the two apart
    // from the result.
    return 0;
}

std::string Get_Serial_Channel(std::string_view Ser_Chan, std::span<const std::string> offered) {
    const bool found = std::find(offered.begin(), offered.end(), Ser_Chan) != offered.end();
    return found ? std::string(Ser_Chan) : std::string{};
}

std::string Get_Sentence(std::string_view Sentence) {
    // An unknown sentence has number -1, which Sentence_Supported rejects, so unknown and
    // unsupported names both come back empty.
    return Sentence_Supported(GetIndexSentence(Sentence)) ? std::string(Sentence) : std::string{};
}

// Compares with the catalogue text exactly as it is stored, so a text that differs in case or
// outer blanks is emptied here even though GetIndexDataField, given it upper-cased, might find it.
std::string Get_DataField(std::string_view DataField, std::string_view Sentence) {
    for (const TFieldSentence& field : Sentence_Fields(GetIndexSentence(Sentence))) {
        if (field.Field == DataField) {
            return std::string(DataField);
        }
    }
    return {};
}

std::string Get_PostOperatin(std::string_view PostOpe) {
    const bool found =
        std::find(PostOpe_Names.begin(), PostOpe_Names.end(), PostOpe) != PostOpe_Names.end();
    return found ? std::string(PostOpe) : std::string{};
}

bool Sentence_Takes_Index(int Ind_Sent) {
    return Ind_Sent == Sentence_GSV || Ind_Sent == Sentence_VDM || Ind_Sent == Sentence_XDR ||
           Ind_Sent == Sentence_PJELA || (Ind_Sent >= Sentence_VTHA0 && Ind_Sent <= Sentence_VTHS0);
}

void Apply_Index_Rule(Listener_Grid& grid, int row) {
    const bool editable = Sentence_Takes_Index(GetIndexSentence(grid.Text(Col_Sentence, row)));
    // Changes just the lock: an Index text already in the cell stays there when the sentence takes
    // none.
    grid.Set_Read_Only(Col_Index, row, !editable);
}

std::optional<Index_Range> Index_Range_Of(int Ind_Sent, int Ind_Field) {
    // Validation checks these before the Data Field, so they hold for any field number.
    if (Ind_Sent == Sentence_XDR) {
        return Index_Range{1, 10, Msg_Index_1_To_10};
    }
    if (Ind_Sent == Sentence_PJELA) {
        return Index_Range{1, 50, Msg_Index_1_To_50};
    }
    if (Ind_Sent >= Sentence_VTHA0 && Ind_Sent <= Sentence_VTHS0) {
        return Index_Range{1, 32, Msg_Index_1_To_32};
    }
    if (Ind_Sent == Sentence_GSV) {
        // For GSV the field decides: field 1 takes 1 to 9, fields 3 to 6 take 1 to 36, and the
        // others, including -1 for an unknown field, have no range although the cell is editable.
        if (Ind_Field == 1) {
            return Index_Range{1, 9, Msg_Index_1_To_9};
        }
        if (Ind_Field >= 3 && Ind_Field <= 6) {
            return Index_Range{1, 36, Msg_Index_1_To_36};
        }
        return std::nullopt;
    }
    // Every field but the total number of sentences, the fill bits included: validation and the
    // bank compiler both rely on this one rule.
    if (Ind_Sent == Sentence_VDM && Ind_Field >= 1 && Ind_Field <= 5) {
        return Index_Range{1, 9, Msg_Index_1_To_9};
    }
    return std::nullopt;
}

pugi::xml_node First_NMEA_Listener_Row(const pugi::xml_document& document) {
    // The root's own name is not compared, so a file with a different root still loads if the
    // listener lies directly below it.
    const pugi::xml_node listener = Child_Named(First_Top_Level_Element(document), Listener_Name);
    return Child_Named(listener, Row_Name);
}

pugi::xml_node Next_NMEA_Listener_Row(pugi::xml_node row) {
    // Steps over comments, text and elements of other names between rows, so these do not affect
    // the row numbering.
    for (pugi::xml_node next = row.next_sibling(); next; next = next.next_sibling()) {
        if (next.type() == pugi::node_element && Row_Name == next.name()) {
            return next;
        }
    }
    return {};
}

NMEA_Listener_Texts Read_NMEA_Listener_Row(pugi::xml_node row) {
    NMEA_Listener_Texts texts;
    for (std::size_t k = 0; k < NMEA_Listener_Attributes.size(); ++k) {
        // A missing attribute reads as an empty text, so callers cannot tell it from an empty one.
        texts[k] = Read_Attribute(row, NMEA_Listener_Attributes[k]).value_or(std::string{});
    }
    return texts;
}

Xml_Element_Filter NMEA_Row_Filter(NMEA_Row_Wanted wanted, NMEA_Row_Selection& selection) {
    // The filter keeps a reference to the caller's selection and updates it during parsing, so the
    // selection must outlive the filter. Clearing it here lets a selection be reused, but a filter
    // counts for one parse.
    selection = NMEA_Row_Selection{};
    // The root is the first top-level element and the listener its first child of that name;
    // elements below a left-out one are not asked, so a row asked for lies in the listener.
    return [wanted = std::move(wanted), &selection, listener_seen = false](
               int depth, const char* name, const char* const* attributes) mutable {
        if (depth == 1) {
            return true;
        }
        if (depth == 2) {
            const bool listener = !listener_seen && Listener_Name == name;
            // Once the first listener has been seen, later ones are refused with all their rows,
            // matching First_NMEA_Listener_Row.
            listener_seen = listener_seen || listener;
            return listener;
        }
        if (depth > 3 || Row_Name != name) {
            // At depth 3 an element that is not a row is left out; anything deeper lies inside a
            // kept row and is kept whatever its name.
            return depth > 3;
        }
        NMEA_Listener_Texts texts;
        // The list alternates names and values and ends with a null name, hence the step of two.
        for (const char* const* a = attributes; *a != nullptr; a += 2) {
            for (std::size_t k = 0; k < NMEA_Listener_Attributes.size(); ++k) {
                if (NMEA_Listener_Attributes[k] == a[0]) {
                    texts[k] = a[1];
                }
            }
        }
        // Counted before the row is judged, so numbers are positions in the file: if the second of
        // three rows is refused, Kept holds 1 and 3 and Rows_In_File is 3.
        const int number = ++selection.Rows_In_File;
        if (!wanted(number, texts)) {
            return false;
        }
        selection.Kept.push_back(number);
        return true;
    };
}

Result<NMEA_Load_Result> Load_NMEA_Listener_Text(std::string_view text,
                                                 const std::filesystem::path& path,
                                                 Listener_Grid& grid) {
    pugi::xml_document document;
    NMEA_Row_Selection selection;
    // The grid is reset and filled after the parse has succeeded, so a failed load leaves its
    // contents as they were.
    if (Status loaded = Load_Xml_Text(text, path, document, Shown_Rows_Filter(grid, selection));
        !loaded) {
        return loaded.error();
    }
    return Fill_Grid(document, selection, path, grid);
}

Result<NMEA_Load_Result> Load_NMEA_Listener(const std::filesystem::path& path,
                                            Listener_Grid& grid) {
    // A missing file counts as an empty table, not as a failure, and the grid is still reset so
    // that no old rows remain.
    if (Path_Missing(path)) {
        Reset_NMEA_Listener_Grid(grid);
        return NMEA_Load_Result{};
    }
    pugi::xml_document document;
    NMEA_Row_Selection selection;
    if (Status loaded = Load_Xml_File(path, document, Shown_Rows_Filter(grid, selection));
        !loaded) {
        return loaded.error();
    }
    return Fill_Grid(document, selection, path, grid);
}

// The sentence alone decides: a disabled row with a sentence is written, and a row with other
// cells filled but no sentence is dropped.
bool NMEA_Row_Saved(const Listener_Grid& grid, int row) {
    return !Trim_Blanks_And_Controls(grid.Text(Col_Sentence, row)).empty();
}

NMEA_Listener_Texts Saved_NMEA_Listener_Row(const Listener_Grid& grid, int row) {
    NMEA_Listener_Texts texts;
    for (int column = 1; column <= NMEA_Listener_Columns; ++column) {
        std::string& value = texts[static_cast<std::size_t>(column - 1)];
        if (column == Col_Serial_Channel) {
            // The cell's own text is not used, so the file gets the first offered channel, as
            // Load_Row also sets it.
            value = std::string(Offered_SerialChannel_Names[0]);
        } else if (grid.Is_Check_Column(column)) {
            value = grid.Checked(column, row) ? "Y" : "N";
        } else {
            value = grid.Text(column, row);
        }
    }
    return texts;
}

Status Save_NMEA_Listener(const Listener_Grid& grid, const std::filesystem::path& path) {
    pugi::xml_document document;
    Build_Document(grid, document);
    return Save_Xml_File(document, path);
}

// Finds where the nearest usable row above ARow ends: its Position plus its field's size, so a
// 4-byte field at 10 gives 14. Disabled rows and rows with an unknown sentence or field are passed
// over; with none left the result is 0. It is the nearest row that counts, not the highest end:
// with rows ending at 100 and then 20, the next one starts from 20.
std::int64_t Get_Last_Position(const Listener_Grid& grid, int ARow) {
    if (ARow <= 1) {
        return 0;
    }
    // The cap keeps the walk inside the grid when ARow lies beyond its last row.
    for (int row = std::min(ARow - 1, grid.Data_Rows()); row >= 1; --row) {
        if (!grid.Checked(Col_Enable, row)) {
            continue;
        }
        const int sentence = GetIndexSentence(grid.Text(Col_Sentence, row));
        if (sentence < 1) {
            continue;
        }
        const int field = GetIndexDataField(sentence, Upper_Ascii(grid.Text(Col_DataField, row)));
        if (field < 0) {
            continue;
        }
        // Widened to 64 bits before adding, so a very large typed Position cannot overflow the
        // sum.
        return std::int64_t{Text_To_Int32(grid.Text(Col_Position, row), 0)} +
               Field_Dimension(sentence, field);
    }
    return 0;
}

void Set_Position(Listener_Grid& grid, int ARow, std::string_view Sentence,
                  std::string_view DataField) {
    if (ARow < 1 || ARow > grid.Data_Rows()) {
        return;
    }
    // No upper limit is applied here; a position that runs past the array is written and later
    // refused by Controllo_dati.
    std::int64_t position = Get_Last_Position(grid, ARow);
    const int sentence = GetIndexSentence(Sentence);
    if (sentence >= 1) {
        const int dimension =
            Field_Dimension(sentence, GetIndexDataField(sentence, Upper_Ascii(DataField)));
        // Fields of 1 or 3 bytes start one byte further on: after a row ending at 12, a 1-byte
        // field gets 13 and a 2-byte field 12. An unknown field has size 0 and is not shifted.
        if (dimension == 1 || dimension == 3) {
            ++position;
        }
    }
    // Reached for an unknown sentence as well, which gets the end of the row above unchanged.
    grid.Set_Text(Col_Position, ARow, Decimal_Text(position));
}

} // namespace vellicor

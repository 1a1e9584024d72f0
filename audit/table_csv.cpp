#include "audit/table_csv.hpp"

#include "audit/configuration_view.hpp"
#include "audit/csv.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "ethercat/ethercat_editor.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "nmea/nmea_catalogue.hpp"
#include "nmea/nmea_editor.hpp"
#include "nmea/nmea_listener.hpp"

#include <algorithm>
#include <span>

namespace vellicor {
namespace {

std::string Joined(std::span<const std::string_view> names) {
    std::string out;
    for (const std::string_view name : names) {
        out += (out.empty() ? "" : ", ") + std::string(name);
    }
    return out;
}

bool Blank(const Csv_Record& record) {
    return std::all_of(record.begin(), record.end(),
                       [](const std::string& field) { return field.empty(); });
}

// The header must name the file's attributes in their order; the refusal names the first
// column that differs.
std::optional<Failure> Header_Refusal(const Csv_Record& found,
                                      std::span<const std::string_view> header) {
    const Failure reason = Failure::Text(Msg_Csv_Header).literal(Joined(header));
    for (std::size_t c = 0; c < std::max(found.size(), header.size()); ++c) {
        if (c >= header.size()) {
            return Csv_Refusal(1, c + 1, found[c], reason);
        }
        if (c >= found.size() || found[c] != header[c]) {
            return Csv_Refusal(1, c + 1, header[c], reason);
        }
    }
    return std::nullopt;
}

// The first cell (from 0) that no XML file can hold.
std::optional<std::size_t> Unstorable_Cell(const Csv_Record& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (!Xml_Attribute_Storable(cells[c])) {
            return c;
        }
    }
    return std::nullopt;
}

// The shape of one data record (`record` counts the CSV's records, the header included).
std::optional<Failure> Record_Refusal(const Csv_Record& cells, std::size_t record,
                                      std::span<const std::string_view> header,
                                      std::size_t max_rows) {
    if (cells.size() != header.size()) {
        return Csv_Refusal(record, std::min(cells.size(), header.size()) + 1, "",
                           Failure::Text(Msg_Csv_Field_Count)
                               .literal(Decimal_Text(static_cast<std::int64_t>(header.size()))));
    }
    if (record - 1 > max_rows) {
        return Csv_Refusal(record, 1, header[0],
                           Failure::Text(Msg_Csv_Too_Many_Rows)
                               .literal(Decimal_Text(static_cast<std::int64_t>(max_rows))));
    }
    if (const std::optional<std::size_t> c = Unstorable_Cell(cells)) {
        return Csv_Refusal(record, *c + 1, header[*c], Failure::Text(Msg_Csv_Not_Storable));
    }
    return std::nullopt;
}

// Reads the CSV as a stream of records (comma- or semicolon-separated): checks the header and
// the shape of every data record, and hands each to `take(cells, row)` (row from 1) until it
// returns a refusal. Blank records at the end are a spreadsheet's habit and pass. Returns the
// number of data rows.
template <class Take>
Result<std::size_t> For_Each_Data_Record(std::string_view csv,
                                         std::span<const std::string_view> header,
                                         std::size_t max_rows, Take take) {
    Csv_Reader reader(csv, Csv_Separator(csv));
    Csv_Record cells;
    if (!reader.Next(cells)) {
        if (reader.Error()) {
            return *reader.Error();
        }
        return Csv_Refusal(1, 1, header[0], Failure::Text(Msg_Csv_Header).literal(Joined(header)));
    }
    if (std::optional<Failure> refusal = Header_Refusal(cells, header)) {
        return *refusal;
    }
    std::size_t rows = 0;
    const auto accept = [&](const Csv_Record& row_cells, std::size_t record) -> Status {
        if (std::optional<Failure> refusal = Record_Refusal(row_cells, record, header, max_rows)) {
            return *refusal;
        }
        ++rows;
        return take(row_cells, static_cast<int>(record - 1));
    };
    // Blank records wait: at the end they pass, before another record they are rows like any
    // other. Beyond the rows a table holds, the record number alone refuses them.
    std::vector<std::pair<Csv_Record, std::size_t>> blanks;
    while (reader.Next(cells)) {
        if (Blank(cells)) {
            if (blanks.size() <= max_rows) {
                blanks.emplace_back(cells, reader.Records_Read());
            }
            continue;
        }
        for (const auto& [blank, record] : blanks) {
            if (Status taken = accept(blank, record); !taken) {
                return taken.error();
            }
        }
        blanks.clear();
        if (Status taken = accept(cells, reader.Records_Read()); !taken) {
            return taken.error();
        }
    }
    if (reader.Error()) {
        return *reader.Error();
    }
    return rows;
}

// A value that must be one of `allowed`; the empty text too when `empty_allowed`.
std::optional<Failure> Not_Listed(const std::string& value,
                                  std::span<const std::string_view> allowed) {
    if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) {
        return std::nullopt;
    }
    return Failure::Text(Msg_Csv_Not_Listed).literal(Joined(allowed));
}

constexpr std::array<std::string_view, 2> Box_Values{"Y", "N"};

// A Slave To Master row as its CSV record.
Csv_Record Variable_Record(const EtherCAT_Variable& row) {
    Csv_Record record;
    for (const auto field : EtherCAT_Variable_Fields) {
        record.push_back(row.*field);
    }
    return record;
}

// The cells of a listener record that the editor could not hold: the lists and boxes, and a
// sentence, so that no row inside the table is empty.
std::optional<Cell_Refusal> Listener_Cell_Refusal(const Csv_Record& cells, int row) {
    const auto at = [&cells](int column) -> const std::string& {
        return cells[static_cast<std::size_t>(column - 1)];
    };
    for (const int column : {Col_Enable, Col_SwapAll, Col_Swap16}) {
        if (std::optional<Failure> f = Not_Listed(at(column), Box_Values)) {
            return Cell_Refusal{row, column, *f};
        }
    }
    if (std::optional<Failure> f = Not_Listed(at(Col_Serial_Channel), SerialChannel_Names)) {
        return Cell_Refusal{row, Col_Serial_Channel, *f};
    }
    if (Trim_Blanks_And_Controls(at(Col_Sentence)).empty()) {
        return Cell_Refusal{row, Col_Sentence, Failure::Text(Msg_Csv_Empty_Row_Inside)};
    }
    if (Get_Sentence(at(Col_Sentence)).empty()) {
        const std::vector<std::string> names = Supported_Sentence_List();
        const std::vector<std::string_view> views(names.begin(), names.end());
        return Cell_Refusal{row, Col_Sentence, *Not_Listed(at(Col_Sentence), views)};
    }
    if (!at(Col_DataField).empty() && Get_DataField(at(Col_DataField), at(Col_Sentence)).empty()) {
        return Cell_Refusal{row, Col_DataField, Failure::Text(Msg_Check_Data_Field)};
    }
    if (!at(Col_PostOpe).empty() && Get_PostOperatin(at(Col_PostOpe)).empty()) {
        return Cell_Refusal{row, Col_PostOpe, *Not_Listed(at(Col_PostOpe), PostOpe_Names)};
    }
    return std::nullopt;
}

// The reason of an editor's refusal without the editor's row in front of it (Refuse_Cell): the
// CSV refusal names the row once, as the spreadsheet counts it.
Failure Reason_Of(const Cell_Refusal& refusal) {
    const std::vector<Message_Piece>& pieces = refusal.Message.pieces;
    if (pieces.size() > 2 && pieces[0].text_index >= 0 && pieces[1].text_index < 0 &&
        pieces[1].literal == Decimal_Text(refusal.Row)) {
        return Failure{{pieces.begin() + 2, pieces.end()}};
    }
    return refusal.Message;
}

Failure Refusal_Of(const Cell_Refusal& refusal, std::span<const std::string_view> header) {
    // CSV record numbers count the header row.
    return Csv_Refusal(static_cast<std::size_t>(refusal.Row) + 1,
                       static_cast<std::size_t>(refusal.Column),
                       header[static_cast<std::size_t>(refusal.Column - 1)], Reason_Of(refusal));
}

// Puts a listener record that Listener_Cell_Refusal passes into `row` of the editor's grid.
void Fill_Listener_Row(Grid& grid, const Csv_Record& cells, int row) {
    for (int column = 1; column <= NMEA_Listener_Columns; ++column) {
        const std::string& cell = cells[static_cast<std::size_t>(column - 1)];
        if (grid.Is_Check_Column(column)) {
            grid.Set_Checked(column, row, cell == "Y");
        } else {
            grid.Set_Text(column, row, cell);
        }
    }
    Apply_Index_Rule(grid, row);
}

Result<std::vector<Failure>> Import_Listeners(const std::filesystem::path& path,
                                              std::string_view csv) {
    Grid grid = Make_NMEA_Listener_Grid();
    const Result<std::size_t> rows = For_Each_Data_Record(
        csv, NMEA_Listener_Attributes, NMEA_Listener_Rows,
        [&grid](const Csv_Record& cells, int row) -> Status {
            if (std::optional<Cell_Refusal> refusal = Listener_Cell_Refusal(cells, row)) {
                return Refusal_Of(*refusal, NMEA_Listener_Attributes);
            }
            Fill_Listener_Row(grid, cells, row);
            return {};
        });
    if (!rows) {
        return rows.error();
    }
    if (std::optional<Cell_Refusal> refusal = Controllo_dati(grid)) {
        return Refusal_Of(*refusal, NMEA_Listener_Attributes);
    }
    if (Status saved = Save_NMEA_Listener(grid, path); !saved) {
        return saved.error();
    }
    std::vector<Failure> warnings;
    if (rows.value() == 0) {
        warnings.push_back(Failure::Text(Msg_Csv_Table_Emptied).literal(Path_Utf8(path)));
    }
    return warnings;
}

// The refusal of an enabled record's Length, which the editor either writes itself (a fixed
// type) or reads as an integer (a String).
std::optional<Failure> Length_Refusal(const Csv_Record& cells) {
    const EtherCAT_Type_Info& type = *Find_EtherCAT_Type(cells[1]);
    if (cells[0] != "Y") {
        return std::nullopt;
    }
    if (!Parse_Int32(cells[2])) {
        return Failure::Text(Msg_Csv_Not_Integer);
    }
    if (type.Fixed_Length > 0 && cells[2] != Decimal_Text(type.Fixed_Length)) {
        return Failure::Text(Msg_Check_Fixed_Length).literal(Decimal_Text(type.Fixed_Length));
    }
    return std::nullopt;
}

// The Master To Slave rows the file holds now; 0 when it cannot be read, since the import
// replaces it whole anyway.
std::size_t Master_To_Slave_Rows(const std::filesystem::path& path) {
    const Result<EtherCAT_File_Rows> rows = Read_EtherCAT_Slave_File(path);
    return rows ? rows.value().Master_To_Slave.size() : 0;
}

// The cells of a Slave To Master record that the editor could not hold: Enable, Type, Length.
std::optional<Cell_Refusal> Variable_Cell_Refusal(const Csv_Record& cells, int row) {
    const EtherCAT_Columns& c = Slave_To_Master_Columns;
    if (std::optional<Failure> f = Not_Listed(cells[0], Box_Values)) {
        return Cell_Refusal{row, c.Enable, *f};
    }
    if (std::optional<Failure> f = Not_Listed(cells[1], VarType)) {
        return Cell_Refusal{row, c.Type, *f};
    }
    if (std::optional<Failure> f = Length_Refusal(cells)) {
        return Cell_Refusal{row, c.Length, *f};
    }
    return std::nullopt;
}

// Puts a record that Variable_Cell_Refusal passes into `row` of the Slave To Master grid.
void Fill_Variable_Row(Grid& grid, const Csv_Record& cells, int row) {
    const EtherCAT_Columns& c = Slave_To_Master_Columns;
    grid.Set_Checked(c.Enable, row, cells[0] == "Y");
    // Every text as the spreadsheet gives it: the build reads a real Init Value written with "."
    // on every machine, and one written with the user's separator there.
    const std::array<int, 7> columns{c.Type,     c.Length,    c.Name,    c.Init_Value,
                                     c.Position, c.Start_Bit, c.Mnemonic};
    for (std::size_t k = 0; k < columns.size(); ++k) {
        grid.Set_Text(columns[k], row, cells[k + 1]);
    }
}

Result<std::vector<Failure>> Import_Variables(const std::filesystem::path& path,
                                              std::string_view csv, char decimal_separator) {
    EtherCAT_Tables tables;
    Grid& grid = tables.Slave_To_Master;
    const Result<std::size_t> rows = For_Each_Data_Record(
        csv, EtherCAT_Row_Attributes, EtherCAT_Table_Rows,
        [&grid](const Csv_Record& cells, int row) -> Status {
            if (std::optional<Cell_Refusal> refusal = Variable_Cell_Refusal(cells, row)) {
                return Refusal_Of(*refusal, EtherCAT_Row_Attributes);
            }
            Fill_Variable_Row(grid, cells, row);
            return {};
        });
    if (!rows) {
        return rows.error();
    }
    if (std::optional<Cell_Refusal> refusal = Controllo_dati(grid, decimal_separator)) {
        return Refusal_Of(*refusal, EtherCAT_Row_Attributes);
    }
    Calc_Position_Bit(grid, true);
    // The editor saves the Master To Slave table empty, since this model does not use it; so
    // does the import, and it says so when the file held rows there.
    const std::size_t dropped = Master_To_Slave_Rows(path);
    if (Status saved = Save_EtherCAT_Tables(tables, path); !saved) {
        return saved.error();
    }
    std::vector<Failure> warnings;
    if (rows.value() == 0) {
        warnings.push_back(Failure::Text(Msg_Csv_Table_Emptied).literal(Path_Utf8(path)));
    }
    if (dropped > 0) {
        warnings.push_back(Failure::Text(Msg_Csv_Master_To_Slave_Dropped)
                               .literal(Decimal_Text(static_cast<std::int64_t>(dropped))));
    }
    return warnings;
}

// Import_Refusals of `records` (a table's export, header left out) into the editor's `grid`:
// first each record's own cells (`cell_refusal`), then the editor's check (`editor_check`) over
// the rows that pass, asked again with each refused row disabled, so that every row it refuses
// is told and the asking ends after at most one round per row.
template <class Cell_Check, class Fill, class Editor_Check>
std::vector<Import_Refusal>
Refusals_Of(const std::vector<Csv_Record>& records, std::span<const std::string_view> header,
            std::size_t max_rows, Grid grid, int enable_column, Cell_Check cell_refusal, Fill fill,
            Editor_Check editor_check) {
    std::vector<Import_Refusal> refusals;
    const auto refuse = [&](std::size_t index, int column, Failure reason) {
        refusals.push_back(
            {index, header[static_cast<std::size_t>(column - 1)], std::move(reason)});
    };
    for (std::size_t k = 0; k < records.size(); ++k) {
        const Csv_Record& cells = records[k];
        if (Blank(cells)) {
            continue; // blank records pass at the table's end, and a view holds no others
        }
        if (k >= max_rows) {
            refuse(k, 1,
                   Failure::Text(Msg_Csv_Too_Many_Rows)
                       .literal(Decimal_Text(static_cast<std::int64_t>(max_rows))));
            break; // the rows beyond the table are told once, as the import does
        }
        const int row = static_cast<int>(k) + 1;
        if (const std::optional<std::size_t> c = Unstorable_Cell(cells)) {
            refuse(k, static_cast<int>(*c) + 1, Failure::Text(Msg_Csv_Not_Storable));
        } else if (std::optional<Cell_Refusal> refusal = cell_refusal(cells, row)) {
            refuse(k, refusal->Column, Reason_Of(*refusal));
        } else {
            fill(grid, cells, row);
        }
    }
    while (std::optional<Cell_Refusal> refusal = editor_check(grid)) {
        refuse(static_cast<std::size_t>(refusal->Row - 1), refusal->Column, Reason_Of(*refusal));
        grid.Set_Checked(enable_column, refusal->Row, false);
    }
    std::stable_sort(refusals.begin(), refusals.end(),
                     [](const auto& a, const auto& b) { return a.Index < b.Index; });
    return refusals;
}

} // namespace

std::vector<Import_Refusal> Import_Refusals(const Configuration_View& view, Csv_Table table,
                                            char decimal_separator) {
    std::vector<Csv_Record> records;
    if (table == Csv_Table::NMEA) {
        for (const Listener_View& l : view.Listeners) {
            records.emplace_back(l.Attributes.begin(), l.Attributes.end());
        }
        return Refusals_Of(records, NMEA_Listener_Attributes, NMEA_Listener_Rows,
                           Make_NMEA_Listener_Grid(), Col_Enable, Listener_Cell_Refusal,
                           Fill_Listener_Row,
                           [](const Grid& grid) { return Controllo_dati(grid); });
    }
    for (const Variable_View& v : view.Variables) {
        records.push_back(Variable_Record(v.File));
    }
    return Refusals_Of(
        records, EtherCAT_Row_Attributes, EtherCAT_Table_Rows, EtherCAT_Tables{}.Slave_To_Master,
        Slave_To_Master_Columns.Enable, Variable_Cell_Refusal, Fill_Variable_Row,
        [decimal_separator](const Grid& grid) { return Controllo_dati(grid, decimal_separator); });
}

Result<std::string> Export_Table_Csv(const std::filesystem::path& folder, Csv_Table table) {
    // Only the files' texts are exported: the separator of the decoded values plays no part.
    Result<Configuration_View> view = Read_Configuration(Image_Sources_Of(folder), '.');
    if (!view) {
        return view.error();
    }
    std::vector<Csv_Record> records;
    if (table == Csv_Table::NMEA) {
        records.emplace_back(NMEA_Listener_Attributes.begin(), NMEA_Listener_Attributes.end());
        for (const Listener_View& l : view.value().Listeners) {
            records.emplace_back(l.Attributes.begin(), l.Attributes.end());
        }
    } else {
        records.emplace_back(EtherCAT_Row_Attributes.begin(), EtherCAT_Row_Attributes.end());
        for (const Variable_View& v : view.value().Variables) {
            records.push_back(Variable_Record(v.File));
        }
    }
    return Csv_Text(records);
}

Result<std::vector<Failure>> Import_Table_Csv(const std::filesystem::path& folder, Csv_Table table,
                                              std::string_view csv, char decimal_separator) {
    const Image_Sources files = Image_Sources_Of(folder);
    return table == Csv_Table::NMEA
               ? Import_Listeners(files.File_NMEA_Access, csv)
               : Import_Variables(files.File_EtherCAT_Slave, csv, decimal_separator);
}

} // namespace vellicor

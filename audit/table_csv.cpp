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

// An attribute value holds every XML character: the file escapes tabs and line ends in it.
bool Attribute_Storable(std::string text) {
    std::replace(text.begin(), text.end(), '\r', '\n');
    return Xml_Text_Storable(text);
}

// Checks the header and the shape of every record; the records without the header.
Result<std::vector<Csv_Record>>
Data_Records(std::string_view csv, std::span<const std::string_view> header, std::size_t max_rows) {
    Result<std::vector<Csv_Record>> parsed = Parse_Csv(csv);
    if (!parsed) {
        return parsed.error();
    }
    std::vector<Csv_Record>& records = parsed.value();
    const Csv_Record expected(header.begin(), header.end());
    if (records.empty() || records[0] != expected) {
        return Csv_Refusal(1, 1, "", Failure::Text(Msg_Csv_Header).literal(Joined(header)));
    }
    for (std::size_t r = 1; r < records.size(); ++r) {
        if (records[r].size() != header.size()) {
            return Csv_Refusal(
                r + 1, std::min(records[r].size(), header.size()) + 1, "",
                Failure::Text(Msg_Csv_Field_Count)
                    .literal(Decimal_Text(static_cast<std::int64_t>(header.size()))));
        }
        if (r > max_rows) {
            return Csv_Refusal(r + 1, 1, header[0],
                               Failure::Text(Msg_Csv_Too_Many_Rows)
                                   .literal(Decimal_Text(static_cast<std::int64_t>(max_rows))));
        }
        for (std::size_t c = 0; c < header.size(); ++c) {
            if (!Attribute_Storable(records[r][c])) {
                return Csv_Refusal(r + 1, c + 1, header[c], Failure::Text(Msg_Csv_Not_Storable));
            }
        }
    }
    records.erase(records.begin());
    return std::move(records);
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

Failure Refusal_Of(const Cell_Refusal& refusal, std::span<const std::string_view> header) {
    // CSV record numbers count the header row.
    return Csv_Refusal(static_cast<std::size_t>(refusal.Row) + 1,
                       static_cast<std::size_t>(refusal.Column),
                       header[static_cast<std::size_t>(refusal.Column - 1)], refusal.Message);
}

Status Import_Listeners(const std::filesystem::path& path, std::string_view csv) {
    Result<std::vector<Csv_Record>> records =
        Data_Records(csv, NMEA_Listener_Attributes, NMEA_Listener_Rows);
    if (!records) {
        return records.error();
    }
    Grid grid = Make_NMEA_Listener_Grid();
    for (std::size_t i = 0; i < records.value().size(); ++i) {
        const Csv_Record& cells = records.value()[i];
        const int row = static_cast<int>(i) + 1;
        if (std::optional<Cell_Refusal> refusal = Listener_Cell_Refusal(cells, row)) {
            return Refusal_Of(*refusal, NMEA_Listener_Attributes);
        }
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
    if (std::optional<Cell_Refusal> refusal = Controllo_dati(grid)) {
        return Refusal_Of(*refusal, NMEA_Listener_Attributes);
    }
    return Save_NMEA_Listener(grid, path);
}

Status Import_Variables(const std::filesystem::path& path, std::string_view csv,
                        char decimal_separator) {
    Result<std::vector<Csv_Record>> records =
        Data_Records(csv, EtherCAT_Row_Attributes, EtherCAT_Table_Rows);
    if (!records) {
        return records.error();
    }
    EtherCAT_Tables tables;
    Grid& grid = tables.Slave_To_Master;
    const EtherCAT_Columns& c = Slave_To_Master_Columns;
    for (std::size_t i = 0; i < records.value().size(); ++i) {
        const Csv_Record& cells = records.value()[i];
        const int row = static_cast<int>(i) + 1;
        if (std::optional<Failure> f = Not_Listed(cells[0], Box_Values)) {
            return Refusal_Of({row, c.Enable, *f}, EtherCAT_Row_Attributes);
        }
        if (std::optional<Failure> f = Not_Listed(cells[1], VarType)) {
            return Refusal_Of({row, c.Type, *f}, EtherCAT_Row_Attributes);
        }
        // The editor writes a fixed type's Length itself and locks the cell; an enabled record
        // may not give another.
        const EtherCAT_Type_Info& type = *Find_EtherCAT_Type(cells[1]);
        if (cells[0] == "Y" && type.Fixed_Length > 0 &&
            cells[2] != Decimal_Text(type.Fixed_Length)) {
            return Refusal_Of(
                Refuse_Cell(
                    row, c.Length, Msg_EtherCAT_Row,
                    Failure::Text(Msg_Check_Fixed_Length).literal(Decimal_Text(type.Fixed_Length))),
                EtherCAT_Row_Attributes);
        }
        grid.Set_Checked(c.Enable, row, cells[0] == "Y");
        const std::array<int, 7> columns{c.Type,     c.Length,    c.Name,    c.Init_Value,
                                         c.Position, c.Start_Bit, c.Mnemonic};
        for (std::size_t k = 0; k < columns.size(); ++k) {
            grid.Set_Text(columns[k], row, cells[k + 1]);
        }
        // The build reads real numbers with the user's separator only.
        std::string init = cells[4];
        if (cells[1] == "Float32" && !Parse_Real(init, decimal_separator)) {
            std::replace(init.begin(), init.end(), '.', decimal_separator);
        }
        grid.Set_Text(c.Init_Value, row, init);
    }
    if (std::optional<Cell_Refusal> refusal = Controllo_dati(grid, decimal_separator)) {
        return Refusal_Of(*refusal, EtherCAT_Row_Attributes);
    }
    Calc_Position_Bit(grid, true);
    return Save_EtherCAT_Tables(tables, path);
}

} // namespace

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
            Csv_Record& record = records.emplace_back();
            for (const auto field : EtherCAT_Variable_Fields) {
                record.push_back(v.File.*field);
            }
        }
    }
    return Csv_Text(records);
}

Status Import_Table_Csv(const std::filesystem::path& folder, Csv_Table table, std::string_view csv,
                        char decimal_separator) {
    const Image_Sources files = Image_Sources_Of(folder);
    return table == Csv_Table::NMEA
               ? Import_Listeners(files.File_NMEA_Access, csv)
               : Import_Variables(files.File_EtherCAT_Slave, csv, decimal_separator);
}

} // namespace vellicor

#pragma once

#include "base/failure.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// CSV as RFC 4180 has it: fields separated by commas, records by CR LF; a field holding a
// comma, a quote, a CR or a LF is quoted, its quotes doubled. Spreadsheets where the comma is
// the decimal separator write semicolons instead; the reader takes either.

using Csv_Record = std::vector<std::string>;

// The records as CSV text, every record ended by CR LF. Cannot fail.
std::string Csv_Text(const std::vector<Csv_Record>& records);

// The separator of a CSV text: ';' when its first line holds a semicolon and no comma (as a
// spreadsheet writes it where the comma is the decimal separator), ',' otherwise.
char Csv_Separator(std::string_view text);

// Reads the records of a CSV text one at a time, keeping no record but the one it hands out, so
// that a large file costs no more than its text. A UTF-8 byte-order mark in front is skipped;
// records may also end with a lone LF (as some spreadsheets write them); the last record needs
// no line end. A record holds at most `max_fields` + 1 fields (the further ones are read past,
// so that a caller still sees that there are too many) and takes at most `max_record_bytes` of
// the text. The text must outlive the reader.
class Csv_Reader {
public:
    Csv_Reader(std::string_view text, char separator, std::size_t max_fields,
               std::size_t max_record_bytes);

    // Replaces `record` with the next record; false at the end of the text or when the text is
    // refused, Error() then holding Msg_Csv_Error + record + Msg_Csv_Column + field + ": " +
    // Msg_Csv_Not_Csv for a quote that is not closed or is followed by anything but a separator
    // or a line end, or a quote inside an unquoted field, Msg_Csv_Record_Too_Long + the bound
    // for a record longer than `max_record_bytes`, or Msg_Csv_Not_Utf8 (record 1, field 1) for
    // a text that is not UTF-8.
    bool Next(Csv_Record& record);

    const std::optional<Failure>& Error() const { return error_; }

    // Records handed out so far: the number of the last one, counted from 1.
    std::size_t Records_Read() const { return records_read_; }

private:
    std::string_view text_;
    char separator_;
    std::size_t max_fields_;
    std::size_t max_record_bytes_;
    std::size_t at_ = 0;
    std::size_t records_read_ = 0;
    std::optional<Failure> error_;
};

// The refusal of field `column` (from 1) of record `record` (from 1, the header included),
// followed by `reason`.
Failure Csv_Refusal(std::size_t record, std::size_t column, std::string_view column_name,
                    const Failure& reason);

} // namespace vellicor

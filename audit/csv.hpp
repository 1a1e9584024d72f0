#pragma once

#include "base/failure.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// CSV as RFC 4180 has it: fields separated by commas, records by CR LF; a field holding a
// comma, a quote, a CR or a LF is quoted, its quotes doubled.

using Csv_Record = std::vector<std::string>;

// The records as CSV text, every record ended by CR LF. Cannot fail.
std::string Csv_Text(const std::vector<Csv_Record>& records);

// The records of a CSV text. A UTF-8 byte-order mark in front is skipped; records may also end
// with a lone LF (as some spreadsheets write them); the last record needs no line end. Fails
// with Msg_Csv_Error + record + Msg_Csv_Column + field + ": " + Msg_Csv_Not_Csv for a quote that
// is not closed or is followed by anything but a comma or a line end, or a quote inside an
// unquoted field, and with Msg_Csv_Not_Utf8 (record 1, field 1) for a text that is not UTF-8.
Result<std::vector<Csv_Record>> Parse_Csv(std::string_view text);

// The refusal of field `column` (from 1) of record `record` (from 1, the header included),
// followed by `reason`.
Failure Csv_Refusal(std::size_t record, std::size_t column, std::string_view column_name,
                    const Failure& reason);

} // namespace vellicor

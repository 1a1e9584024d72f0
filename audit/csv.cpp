#include "audit/csv.hpp"

#include "base/message_ids.hpp"
#include "base/text_rules.hpp"

namespace vellicor {
namespace {

bool Needs_Quotes(std::string_view field) {
    return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

bool Well_Formed_Utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        if (!Decode_Utf8(text, i, length)) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

std::string Csv_Text(const std::vector<Csv_Record>& records) {
    std::string out;
    for (const Csv_Record& record : records) {
        for (std::size_t i = 0; i < record.size(); ++i) {
            out += i == 0 ? "" : ",";
            if (!Needs_Quotes(record[i])) {
                out += record[i];
                continue;
            }
            out += '"';
            for (const char c : record[i]) {
                out += c == '"' ? std::string("\"\"") : std::string(1, c);
            }
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}

Failure Csv_Refusal(std::size_t record, std::size_t column, std::string_view column_name,
                    const Failure& reason) {
    Failure failure =
        Failure::Text(Msg_Csv_Error)
            .literal(Decimal_Text(static_cast<std::int64_t>(record)))
            .text(Msg_Csv_Column)
            .literal(Decimal_Text(static_cast<std::int64_t>(column)) +
                     (column_name.empty() ? "" : " (" + std::string(column_name) + ")") + ": ");
    return failure.append(reason);
}

Result<std::vector<Csv_Record>> Parse_Csv(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    if (!Well_Formed_Utf8(text)) {
        return Csv_Refusal(1, 1, "", Failure::Text(Msg_Csv_Not_Utf8));
    }
    std::vector<Csv_Record> records;
    Csv_Record record;
    std::string field;
    const auto refuse = [&records, &record]() {
        return Csv_Refusal(records.size() + 1, record.size() + 1, "",
                           Failure::Text(Msg_Csv_Not_Csv));
    };
    bool quoted_last = false; // the current field was quoted, so it exists even when empty
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"' && field.empty() && !quoted_last) {
            // A quoted field: up to the quote that is not doubled.
            ++i;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                field += text[i++];
            }
            if (!closed ||
                (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n')) {
                return refuse();
            }
            quoted_last = true;
            continue;
        }
        quoted_last = false;
        const char c = text[i];
        if (c == '"') {
            return refuse();
        }
        if (c == ',') {
            record.push_back(std::move(field));
            field.clear();
            ++i;
        } else if (c == '\r' || c == '\n') {
            i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2u : 1u;
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
        } else {
            field += c;
            ++i;
        }
    }
    if (quoted_last || !field.empty() || !record.empty()) {
        record.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace vellicor

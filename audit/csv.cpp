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

std::string_view Without_Byte_Order_Mark(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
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
                // A quote inside a field is doubled: a"b is written as "a""b".
                out += c == '"' ? std::string("\"\"") : std::string(1, c);
            }
            out += '"';
        }
        out += "\r\n";
    }
    return out;
}

char Csv_Separator(std::string_view text) {
    text = Without_Byte_Order_Mark(text);
    const std::string_view first_line = text.substr(0, text.find_first_of("\r\n"));
    // Semicolons win only when the first line has no comma: a;b gives a semicolon, while a;b,c and
    // a line with neither give a comma.
    const bool semicolons = first_line.find(';') != std::string_view::npos &&
                            first_line.find(',') == std::string_view::npos;
    return semicolons ? ';' : ',';
}

Failure Csv_Refusal(std::size_t record, std::size_t column, std::string_view column_name,
                    const Failure& reason) {
    // Record and column count from 1. Column 3 named Enable reads "3 (Enable): " before the
    // reason; without a name the brackets are left out.
    Failure failure =
        Failure::Text(Msg_Csv_Error)
            .literal(Decimal_Text(static_cast<std::int64_t>(record)))
            .text(Msg_Csv_Column)
            .literal(Decimal_Text(static_cast<std::int64_t>(column)) +
                     (column_name.empty() ? "" : " (" + std::string(column_name) + ")") + ": ");
    return failure.append(reason);
}

Csv_Reader::Csv_Reader(std::string_view text, char separator, std::size_t max_fields,
                       std::size_t max_record_bytes)
    : text_(Without_Byte_Order_Mark(text)), separator_(separator), max_fields_(max_fields),
      max_record_bytes_(max_record_bytes) {
    if (!Well_Formed_Utf8(text_)) {
        error_ = Csv_Refusal(1, 1, "", Failure::Text(Msg_Csv_Not_Utf8));
    }
}

bool Csv_Reader::Next(Csv_Record& record) {
    record.clear();
    if (error_ || at_ >= text_.size()) {
        return false;
    }
    const std::string_view text = text_;
    std::size_t i = at_;
    std::string field;
    std::size_t fields = 0; // ended so far, also those not kept
    const auto refuse = [&](Failure reason) {
        error_ = Csv_Refusal(records_read_ + 1, fields + 1, "", reason);
        return false;
    };
    // No field or count of fields grows past what the caller can hold.
    const auto too_long = [&]() { return i - at_ >= max_record_bytes_; };
    const auto refuse_too_long = [&]() {
        return refuse(Failure::Text(Msg_Csv_Record_Too_Long)
                          .literal(Decimal_Text(static_cast<std::int64_t>(max_record_bytes_))));
    };
    const auto end_field = [&]() {
        ++fields;
        if (record.size() <= max_fields_) {
            record.push_back(std::move(field));
        }
        field.clear();
    };
    const auto end_record = [&](std::size_t next) {
        end_field();
        at_ = next;
        ++records_read_;
        return true;
    };
    const auto line_end = [&text](std::size_t k) { return text[k] == '\r' || text[k] == '\n'; };
    bool quoted_last = false; // the current field was quoted, so it exists even when empty
    while (i < text.size()) {
        if (!line_end(i) && too_long()) {
            return refuse_too_long();
        }
        if (text[i] == '"' && field.empty() && !quoted_last) {
            // A quoted field: up to the quote that is not doubled.
            ++i;
            bool closed = false;
            while (i < text.size()) {
                if (too_long()) {
                    return refuse_too_long();
                }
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
            if (!closed || (i < text.size() && text[i] != separator_ && !line_end(i))) {
                return refuse(Failure::Text(Msg_Csv_Not_Csv));
            }
            quoted_last = true;
            continue;
        }
        quoted_last = false;
        const char c = text[i];
        if (c == '"') {
            return refuse(Failure::Text(Msg_Csv_Not_Csv));
        }
        if (c == separator_) {
            end_field();
            ++i;
        } else if (line_end(i)) {
            return end_record(i +
                              (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2u : 1u));
        } else {
            field += c;
            ++i;
        }
    }
    return end_record(i);
}

} // namespace vellicor

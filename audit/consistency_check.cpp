#include "audit/consistency_check.hpp"

#include "audit/json_text.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "image/image_build.hpp"
#include "nmea/nmea_catalogue.hpp"

#include <algorithm>

namespace vellicor {
namespace {

// The confirmation lists this many errors and counts the rest.
constexpr std::size_t Confirmation_Errors_Listed = 10;

Failure Listener_Subject(const Listener_View& listener) {
    return Failure::Text(Msg_Finding_Listener).literal(Listener_Label(listener));
}

Failure Variable_Subject(const Variable_View& variable) {
    return Failure::Text(Msg_Finding_Variable).literal(Variable_Label(variable));
}

Finding Make(Severity level, std::string_view kind, Failure message, int advice) {
    Finding finding;
    finding.Level = level;
    finding.Kind = kind;
    finding.Message = std::move(message);
    finding.Advice = Failure::Text(advice);
    return finding;
}

Finding With_Bytes(Finding finding, std::int64_t first, std::int64_t end) {
    finding.First_Byte = first;
    finding.End_Byte = end;
    finding.Message.literal(Byte_Range_Text(first, end));
    return finding;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Rows the build passes over without a word, though the editor shows them as wanted.
void Check_Skipped_Listeners(const Configuration_View& view, std::vector<Finding>& findings) {
    for (const Listener_View& l : view.Listeners) {
        if (Trim_Blanks_And_Controls(l.Attribute(Col_Sentence)).empty()) {
            continue; // an empty row of the editor
        }
        const std::string& enable = l.Attribute(Col_Enable);
        Failure message = Listener_Subject(l);
        Finding finding;
        if (enable != "Y") {
            if (enable == "N") {
                continue;
            }
            finding = Make(Severity::Warning, "listener_enable_not_y",
                           message.text(Msg_Finding_Enable_Not_Y).literal(Quoted(enable)),
                           Msg_Advice_Enable_Not_Y);
        } else if (!view.Has_ParGen) {
            finding = Make(Severity::Warning, "listener_port_disabled",
                           message.text(Msg_Finding_Port_Disabled), Msg_Advice_Port_Disabled);
        } else if (!Sentence_Supported(l.Sentence_No)) {
            finding = Make(
                Severity::Warning, "listener_sentence_unsupported",
                message.text(Msg_Finding_Unsupported).literal(Quoted(l.Attribute(Col_Sentence))),
                Msg_Advice_Unsupported);
        } else if (l.Field_No < 0) {
            finding = Make(
                Severity::Warning, "listener_field_of_other_sentence",
                message.text(Msg_Finding_Other_Field).literal(Quoted(l.Attribute(Col_DataField))),
                Msg_Advice_Other_Field);
        } else {
            continue;
        }
        finding.Listener_Rows = {l.Row};
        findings.push_back(std::move(finding));
    }
}

void Check_Listener_Bytes(const std::vector<const Listener_View*>& compiled,
                          std::vector<Finding>& findings) {
    for (std::size_t i = 0; i < compiled.size(); ++i) {
        const Listener_View& a = *compiled[i];
        if (a.End_Byte() > Internal_Data_Array_Size) {
            Finding finding = With_Bytes(Make(Severity::Error, "listener_past_end",
                                              Listener_Subject(a).text(Msg_Finding_Past_End),
                                              Msg_Advice_Past_End),
                                         a.First_Byte, a.End_Byte());
            finding.Listener_Rows = {a.Row};
            findings.push_back(std::move(finding));
        }
        for (std::size_t j = i + 1; j < compiled.size(); ++j) {
            const Listener_View& b = *compiled[j];
            const std::int64_t first = std::max(a.First_Byte, b.First_Byte);
            const std::int64_t end = std::min(a.End_Byte(), b.End_Byte());
            if (first >= end) {
                continue;
            }
            Failure message = Listener_Subject(a).text(Msg_Finding_Overlaps);
            message.append(Listener_Subject(b)).text(Msg_Finding_Bytes);
            Finding finding = With_Bytes(
                Make(Severity::Error, "listener_overlap", std::move(message), Msg_Advice_Overlap),
                first, end);
            finding.Listener_Rows = {a.Row, b.Row};
            findings.push_back(std::move(finding));
        }
    }
}

// What one variable reads against the fields the listeners write there.
void Check_Variable_Bytes(const Variable_View& v, const std::vector<const Listener_View*>& compiled,
                          std::vector<Finding>& findings) {
    const std::int64_t first = v.First_Byte;
    const std::int64_t end = v.Is_Bool() ? first + 1 : v.End_Byte();
    std::vector<const Listener_View*> touched;
    for (const Listener_View* l : compiled) {
        if (l->First_Byte < end && first < l->End_Byte()) {
            touched.push_back(l);
        }
    }
    // The bytes no listener covers, walked field by field: a hand-edited length may be huge.
    std::sort(touched.begin(), touched.end(),
              [](const auto* a, const auto* b) { return a->First_Byte < b->First_Byte; });
    std::int64_t uncovered_first = -1;
    std::int64_t uncovered_last = -1;
    const auto uncovered = [&](std::int64_t from, std::int64_t to) {
        if (from < to) {
            uncovered_first = uncovered_first < 0 ? from : uncovered_first;
            uncovered_last = to - 1;
        }
    };
    std::int64_t covered_to = first;
    for (const Listener_View* l : touched) {
        uncovered(covered_to, std::min(l->First_Byte, end));
        covered_to = std::max(covered_to, l->End_Byte());
    }
    uncovered(covered_to, end);
    if (uncovered_first >= 0) {
        Finding finding =
            With_Bytes(Make(Severity::Warning, "variable_uncovered",
                            Variable_Subject(v).text(Msg_Finding_Uncovered), Msg_Advice_Uncovered),
                       uncovered_first, uncovered_last + 1);
        finding.Variable_Rows = {v.Row};
        findings.push_back(std::move(finding));
    }
    if (touched.size() >= 2) {
        Failure message = Variable_Subject(v).text(Msg_Finding_Spans);
        message.append(Listener_Subject(*touched[0])).text(Msg_Finding_And);
        message.append(Listener_Subject(*touched[1]));
        Finding finding = Make(Severity::Warning, "variable_spans_listeners", std::move(message),
                               Msg_Advice_Spans);
        finding.Variable_Rows = {v.Row};
        finding.Listener_Rows = {touched[0]->Row, touched[1]->Row};
        finding.First_Byte = first;
        finding.End_Byte = end;
        findings.push_back(std::move(finding));
        return;
    }
    if (touched.size() != 1) {
        return;
    }
    const Listener_View& l = *touched[0];
    const bool inside = first >= l.First_Byte && end <= l.End_Byte();
    if (!inside || (first == l.First_Byte && end == l.End_Byte())) {
        return;
    }
    const bool too_small = first == l.First_Byte;
    Failure message =
        Variable_Subject(v).text(too_small ? Msg_Finding_Too_Small : Msg_Finding_Partial);
    message.append(Listener_Subject(l));
    Finding finding =
        Make(Severity::Warning, too_small ? "variable_too_small" : "variable_reads_part_of_field",
             std::move(message), too_small ? Msg_Advice_Too_Small : Msg_Advice_Partial);
    finding.Variable_Rows = {v.Row};
    finding.Listener_Rows = {l.Row};
    finding.First_Byte = first;
    finding.End_Byte = end;
    findings.push_back(std::move(finding));
}

void Check_Variables(const Configuration_View& view,
                     const std::vector<const Listener_View*>& compiled,
                     std::vector<Finding>& findings) {
    for (const Variable_View& v : view.Variables) {
        if (Is_Blank_Type(v.File.Type)) {
            continue;
        }
        if (v.File.Enable != "Y" && v.File.Enable != "N") {
            Finding finding = Make(Severity::Warning, "variable_enable_not_y",
                                   Variable_Subject(v)
                                       .text(Msg_Finding_Variable_Enable_Not_Y)
                                       .literal(Quoted(v.File.Enable)),
                                   Msg_Advice_Enable_Not_Y);
            finding.Variable_Rows = {v.Row};
            findings.push_back(std::move(finding));
        }
        if (v.Taken && v.Placed && v.Size > 0) {
            Check_Variable_Bytes(v, compiled, findings);
        }
    }
}

const char* Severity_Key(Severity level) {
    return level == Severity::Error ? "error" : "warning";
}

int Severity_Text(Severity level) {
    return level == Severity::Error ? Msg_Severity_Error : Msg_Severity_Warning;
}

std::string Json_Rows(const std::vector<int>& rows) {
    std::string out = "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out += (i == 0 ? "" : ", ") + Decimal_Text(rows[i]);
    }
    return out + "]";
}

} // namespace

std::vector<Finding> Check_Configuration(const Configuration_View& view, char decimal_separator) {
    std::vector<Finding> findings;
    Image_Build build;
    if (Status built = build.Build_Banks(view.Files, decimal_separator); !built) {
        Failure message = Failure::Text(Msg_Finding_Build_Refuses);
        findings.push_back(Make(Severity::Error, "build_refused", message.append(built.error()),
                                Msg_Advice_Build_Refuses));
    }
    Check_Skipped_Listeners(view, findings);
    std::vector<const Listener_View*> compiled;
    for (const Listener_View& l : view.Listeners) {
        if (l.Compiled) {
            compiled.push_back(&l);
        }
    }
    Check_Listener_Bytes(compiled, findings);
    Check_Variables(view, compiled, findings);
    return findings;
}

Result<std::vector<Finding>> Check_Configuration_Files(const Image_Sources& files,
                                                       char decimal_separator) {
    Result<Configuration_View> view = Read_Configuration(files);
    if (!view) {
        return view.error();
    }
    return Check_Configuration(view.value(), decimal_separator);
}

bool Has_Errors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.Level == Severity::Error; });
}

std::optional<Failure> Pre_Build_Confirmation(const std::vector<Finding>& findings) {
    if (!Has_Errors(findings)) {
        return std::nullopt;
    }
    Failure question = Failure::Text(Msg_Prebuild_Errors).literal("\n");
    std::size_t errors = 0;
    for (const Finding& f : findings) {
        if (f.Level != Severity::Error) {
            continue;
        }
        if (++errors <= Confirmation_Errors_Listed) {
            question.append(f.Message).literal("\n");
        }
    }
    if (errors > Confirmation_Errors_Listed) {
        question.text(Msg_Prebuild_More)
            .literal(Decimal_Text(static_cast<std::int64_t>(errors - Confirmation_Errors_Listed)))
            .literal("\n");
    }
    return question.literal("\n").text(Msg_Prebuild_Build_Anyway);
}

std::optional<Failure> Pre_Build_Question(const Image_Sources& files, char decimal_separator) {
    const Result<std::vector<Finding>> findings =
        Check_Configuration_Files(files, decimal_separator);
    return findings ? Pre_Build_Confirmation(findings.value()) : std::nullopt;
}

std::string Findings_Json(const std::vector<Finding>& findings, const Lang_Strings& strings) {
    std::size_t errors = 0;
    std::string items;
    for (const Finding& f : findings) {
        errors += f.Level == Severity::Error ? 1 : 0;
        items += items.empty() ? "\n" : ",\n";
        items += std::string("    {\"severity\": \"") + Severity_Key(f.Level) +
                 "\", \"kind\": " + Json_String(f.Kind) +
                 ", \"message\": " + Json_String(Compose_Message(f.Message, strings)) +
                 ", \"advice\": " + Json_String(Compose_Message(f.Advice, strings)) +
                 ", \"listener_rows\": " + Json_Rows(f.Listener_Rows) +
                 ", \"variable_rows\": " + Json_Rows(f.Variable_Rows);
        if (f.First_Byte >= 0) {
            items += ", \"first_byte\": " + Decimal_Text(f.First_Byte) +
                     ", \"last_byte\": " + Decimal_Text(f.End_Byte - 1);
        }
        items += "}";
    }
    return "{\n  \"errors\": " + Decimal_Text(static_cast<std::int64_t>(errors)) +
           ",\n  \"warnings\": " +
           Decimal_Text(static_cast<std::int64_t>(findings.size() - errors)) +
           ",\n  \"findings\": [" + items + (items.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

std::string Findings_Text(const std::vector<Finding>& findings, const Lang_Strings& strings) {
    std::string out;
    for (const Finding& f : findings) {
        out += strings[Severity_Text(f.Level)] + ": " + Compose_Message(f.Message, strings) +
               "\n  " + strings[Msg_Report_Advice] + ": " + Compose_Message(f.Advice, strings) +
               "\n";
    }
    return out;
}

} // namespace vellicor

/*
 * Examines a configuration view and collects findings: what the build or the ESI file refuses,
 * what the banks pass over or store otherwise than written, and where listeners and variables do
 * not fit together in the internal data array. Check_Configuration runs the steps, which all
 * append to one vector of findings. Their order matters, since some steps leave out what an
 * earlier one has told. The last functions turn the findings into a question before the build,
 * JSON or plain text. Messages stay as message ids and literals until Compose_Message joins them
 * with the language's strings.
 */
#include "audit/consistency_check.hpp"

#include "audit/bank_dump.hpp"
#include "audit/json_text.hpp"
#include "audit/table_csv.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "ethercat/esi_text.hpp"
#include "ethercat/ethercat_editor.hpp"
#include "image/image_build.hpp"
#include "nmea/nmea_catalogue.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace vellicor {
namespace {

// The confirmation lists this many errors and counts the rest.
constexpr std::size_t Confirmation_Errors_Listed = 10;
// A finding names this many rows at most and counts the rest.
constexpr std::size_t Rows_Named = 10;

// The subject opens a message; callers chain further pieces onto the returned Failure, so each
// finding begins with the row it is about.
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

// The byte text goes at the very end of the message, so the message passed in must already be
// worded up to that point. The text is made before `bytes` is moved into the finding.
Finding With_Bytes(Finding finding, std::vector<Byte_Range> bytes) {
    finding.Message.literal(Byte_Ranges_Text(bytes));
    finding.Bytes = std::move(bytes);
    return finding;
}

// Appends "A, B and C", or "A, B, ... J and 5 more rows" beyond Rows_Named names.
void Append_Listeners(Failure& message, const std::vector<const Listener_View*>& listeners) {
    const std::size_t named = std::min(listeners.size(), Rows_Named);
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) {
            // The "and" stands before the last name only when the list is complete. A cut list
            // saves it for the count: 3 listeners give "A, B and C", while 12 give ten names
            // parted by commas, then "and" and 2 more rows.
            if (i + 1 == named && named == listeners.size()) {
                message.text(Msg_Finding_And);
            } else {
                message.literal(", ");
            }
        }
        message.append(Listener_Subject(*listeners[i]));
    }
    if (named < listeners.size()) {
        message.text(Msg_Finding_And)
            .literal(Decimal_Text(static_cast<std::int64_t>(listeners.size() - named)))
            .text(Msg_Finding_More_Rows);
    }
}

// Keeps the order given and does not cut the list, so a finding carries all its rows even when its
// message names just the first Rows_Named.
std::vector<int> Rows_Of(const std::vector<const Listener_View*>& listeners) {
    std::vector<int> rows;
    rows.reserve(listeners.size());
    for (const Listener_View* l : listeners) {
        rows.push_back(l->Row);
    }
    return rows;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Files whose first node is not their root: their readers, the build's among them, see nothing.
void Check_Unread_Files(const Configuration_View& view, std::vector<Finding>& findings) {
    // The stored warning is itself the message, so it needs no subject of a row.
    for (const std::optional<Failure>& unread : {view.ParGen_Unread, view.EtherCAT_Unread}) {
        if (unread) {
            findings.push_back(
                Make(Severity::Error, "file_root_not_first", *unread, Msg_Advice_Root_Not_First));
        }
    }
}

// Rows the build passes over without a word, though the editor shows them as wanted.
void Check_Skipped_Listeners(const Configuration_View& view, std::vector<Finding>& findings) {
    for (const Listener_View& l : view.Listeners) {
        if (Trim_Blanks_And_Controls(l.Attribute(Col_Sentence)).empty()) {
            continue; // an empty row of the editor
        }
        Failure message = Listener_Subject(l);
        Finding finding;
        // Each case either goes on to the next listener or fills `finding`, which is pushed after
        // the switch. A new skip reason without a case here would push an empty finding.
        switch (l.Decoded.Skip) {
        case NMEA_Row_Skip::None:
            continue;
        case NMEA_Row_Skip::Enable_Not_Y:
            // An exact "N" is a row switched off on purpose and gives no finding. Any other text
            // that the decoder did not take as enabled is reported with its quoted value.
            if (l.Attribute(Col_Enable) == "N") {
                continue;
            }
            finding = Make(
                Severity::Warning, "listener_enable_not_y",
                message.text(Msg_Finding_Enable_Not_Y).literal(Quoted(l.Attribute(Col_Enable))),
                Msg_Advice_Enable_Not_Y);
            break;
        case NMEA_Row_Skip::No_Serial_Port:
            finding = Make(Severity::Warning, "listener_port_disabled",
                           message.text(Msg_Finding_Port_Disabled), Msg_Advice_Port_Disabled);
            break;
        case NMEA_Row_Skip::Sentence_Not_Supported:
            finding = Make(
                Severity::Warning, "listener_sentence_unsupported",
                message.text(Msg_Finding_Unsupported).literal(Quoted(l.Attribute(Col_Sentence))),
                Msg_Advice_Unsupported);
            break;
        case NMEA_Row_Skip::Field_Not_Of_Sentence:
            finding = Make(
                Severity::Warning, "listener_field_of_other_sentence",
                message.text(Msg_Finding_Other_Field).literal(Quoted(l.Attribute(Col_DataField))),
                Msg_Advice_Other_Field);
            break;
        }
        finding.Listener_Rows = {l.Row};
        // Names the cell at fault, which later keeps Check_Import_Refusals from telling the same
        // cell again. A disabled port is not the fault of one cell, so it leaves the name empty.
        finding.Attribute = l.Decoded.Skip == NMEA_Row_Skip::Enable_Not_Y             ? "Enable"
                            : l.Decoded.Skip == NMEA_Row_Skip::Sentence_Not_Supported ? "Sentence"
                            : l.Decoded.Skip == NMEA_Row_Skip::Field_Not_Of_Sentence  ? "DataField"
                                                                                      : "";
        findings.push_back(std::move(finding));
    }
}

// Texts of a compiled row that the NMEA bank stores otherwise than written: a PortOperation
// that is none of the nine names (code 0), a Position or a used Index that is no number (0).
void Check_Listener_Values(const std::vector<const Listener_View*>& compiled,
                           std::vector<Finding>& findings) {
    for (const Listener_View* l : compiled) {
        const std::string post_ope = Trim_Blanks_And_Controls(l->Attribute(Col_PostOpe));
        // Code 0 alone does not show a bad text, because the first name has that code too; hence
        // the comparison with it.
        if (l->Decoded.Post_Ope == 0 && post_ope != PostOpe_Names[0]) {
            Finding finding = Make(Severity::Warning, "listener_post_operation_stored",
                                   Listener_Subject(*l)
                                       .text(Msg_Finding_Post_Ope)
                                       .literal(Quoted(l->Attribute(Col_PostOpe)))
                                       .text(Msg_Finding_Post_Ope_Stored),
                                   Msg_Advice_Post_Ope);
            finding.Listener_Rows = {l->Row};
            finding.Attribute = "PortOperation";
            findings.push_back(std::move(finding));
        }
        for (const int column : {Col_Index, Col_Position}) {
            const std::string& text = l->Attribute(column);
            // A row without a decoded Index does not use that cell, so its text does not matter.
            // Position is examined for each compiled row. Blanks around a number are trimmed first
            // and do not count against it.
            if ((column == Col_Index && !l->Decoded.Index) ||
                Parse_Int64(Trim_Blanks_And_Controls(text))) {
                continue;
            }
            const std::string_view attribute =
                NMEA_Listener_Attributes[static_cast<std::size_t>(column - 1)];
            Finding finding = Make(Severity::Warning, "listener_number_stored",
                                   Listener_Subject(*l)
                                       .text(Msg_Finding_Number)
                                       .literal(std::string(attribute) + " " + Quoted(text))
                                       .text(Msg_Finding_Number_Stored),
                                   Msg_Advice_Number);
            finding.Listener_Rows = {l->Row};
            finding.Attribute = attribute;
            findings.push_back(std::move(finding));
        }
    }
}

// A field outside bytes 0 to 1999, named with its bytes as the build reads them.
void Check_Listener_Places(const std::vector<const Listener_View*>& compiled,
                           std::vector<Finding>& findings) {
    for (const Listener_View* l : compiled) {
        // Takes the Position as decoded and not First_Byte, which is clamped; the message then
        // shows the real bytes even for a Position far outside the array.
        const std::int64_t first = l->Decoded.Position;
        const bool before = first < 0;
        // The Dimension is taken from the array's size and not added to `first`, which could
        // overflow for a huge Position. With 2000 bytes and a field of 8, the last Position that
        // fits is 1992; a field at 1995 is reported with bytes 1995-2002.
        if (!before && first <= Internal_Data_Array_Size - l->Dimension) {
            continue;
        }
        Finding finding =
            With_Bytes(Make(Severity::Error, before ? "listener_before_start" : "listener_past_end",
                            Listener_Subject(*l).text(before ? Msg_Finding_Before_Start
                                                             : Msg_Finding_Past_End),
                            before ? Msg_Advice_Before_Start : Msg_Advice_Past_End),
                       {Bytes_From(first, l->Dimension)});
        finding.Listener_Rows = {l->Row};
        finding.Attribute = "Position";
        findings.push_back(std::move(finding));
    }
}

// The bytes of the internal data array that a listener writes: its field cut to the array.
struct Span {
    std::int64_t First = 0;
    std::int64_t End = 0;
};

// End is one past the last byte. A field wholly outside comes back with First not below End: 2010
// to 2018 becomes 2010 to 2000. Callers must test for that before they use the span. A field from
// -2 to 6 becomes 0 to 6.
Span In_Array(std::int64_t first, std::int64_t end) {
    return {std::max<std::int64_t>(first, 0),
            std::min<std::int64_t>(end, Internal_Data_Array_Size)};
}

// One finding per run of bytes that the same two or more listeners write, found by a sweep over
// the fields' ends in byte order: linear in the rows and the bytes, never pair by pair.
void Check_Listener_Overlaps(const std::vector<const Listener_View*>& compiled,
                             std::vector<Finding>& findings) {
    // A place where a field begins or ends. Take row 1 on bytes 0-7 and row 2 on bytes 4-11: the
    // edges lie at 0, 4, 8 and 12. After the edge at 4 both rows are open, and the next edge is at
    // 8, so the finding names bytes 4-7. After the edge at 8 only row 2 is open and nothing is
    // reported.
    struct Edge {
        std::int64_t At = 0;
        bool Opens = false;
        const Listener_View* Listener = nullptr;
    };
    std::vector<Edge> edges;
    for (const Listener_View* l : compiled) {
        const Span span = In_Array(l->First_Byte(), l->End_Byte());
        // An empty span must stay out: its closing edge would sort ahead of its opening one, and
        // the listener would then stay open to the end of the sweep.
        if (span.First < span.End) {
            edges.push_back({span.First, true, l});
            edges.push_back({span.End, false, l});
        }
    }
    // A field that ends where another begins shares no byte with it.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
        return a.At != b.At ? a.At < b.At : (!a.Opens && b.Opens);
    });
    // Holds the listeners that write the byte at the sweep's current place. Keyed by row, it lists
    // them in row order, and it relies on row numbers being unique within the view.
    std::map<int, const Listener_View*> open;  // by row
    std::vector<std::pair<int, Finding>> runs; // by the first row they name
    for (std::size_t i = 0; i < edges.size();) {
        const std::int64_t at = edges[i].At;
        // Applies all edges at one offset before counting, so that the open set is the one that
        // holds from `at` up to the next edge.
        for (; i < edges.size() && edges[i].At == at; ++i) {
            if (edges[i].Opens) {
                open.emplace(edges[i].Listener->Row, edges[i].Listener);
            } else {
                open.erase(edges[i].Listener->Row);
            }
        }
        if (open.size() < 2) {
            continue;
        }
        std::vector<const Listener_View*> rows;
        rows.reserve(open.size());
        for (const auto& [row, listener] : open) {
            rows.push_back(listener);
        }
        Failure message = Listener_Subject(*rows.front()).text(Msg_Finding_Overlaps);
        // The message reads as the first listener overlapping the others, so the first is left out
        // of the appended list.
        Append_Listeners(message, std::vector<const Listener_View*>(rows.begin() + 1, rows.end()));
        message.text(Msg_Finding_Bytes);
        Finding finding = With_Bytes(
            Make(Severity::Error, "listener_overlap", std::move(message), Msg_Advice_Overlap),
            {Bytes_From(at, edges[i].At - at)}); // the open fields end at a later edge
        finding.Listener_Rows = Rows_Of(rows);
        runs.emplace_back(rows.front()->Row, std::move(finding));
    }
    // The sweep finds runs in byte order, but they are told by their first row. The stable sort
    // keeps byte order among runs with the same first row.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& run : runs) {
        findings.push_back(std::move(run.second));
    }
}

// What one variable reads against the fields the listeners write there (`compiled` null when
// the listeners are not examined).
void Check_Variable_Bytes(const Variable_View& v, const std::vector<const Listener_View*>* compiled,
                          std::vector<Finding>& findings) {
    // Works with the unclamped Position and Size so that the message is exact. A variable of 4
    // bytes at 1998 ends at 2002 and is reported with bytes 1998-2001. A Bool counts as its one
    // byte.
    const std::int64_t exact_end = v.Position + (v.Is_Bool() ? 1 : v.Size);
    if (exact_end > Internal_Data_Array_Size) {
        Finding finding = With_Bytes(Make(Severity::Error, "variable_past_end",
                                          Variable_Subject(v).text(Msg_Finding_Variable_Past_End),
                                          Msg_Advice_Variable_Past_End),
                                     {Bytes_From(v.Position, exact_end - v.Position)});
        finding.Variable_Rows = {v.Row};
        findings.push_back(std::move(finding));
    }
    // A variable past the end is still compared with the listeners for the part that lies inside
    // the array; one wholly outside has nothing left to compare.
    const Span reads = In_Array(v.First_Byte(), v.End_Byte());
    if (compiled == nullptr || reads.First >= reads.End) {
        return;
    }
    const std::int64_t first = reads.First;
    const std::int64_t end = reads.End;
    std::vector<const Listener_View*> touched;
    for (const Listener_View* l : *compiled) {
        const Span writes = In_Array(l->First_Byte(), l->End_Byte());
        // Both ends are one past the last byte, so a field on 0 to 4 and a variable on 4 to 8 do
        // not touch.
        if (writes.First < end && first < writes.End) {
            touched.push_back(l);
        }
    }
    // The bytes no listener covers, walked field by field.
    std::stable_sort(touched.begin(), touched.end(), [](const auto* a, const auto* b) {
        return a->First_Byte() < b->First_Byte();
    });
    std::vector<Byte_Range> uncovered;
    // Records the bytes from `from` up to, but not including, `to`; when fields join or overlap
    // there is no gap and nothing is added.
    const auto gap = [&uncovered](std::int64_t from, std::int64_t to) {
        if (from < to) {
            uncovered.push_back(Bytes_From(from, to - from));
        }
    };
    // Everything before this offset is either covered or already recorded as a gap. For a variable
    // on bytes 0-9 with listeners on 2-4 and 4-6, the walk records 0-1, finds nothing between the
    // two fields, and ends with 7-9.
    std::int64_t covered_to = first;
    for (const Listener_View* l : touched) {
        gap(covered_to, std::min(l->First_Byte(), end));
        // The larger end is kept, since a short field lying inside a longer one ends earlier and
        // must not bring the walk back.
        covered_to = std::max(covered_to, l->End_Byte());
    }
    gap(covered_to, end);
    if (!uncovered.empty()) {
        Finding finding =
            With_Bytes(Make(Severity::Warning, "variable_uncovered",
                            Variable_Subject(v).text(Msg_Finding_Uncovered), Msg_Advice_Uncovered),
                       std::move(uncovered));
        finding.Variable_Rows = {v.Row};
        findings.push_back(std::move(finding));
    }
    // Reading across several listeners is told in addition to uncovered bytes. The return leaves
    // the comparison with a single field for variables that touch exactly one.
    if (touched.size() >= 2) {
        Failure message = Variable_Subject(v).text(Msg_Finding_Spans);
        Append_Listeners(message, touched);
        Finding finding = Make(Severity::Warning, "variable_spans_listeners", std::move(message),
                               Msg_Advice_Spans);
        finding.Variable_Rows = {v.Row};
        finding.Listener_Rows = Rows_Of(touched);
        finding.Bytes = {Bytes_From(first, end - first)};
        findings.push_back(std::move(finding));
        return;
    }
    // With no listener touched, all the bytes have already been told as uncovered.
    if (touched.size() != 1) {
        return;
    }
    const Listener_View& l = *touched[0];
    // A variable that sticks out of the field has been told as uncovered above, and one that
    // matches it exactly is in order. What remains reads a true part of the field.
    const bool inside = first >= l.First_Byte() && end <= l.End_Byte();
    if (!inside || (first == l.First_Byte() && end == l.End_Byte())) {
        return;
    }
    // The start decides the wording. Against a field of 8 bytes at 100, a variable of 4 bytes at
    // 100 is "variable_too_small", while one at 104 is "variable_reads_part_of_field".
    const bool too_small = first == l.First_Byte();
    Failure message =
        Variable_Subject(v).text(too_small ? Msg_Finding_Too_Small : Msg_Finding_Partial);
    message.append(Listener_Subject(l));
    Finding finding =
        Make(Severity::Warning, too_small ? "variable_too_small" : "variable_reads_part_of_field",
             std::move(message), too_small ? Msg_Advice_Too_Small : Msg_Advice_Partial);
    finding.Variable_Rows = {v.Row};
    finding.Listener_Rows = {l.Row};
    finding.Bytes = {Bytes_From(first, end - first)};
    findings.push_back(std::move(finding));
}

// What the master learns from the ESI file against what the device learns from its bank.
void Check_Variable_Description(const Variable_View& v, std::vector<Finding>& findings) {
    // The cases exclude each other and the first that holds is told, so a variable gets at most
    // one finding here. A fixed_length of 0 marks the types whose size comes from the Length cell;
    // a Bank_Length outside 0 to Max_Variable_Length matches neither length case.
    const EtherCAT_Variable_Decoded& d = v.Decoded;
    const std::string esi = d.ESI.DataType + ", " + Decimal_Text(d.ESI.Bit_Length);
    Finding finding;
    if (d.Bank_Type.code == 0) {
        finding = Make(Severity::Error, "variable_type_not_exact",
                       Variable_Subject(v).text(Msg_Finding_Type_Not_Exact).literal(esi),
                       Msg_Advice_Type_Not_Exact);
        finding.Attribute = "Type";
    } else if (d.Bank_Type.fixed_length == 0 && d.Bank_Length >= 0 &&
               d.Bank_Length <= Max_Variable_Length && d.Bank_Length * 8 != d.ESI.Bit_Length) {
        // A Length that is not a number: the bank's 1 byte against the ESI file's 0 bits.
        finding = Make(Severity::Error, "variable_length_not_integer",
                       Variable_Subject(v).text(Msg_Finding_Length_Not_Integer).literal(esi),
                       Msg_Advice_Length_Not_Integer);
        finding.Attribute = "Length";
    } else if (d.Bank_Type.fixed_length == 0 && d.Bank_Length == 0) {
        // The bank and the ESI file agree, but the variable holds nothing; the editor refuses it.
        finding =
            Make(Severity::Warning, "variable_string_empty",
                 Variable_Subject(v).text(Msg_Finding_String_Empty), Msg_Advice_Length_Not_Integer);
        finding.Attribute = "Length";
    } else {
        return;
    }
    finding.Variable_Rows = {v.Row};
    findings.push_back(std::move(finding));
}

// An Init Value that its Type cannot hold: the bank keeps the low bits of an integer, 0 for a
// text that is no number (in this system's decimal separator or "."), infinity beyond single
// precision, and the check says which.
void Check_Init_Value(const Variable_View& v, char decimal_separator,
                      std::vector<Finding>& findings) {
    const std::string& text = v.File.InitValue;
    if (Init_Value_Fits(v.File.Type, text, decimal_separator)) {
        return;
    }
    // The message quotes the cell as written and then the value the bank holds instead, formatted
    // by the bank's type code.
    Finding finding =
        Make(Severity::Warning, "variable_init_value_stored",
             Variable_Subject(v)
                 .text(Msg_Finding_Init_Value)
                 .literal(Quoted(text))
                 .text(Msg_Finding_Init_Value_Stored)
                 .literal(Init_Value_Text(v.Decoded.Bank_Type.code, v.Decoded.Init_Value)),
             Msg_Advice_Init_Value);
    finding.Variable_Rows = {v.Row};
    finding.Attribute = "InitValue";
    findings.push_back(std::move(finding));
}

void Check_Variables(const Configuration_View& view, char decimal_separator,
                     const std::vector<const Listener_View*>* compiled,
                     std::vector<Finding>& findings) {
    for (const Variable_View& v : view.Variables) {
        if (Is_Blank_Type(v.File.Type)) {
            continue;
        }
        // Compared exactly, so "y" is reported as well. This comes before the test for Taken,
        // because a variable may be left out of the bank on account of this very cell.
        if (v.File.Enable != "Y" && v.File.Enable != "N") {
            Finding finding = Make(Severity::Warning, "variable_enable_not_y",
                                   Variable_Subject(v)
                                       .text(Msg_Finding_Variable_Enable_Not_Y)
                                       .literal(Quoted(v.File.Enable)),
                                   Msg_Advice_Enable_Not_Y);
            finding.Variable_Rows = {v.Row};
            finding.Attribute = "Enable";
            findings.push_back(std::move(finding));
        }
        if (!v.Taken()) {
            continue;
        }
        Check_Variable_Description(v, findings);
        Check_Init_Value(v, decimal_separator, findings);
        // Without a place, as beyond the editor's table, Position means nothing, and a size of 0
        // reads no byte; neither can be compared with the fields.
        if (v.Placed && v.Size > 0) {
            Check_Variable_Bytes(v, compiled, findings);
        }
    }
}

// A refusal of a bank or the ESI file as a finding of `kind` ("build_refused", "esi_refused").
Finding Refusal_Finding(std::string_view kind, const Failure& refusal) {
    // The kind selects both the message and the advice, and any other kind gets the ESI wording.
    // Pre_Build_Confirmation looks for the same "build_refused" text, so the two must change
    // together.
    const bool build = kind == "build_refused";
    Failure message = Failure::Text(build ? Msg_Finding_Build_Refuses : Msg_Finding_ESI_Refuses);
    return Make(Severity::Error, kind, message.append(refusal),
                build ? Msg_Advice_Build_Refuses : Msg_Advice_ESI_Refuses);
}

// Every refusal of the image build at once, each row it refuses with its row: the banks' rules
// row by row and for their tables, then, should the build of the view's rows refuse anything
// else, that too. Returns the refusals told.
std::vector<Failure> Check_Build_Refusals(const Configuration_View& view, char decimal_separator,
                                          std::vector<Finding>& findings) {
    // Kept beside the findings so that the build's own error, and later the refusals of the ESI
    // file, can be compared with what has been told.
    std::vector<Failure> refused;
    const auto refuse = [&](const Failure& refusal) -> Finding& {
        refused.push_back(refusal);
        // The returned reference points into `findings` and holds just until the next finding is
        // added, so callers fill in rows and attribute at once.
        return findings.emplace_back(Refusal_Finding("build_refused", refusal));
    };
    std::size_t compiled = 0;
    for (const Listener_View& l : view.Listeners) {
        if (l.Compiled()) {
            ++compiled;
        }
        if (std::optional<Failure> refusal =
                NMEA_Row_Refusal(l.Decoded, static_cast<std::size_t>(l.Row))) {
            Finding& finding = refuse(*refusal);
            finding.Listener_Rows = {l.Row};
            // The last piece of the refusal tells which cell it is about: the index-range message
            // means Index, anything else Position.
            finding.Attribute =
                refusal->pieces.back().text_index == Msg_Nmea_Index_Range ? "Index" : "Position";
        }
    }
    // A rule for the table as a whole, so its finding names no rows. The same goes for the two
    // limits on the variables below.
    if (compiled > NMEA_Bank_Capacity) {
        refuse(Failure::Text(Msg_Too_Many_Nmea_Listeners));
    }
    std::size_t taken = 0;
    std::uint64_t name_bytes = 0;
    for (const Variable_View& v : view.Variables) {
        if (!v.Taken()) {
            continue;
        }
        ++taken;
        // Counts the names of taken rows alone, since those are the ones the bank has to hold.
        name_bytes += Name_Room_Bytes(v.File.Name);
        if (std::optional<Failure> refusal =
                EtherCAT_Row_Refusal(v.Decoded, static_cast<std::size_t>(v.Row))) {
            Finding& finding = refuse(*refusal);
            finding.Variable_Rows = {v.Row};
            finding.Attribute = "Length";
        }
    }
    if (taken > EtherCAT_Bank_Capacity) {
        refuse(Failure::Text(Msg_Too_Many_EtherCAT_Variables));
    }
    if (name_bytes > EtherCAT_Bank_Name_Room) {
        refuse(Failure::Text(Msg_EtherCAT_Bank_Too_Large));
    }
    // The rows of the view rather than its files: a view of an editor's table is checked as its
    // OK would save it.
    Image_Build build;
    // A trial build whose result is thrown away. It returns a single error, which is added only if
    // the rules above have not told it; an equal Failure counts as told.
    if (Status built = build.Build_Banks(Image_Rows_Of(view), decimal_separator);
        !built && std::find(refused.begin(), refused.end(), built.error()) == refused.end()) {
        refuse(built.error());
    }
    return refused;
}

// What the ESI file refuses beyond what the build refuses (`build_refused`): the Master To Slave
// table, which only it reads.
void Check_ESI_Refusals(const Configuration_View& view, const std::vector<Failure>& build_refused,
                        std::vector<Finding>& findings) {
    // ESI_Refusals takes plain rows, so the File part of each variable is copied out of the view,
    // rows that are not taken included.
    std::vector<EtherCAT_Variable> slave_to_master;
    slave_to_master.reserve(view.Variables.size());
    for (const Variable_View& v : view.Variables) {
        slave_to_master.push_back(v.File);
    }
    for (const Failure& refusal : ESI_Refusals(slave_to_master, view.Master_To_Slave)) {
        // The ESI file refuses some of the same rows as the build; an equal refusal is not told
        // twice.
        if (std::find(build_refused.begin(), build_refused.end(), refusal) == build_refused.end()) {
            findings.push_back(Refusal_Finding("esi_refused", refusal));
        }
    }
    // Picks the names of the rows that are taken; the name of any other row is not examined.
    const auto taken_names = [](const std::vector<EtherCAT_Variable>& rows) {
        std::vector<std::string> names;
        for (const EtherCAT_Variable& row : rows) {
            if (Row_Taken(row)) {
                names.push_back(row.Name);
            }
        }
        return names;
    };
    // The device name as the ESI file takes it: a "ParGen.xml" without the key has a default
    // that every file holds.
    if (const std::optional<std::string> text =
            ESI_Unstorable_Text(view.Settings.EtherCAT_Slave_Name,
                                taken_names(view.Master_To_Slave), taken_names(slave_to_master))) {
        // The reason is a finished text and no message id, so it goes in as a literal.
        findings.push_back(
            Refusal_Finding("esi_refused", Failure::Literal(Unstorable_Reason(*text))));
    }
}

// The cells that an import of a table's export refuses (and so the editor's OK), for the cells
// that no finding is about yet.
void Check_Import_Refusals(const Configuration_View& view, char decimal_separator,
                           std::vector<Finding>& findings) {
    // (listener row?, row, attribute) of the cells the findings are about
    std::set<std::tuple<bool, int, std::string_view>> told;
    for (const Finding& f : findings) {
        // A finding without an attribute is about a row or a table as a whole and does not stand
        // for any cell.
        if (f.Attribute.empty()) {
            continue;
        }
        for (const int row : f.Listener_Rows) {
            // The flag is part of the key because both tables number their rows from 1: listener
            // row 3 and variable row 3 may both have an Enable cell.
            told.emplace(true, row, f.Attribute);
        }
        for (const int row : f.Variable_Rows) {
            told.emplace(false, row, f.Attribute);
        }
    }
    // A refusal of the cell `r` of the row `row` of the listeners (`listener`) or variables.
    const auto tell = [&](bool listener, int row, Failure subject, const Import_Refusal& r) {
        if (told.contains({listener, row, r.Attribute})) {
            return;
        }
        Finding finding = Make(Severity::Warning, "import_refused",
                               subject.text(Msg_Finding_Import_Refuses)
                                   .literal(std::string(r.Attribute) + ": ")
                                   .append(r.Reason),
                               Msg_Advice_Import_Refuses);
        (listener ? finding.Listener_Rows : finding.Variable_Rows) = {row};
        finding.Attribute = r.Attribute;
        findings.push_back(std::move(finding));
    };
    // Index counts from 0 within the view and is not a row number. After Take_Listener_Grid has
    // kept grid rows 1 and 3, index 1 is row 3, so the row is taken from the listener itself.
    for (const Import_Refusal& r : Import_Refusals(view, Csv_Table::NMEA, decimal_separator)) {
        const Listener_View& l = view.Listeners[r.Index];
        tell(true, l.Row, Listener_Subject(l), r);
    }
    for (const Import_Refusal& r : Import_Refusals(view, Csv_Table::EtherCAT, decimal_separator)) {
        const Variable_View& v = view.Variables[r.Index];
        tell(false, v.Row, Variable_Subject(v), r);
    }
}

// A fixed word for the JSON, the same in every language; Severity_Text gives the message id for
// readers instead.
const char* Severity_Key(Severity level) {
    return level == Severity::Error ? "error" : "warning";
}

int Severity_Text(Severity level) {
    return level == Severity::Error ? Msg_Severity_Error : Msg_Severity_Warning;
}

// Rows 3 and 5 give "[3, 5]", and no rows give "[]".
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
    const std::vector<Failure> refused = Check_Build_Refusals(view, decimal_separator, findings);
    Check_ESI_Refusals(view, refused, findings);
    Check_Unread_Files(view, findings);
    Check_Skipped_Listeners(view, findings);
    // Points into view.Listeners, which stays unchanged during the check. The steps on values,
    // places and bytes share this list, so they agree on which listeners count.
    std::vector<const Listener_View*> compiled;
    for (const Listener_View& l : view.Listeners) {
        if (l.Compiled()) {
            compiled.push_back(&l);
        }
    }
    // Beyond the bank's capacity the build refuses the table whatever their places, and listing
    // them would only bury that refusal.
    const bool examine_listeners = compiled.size() <= NMEA_Bank_Capacity;
    // Runs even beyond the bank's capacity, since a stored value differs from its text whatever
    // the number of rows. Only the steps about places are held back.
    Check_Listener_Values(compiled, findings);
    if (examine_listeners) {
        Check_Listener_Places(compiled, findings);
        Check_Listener_Overlaps(compiled, findings);
    }
    // A null list makes Check_Variable_Bytes stop after the test for the array's end, so variables
    // are not called uncovered on account of listeners that were not examined.
    Check_Variables(view, decimal_separator, examine_listeners ? &compiled : nullptr, findings);
    // Has to stay last: it passes over the cells that the findings so far name by row and
    // attribute.
    Check_Import_Refusals(view, decimal_separator, findings);
    return findings;
}

// A file that cannot be read is a failure of the whole check and not a finding.
Result<std::vector<Finding>> Check_Configuration_Files(const Image_Sources& files,
                                                       char decimal_separator) {
    Result<Configuration_View> view = Read_Configuration(files, decimal_separator);
    if (!view) {
        return view.error();
    }
    return Check_Configuration(view.value(), decimal_separator);
}

bool Has_Errors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.Level == Severity::Error; });
}

// Warnings alone ask nothing; when there are errors, the warnings are left out of the message.
std::optional<Pre_Build_Prompt> Pre_Build_Confirmation(const std::vector<Finding>& findings) {
    if (!Has_Errors(findings)) {
        return std::nullopt;
    }
    Pre_Build_Prompt prompt;
    Failure& message = prompt.Message;
    message.text(Msg_Prebuild_Errors).literal("\n");
    std::size_t errors = 0;
    for (const Finding& f : findings) {
        if (f.Level != Severity::Error) {
            continue;
        }
        // One refusal by the build is enough to change the closing text from an offer to build
        // anyway to a notice that the build is refused. It is looked for among all errors, also
        // those beyond the listed ones.
        prompt.Build_Refused = prompt.Build_Refused || f.Kind == "build_refused";
        // Counts every error but lists the first ten, so 13 errors give ten messages and a line
        // that counts 3 more.
        if (++errors <= Confirmation_Errors_Listed) {
            message.append(f.Message).literal("\n");
        }
    }
    if (errors > Confirmation_Errors_Listed) {
        message.text(Msg_Prebuild_More)
            .literal(Decimal_Text(static_cast<std::int64_t>(errors - Confirmation_Errors_Listed)))
            .literal("\n");
    }
    message.literal("\n").text(prompt.Build_Refused ? Msg_Prebuild_Refused
                                                    : Msg_Prebuild_Build_Anyway);
    return prompt;
}

std::optional<Pre_Build_Prompt> Pre_Build_Question(const Image_Sources& files,
                                                   char decimal_separator) {
    const Result<std::vector<Finding>> findings =
        Check_Configuration_Files(files, decimal_separator);
    // A failure to read yields no question, the same as a configuration without errors, so the
    // caller cannot tell the two apart here.
    return findings ? Pre_Build_Confirmation(findings.value()) : std::nullopt;
}

// The keys and the severity words are fixed, while message and advice come in the language of
// `strings`. Free text passes through Json_String, which makes it a JSON string.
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
        // The "bytes" member is left out when a finding names no bytes, so a reader has to treat
        // it as optional; the two row lists are always written, if need be as "[]".
        if (!f.Bytes.empty()) {
            items += ", \"bytes\": [";
            for (std::size_t i = 0; i < f.Bytes.size(); ++i) {
                items += std::string(i == 0 ? "" : ", ") +
                         "{\"first\": " + Decimal_Text(f.Bytes[i].First) +
                         ", \"last\": " + Decimal_Text(f.Bytes[i].Last) + "}";
            }
            items += "]";
        }
        items += "}";
    }
    // Every finding that is not an error counts as a warning, so the two numbers add up to the
    // length of the list. Without findings the array closes on the same line as "[]".
    return "{\n  \"errors\": " + Decimal_Text(static_cast<std::int64_t>(errors)) +
           ",\n  \"warnings\": " +
           Decimal_Text(static_cast<std::int64_t>(findings.size() - errors)) +
           ",\n  \"findings\": [" + items + (items.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

// Two lines per finding: severity and message, then the indented advice. No findings give an empty
// text.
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

#pragma once

#include "audit/configuration_view.hpp"
#include "base/failure.hpp"
#include "lang/lang_strings.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vellicor {

// The consistency check of a configuration's internal data array: what the listeners write,
// what the Slave To Master variables read, and what the image build would refuse or skip.

enum class Severity { Error, Warning };

struct Finding {
    Severity Level = Severity::Warning;
    std::string_view Kind; // a stable name for scripts: "listener_overlap", "variable_uncovered"...
    Failure Message;       // in the user's terms: rows, sentences, fields, variable names
    Failure Advice;        // one line
    std::vector<int> Listener_Rows; // every row concerned, also those the message only counts
    std::vector<int> Variable_Rows;
    std::vector<Byte_Range> Bytes; // the bytes concerned, in order; empty when it names none
    // The file attribute of the one cell of its one row that it is about ("InitValue"); empty
    // when it is about no single cell. A refusal of an import is told apart only for cells
    // that no other finding is about.
    std::string_view Attribute;
};

// Every finding for `view`, errors and warnings in row order; `decimal_separator` is the
// user's, for the build's Float32 initial values. Overlapping listeners give one finding per run
// of bytes that the same rows share, and a finding names at most ten rows and counts the
// others; when more listener rows compile than the NMEA bank holds (the build refuses them),
// their places and the variables' fields are not examined. Everything the image build and the
// ESI file would refuse is an error, each row it refuses told at once with its row (the bank
// rules' own refusals, and the build of the view's rows with the view's "ParGen.xml" besides, so
// a view of an editor's table is checked as its OK would save it); an Init Value the bank stores
// otherwise than written (one that does not fit its Type) and a String of Length 0 are warnings
// that say what the bank stores; every other cell that an import of the table's export (and so
// the editor's OK) would refuse is a warning with the import's reason. Time and memory grow
// linearly with the rows (and with the rows times the rows that the import refuses, which the
// tables' sizes bound). Cannot fail.
std::vector<Finding> Check_Configuration(const Configuration_View& view, char decimal_separator);

// Reads the files and checks them. Fails as Read_Configuration.
Result<std::vector<Finding>> Check_Configuration_Files(const Image_Sources& files,
                                                       char decimal_separator);

// True when at least one finding is an error.
bool Has_Errors(const std::vector<Finding>& findings);

// What to tell the user before a build whose findings hold errors: the heading, the first ten
// errors one per line, the count of the others, then whether to build anyway, or, when the
// build refuses the configuration, that it does (Build_Refused: show it as an error and do not
// build).
struct Pre_Build_Prompt {
    Failure Message;
    bool Build_Refused = false;
};

// The prompt for `findings`; nothing when there is no error (warnings alone do not interrupt
// the build).
std::optional<Pre_Build_Prompt> Pre_Build_Confirmation(const std::vector<Finding>& findings);

// What the configurator tells before Update_Device builds: Pre_Build_Confirmation of the
// files' findings; nothing when they hold no error, and nothing when a file cannot be read
// (the build then reports why).
std::optional<Pre_Build_Prompt> Pre_Build_Question(const Image_Sources& files,
                                                   char decimal_separator);

// The findings as JSON: {"errors": n, "warnings": n, "findings": [...]}, texts from `strings`.
std::string Findings_Json(const std::vector<Finding>& findings, const Lang_Strings& strings);

// The findings as text, two lines each ("Error: ...", "  Advice: ..."), then a count line.
std::string Findings_Text(const std::vector<Finding>& findings, const Lang_Strings& strings);

} // namespace vellicor

/*
 * Writes small configurations into a temporary folder, runs the consistency check on them and
 * compares the findings by kind, severity, wording, row numbers and byte ranges. Most tests are
 * tables of cases: rows go to Write_Configuration, the check reads the resulting files back, and
 * Kinds or Findings_Text turns its findings into something that can be compared. One table also
 * runs the image build, the ESI export and a CSV round trip on the same files, so that the check's
 * answers are held against what those steps really refuse. The last tests cover the prompt shown
 * before a build, which is made from the same findings. Cases are kept apart by a subfolder of
 * their own or by rewriting the files first.
 */
#include "audit/consistency_check.hpp"
#include "audit/table_csv.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "base/text_rules.hpp"
#include "ethercat/esi_file.hpp"
#include "image/image_build.hpp"

#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace vellicor {
namespace {

using namespace vellicor::testing;

// The expectation is not fatal, so a check that fails marks the test as failed and hands back an
// empty list instead of reaching value() on an error. A test that needs the error itself must call
// Check_Configuration_Files directly.
std::vector<Finding> Check(const std::filesystem::path& folder) {
    // The '.' is the decimal separator used to read numbers. An Init Value such as 1,5 is judged
    // against it, so the build and import calls further down pass the same character.
    Result<std::vector<Finding>> findings =
        Check_Configuration_Files(Image_Sources_Of(folder), '.');
    EXPECT_TRUE(findings.ok());
    return findings ? findings.value() : std::vector<Finding>{};
}

// Default-constructed Lang_Strings are used for the text, and the expected strings in these tests
// are the English wording that results.
std::string Check_Text(const std::filesystem::path& folder) {
    return Findings_Text(Check(folder), Lang_Strings{});
}

// A multiset drops the order of the findings but keeps how often a kind occurs. Two rows with an
// inexact Type must therefore give variable_type_not_exact twice, and a repeated or missing
// finding makes the comparison fail.
std::multiset<std::string> Kinds(const std::vector<Finding>& findings) {
    std::multiset<std::string> kinds;
    for (const Finding& f : findings) {
        kinds.insert(std::string(f.Kind));
    }
    return kinds;
}

// Eight Strings of 1999 bytes in all that the editor places (it shows Enable "y" enabled) but
// the bank leaves out, then `last` at byte 1999.
std::vector<Variable_Row> Placed_At_1999(const Variable_Row& last) {
    std::vector<Variable_Row> rows(8, Variable_Row{"String", "Pad", "250", "", "y"});
    // Seven rows of 250 bytes make 1750, and 249 more make 1999, which fill bytes 0 to 1998. The
    // next row therefore starts on byte 1999, the last one of the array.
    rows.back().Length = "249";
    rows.push_back(last);
    return rows;
}

// One configuration with the exact set of kinds it must give. The name also serves as the
// subfolder, so it must be unique and usable as a folder name.
struct Case {
    std::string name;
    // The values of a row stand in the order sentence, field, Position, Enable, Index,
    // post-operation. Rows that stop after Position count as enabled, as the overlap case shows.
    std::vector<Listener_Row> listeners;
    // The values of a row stand in the order Type, Name, Length, Init Value, Enable. Variables
    // take their bytes one after another in row order, so moving a row in a case shifts the bytes
    // of those after it.
    std::vector<Variable_Row> variables;
    // When false, no ParGen.xml is written, and an enabled listener is then reported with
    // listener_port_disabled.
    bool with_pargen;
    std::multiset<std::string> kinds;
    bool errors;
};

TEST(ConsistencyCheck, EachFixtureShowsItsKindOfFinding) {
    // Byte positions decide most of these cases. Lat_Minutes takes 4 bytes, so at Position 1997 it
    // would end at 2000, one past the last byte, 1999. In "uncovered", A reads bytes 0-3, which
    // the listener writes, and B reads 4-7, which nothing writes. In "spans two listeners", an
    // Int32 on bytes 0-3 takes in two 2-byte fields. In the case of skipped rows, Enable "N" gives
    // no finding, while a lower-case "y" does.
    const std::vector<Case> cases = {
        {"clean", Clean_Listeners, Clean_Variables, true, {}, false},
        {"overlap",
         {{"GGA", Lat_Minutes, "0"}, {"GGA", Lon_Minutes, "2"}},
         {},
         true,
         {"listener_overlap"},
         true},
        {"past byte 1999", {{"GGA", Lat_Minutes, "1997"}}, {}, true, {"listener_past_end"}, true},
        {"uncovered",
         {{"GGA", Lat_Minutes, "0"}},
         {{"Float32", "A"}, {"Float32", "B"}},
         true,
         {"variable_uncovered"},
         false},
        {"part of a field and too small",
         {{"GGA", Lat_Minutes, "0"}},
         {{"Int16", "Low"}, {"Int16", "High"}},
         true,
         {"variable_too_small", "variable_reads_part_of_field"},
         false},
        {"Int8 over a float",
         {{"GGA", Lat_Minutes, "0"}},
         {{"Int8", "Small"}},
         true,
         {"variable_too_small"},
         false},
        {"Bool over a one-byte field",
         {{"GGA", Utc_Hours, "0"}},
         {{"Bool", "Flag"}},
         true,
         {},
         false},
        {"spans two listeners",
         {{"GGA", Station_Id, "0"}, {"GGA", Station_Id, "2"}},
         {{"Int32", "Both"}},
         true,
         {"variable_spans_listeners"},
         false},
        {"refused by the build",
         {},
         {{"String", "Text", "300"}},
         true,
         {"build_refused", "variable_uncovered"},
         true},
        {"rows the build skips",
         {{"GGA", Lat_Minutes, "0", "y"},
          {"HDM", "Heading", "4"},
          {"GGA", "Water depth, feet, Number [floating point]", "8"},
          {"GGA", Lat_Minutes, "12", "N"}},
         {{"Int8", "Off", "", "", "N"}, {"Int8", "Lower", "", "", "y"}},
         true,
         {"listener_enable_not_y", "listener_sentence_unsupported",
          "listener_field_of_other_sentence", "variable_enable_not_y"},
         false},
        {"a huge hand-edited length",
         {},
         {{"Weird", "Huge", "2000000000"}},
         true,
         {"build_refused", "variable_type_not_exact", "variable_past_end", "variable_uncovered"},
         true},
        {"no serial port without ParGen.xml",
         {{"GGA", Lat_Minutes, "0"}},
         {},
         false,
         {"listener_port_disabled"},
         false},
        {"Bool over uncovered bytes", {}, {{"Bool", "Flag"}}, true, {"variable_uncovered"}, false},
        {"Position -1",
         {{"GGA", Lat_Minutes, "-1"}},
         {},
         true,
         {"build_refused", "listener_before_start"},
         true},
        {"a Type in another letter case",
         {{"GGA", Lat_Minutes, "0"}, {"GGA", Station_Id, "4"}},
         {{"float32", "Lat", "4"}, {"INT16", "Station", "2"}},
         true,
         {"variable_type_not_exact", "variable_type_not_exact"},
         true},
        {"a String Length that is no number",
         {},
         {{"String", "Text", "ten"}},
         true,
         {"variable_length_not_integer"},
         true},
        {"a variable past byte 1999",
         {},
         Placed_At_1999({"Int16", "Beyond"}),
         true,
         {"variable_enable_not_y", "variable_enable_not_y", "variable_enable_not_y",
          "variable_enable_not_y", "variable_enable_not_y", "variable_enable_not_y",
          "variable_enable_not_y", "variable_enable_not_y", "variable_past_end",
          "variable_uncovered"},
         true},
    };
    Temp_Folder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = temp.path() / c.name;
        Write_Configuration(folder, c.listeners, c.variables, c.with_pargen);
        const std::vector<Finding> findings = Check(folder);
        // The comparison is exact, so a case also fails on a finding it does not expect. A new
        // kind of finding may need adding to several cases at once.
        EXPECT_EQ(Kinds(findings), c.kinds);
        EXPECT_EQ(Has_Errors(findings), c.errors);
        for (const Finding& f : findings) {
            // This list is kept by hand, apart from the check's own choice of severity. A case
            // that brings in another error kind must extend it: esi_refused, for one, is printed
            // as an error in a later test but is raised by no case here.
            const bool error_kind =
                f.Kind == "listener_overlap" || f.Kind == "listener_past_end" ||
                f.Kind == "listener_before_start" || f.Kind == "build_refused" ||
                f.Kind == "variable_past_end" || f.Kind == "variable_type_not_exact" ||
                f.Kind == "variable_length_not_integer" || f.Kind == "file_root_not_first";
            // Equality tests both directions: a listed kind must be an error, and a kind that is
            // not listed must not be one.
            EXPECT_EQ(f.Level == Severity::Error, error_kind) << f.Kind;
            EXPECT_FALSE(f.Advice.pieces.empty()) << f.Kind;
        }
    }
}

TEST(ConsistencyCheck, FindingsNameRowsFieldsVariablesAndBytes) {
    Temp_Folder temp;
    // The first listener writes bytes 0-3 and the second starts at byte 2, so they share bytes
    // 2-3. Low reads bytes 0-1, only half of the first field, and Wide reads bytes 2-5, which
    // touch both fields. That gives one error and two warnings, the counts expected in the JSON
    // below.
    Write_Configuration(temp.path(), {{"GGA", Lat_Minutes, "0"}, {"GGA", Lon_Minutes, "2"}},
                        {{"Int16", "Low"}, {"Float32", "Wide"}});
    const Lang_Strings strings;
    const std::vector<Finding> findings = Check(temp.path());
    const std::string text = Findings_Text(findings, strings);
    // The expected text runs on over the line break into the advice, which pins the advice to the
    // line right after its finding.
    EXPECT_NE(text.find("Error: NMEA 0183 listener row 1 (GGA, " + Lat_Minutes +
                        ") overlaps NMEA 0183 listener row 2 (GGA, " + Lon_Minutes +
                        ") in bytes 2-3\n  Advice: Move one of the listeners"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Warning: EtherCAT Slave row 1 (Low, Int16) is too small for the field it "
                        "reads, of NMEA 0183 listener row 1"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("EtherCAT Slave row 2 (Wide, Float32) spans the fields of NMEA 0183 "
                        "listener row 1"),
              std::string::npos)
        << text;

    const std::string json = Findings_Json(findings, strings);
    // The line break and indentation are part of the search text, so a change to the JSON layout
    // fails here as well as a change to the counts.
    EXPECT_NE(json.find("\"errors\": 1,\n  \"warnings\": 2"), std::string::npos) << json;
    EXPECT_NE(json.find("\"kind\": \"listener_overlap\""), std::string::npos) << json;
    // Row numbers count from 1, and both ends of a byte range are included. An empty variable_rows
    // list is still written out, as [].
    EXPECT_NE(json.find("\"listener_rows\": [1, 2], \"variable_rows\": [], \"bytes\": "
                        "[{\"first\": 2, \"last\": 3}]}"),
              std::string::npos)
        << json;
}

// Every byte range a finding names is the exact one: the gaps between fields, each field a
// variable spans, a field before byte 0 or past byte 1999 as the build reads its Position.
TEST(ConsistencyCheck, NamesExactlyTheBytesConcerned) {
    // Here the wording is compared instead of the kinds, because only the text shows which bytes
    // and rows a finding names.
    struct Exact_Case {
        std::string name;
        std::vector<Listener_Row> listeners;
        std::vector<Variable_Row> variables;
        // Only a fragment of the text, so other findings may stand around it. Most fragments end
        // in a line break, which proves that no further byte range or row follows on that line.
        std::string expected;
    };
    // The name of a listener as the messages print it. Station_Id takes 2 bytes, so Positions 0, 2
    // and 4 give fields that lie side by side without overlapping.
    const std::string row1 = "NMEA 0183 listener row 1 (GGA, " + Station_Id + ")";
    const std::string row2 = "NMEA 0183 listener row 2 (GGA, " + Station_Id + ")";
    const std::string row3 = "NMEA 0183 listener row 3 (GGA, " + Station_Id + ")";
    // In the first case the String reads bytes 0-7 and the field fills 2-3, which leaves the gaps
    // 0-1 and 4-7. Where one listener meets two others on different bytes, each run of shared
    // bytes has a finding of its own; where three share the same bytes, one finding names them
    // all. The largest Position tests for overflow: adding 3 for the last byte gives
    // 9223372036854775803, still within the signed 64-bit limit of 9223372036854775807.
    const std::vector<Exact_Case> cases = {
        {"uncovered bytes on both sides of a field",
         {{"GGA", Station_Id, "2"}},
         {{"String", "Text", "8"}},
         "EtherCAT Slave row 1 (Text, String) reads bytes that no enabled NMEA 0183 listener "
         "writes: bytes 0-1, 4-7\n"},
        {"every field spanned",
         {{"GGA", Station_Id, "0"}, {"GGA", Station_Id, "2"}, {"GGA", Station_Id, "4"}},
         {{"String", "Text", "6"}},
         "EtherCAT Slave row 1 (Text, String) spans the fields of " + row1 + ", " + row2 + " and " +
             row3 + "\n"},
        {"three listeners on the same bytes",
         {{"GGA", Station_Id, "0"}, {"GGA", Station_Id, "0"}, {"GGA", Station_Id, "0"}},
         {},
         row1 + " overlaps " + row2 + " and " + row3 + " in bytes 0-1\n"},
        {"each run of shared bytes with its own rows",
         {{"GGA", Lat_Minutes, "0"}, {"GGA", Station_Id, "0"}, {"GGA", Station_Id, "2"}},
         {},
         "(GGA, " + Lat_Minutes + ") overlaps " + row2 + " in bytes 0-1\n" +
             "  Advice: Move one of the listeners so that their bytes do not overlap.\n" +
             "Error: NMEA 0183 listener row 1 (GGA, " + Lat_Minutes + ") overlaps " + row3 +
             " in bytes 2-3\n"},
        {"Position -1",
         {{"GGA", Lat_Minutes, "-1"}},
         {},
         "(GGA, " + Lat_Minutes +
             ") starts before byte 0 of the internal data array: bytes -1 "
             "to 2\n"},
        {"a Position far past the array",
         {{"GGA", Lat_Minutes, "3000"}},
         {},
         "(GGA, " + Lat_Minutes +
             ") runs past byte 1999 of the internal data array: bytes "
             "3000-3003\n"},
        {"the largest Position a 64-bit number holds",
         {{"GGA", Lat_Minutes, "9223372036854775800"}},
         {},
         "runs past byte 1999 of the internal data array: bytes "
         "9223372036854775800-9223372036854775803\n"},
        {"a variable that ends past byte 1999",
         {},
         Placed_At_1999({"Int32", "Edge"}),
         "EtherCAT Slave row 9 (Edge, Int32) reads past byte 1999 of the internal data array: "
         "bytes 1999-2002\n"},
    };
    Temp_Folder temp;
    for (const Exact_Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = temp.path() / c.name;
        Write_Configuration(folder, c.listeners, c.variables);
        const std::string text = Check_Text(folder);
        // The search passes if the fragment occurs anywhere, so this test does not notice extra
        // findings. The exact sets of kinds are compared in the other tables.
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
}

// A file whose first node is not its root element reads as empty for the build, the ESI file and
// the editors: the check says so, naming the file and the node. The listener file's readers take
// its first element, so a declaration or a comment there hides nothing.
TEST(ConsistencyCheck, AFileWhoseFirstNodeIsNotItsRootIsAnError) {
    const std::string declaration = "<?xml version=\"1.0\"?>\n";
    const std::string comment = "<!-- written by a script -->";
    struct Root_Case {
        // The file that gets the prefix; the other files stay as the fixture wrote them.
        std::string file;
        std::string prefix;
        std::string node; // expected in the message; empty: no finding
    };
    // The declaration ends in a line break that the expected node leaves out, because the message
    // shows the node alone. A comment and a processing instruction count as first nodes just as a
    // declaration does.
    const std::vector<Root_Case> cases = {
        {"EtherCAT_Slave.xml", declaration, "<?xml version=\"1.0\"?>"},
        {"EtherCAT_Slave.xml", comment, comment},
        {"ParGen.xml", declaration, "<?xml version=\"1.0\"?>"},
        {"ParGen.xml", "<?page break?>", "<?page break?>"},
        {"NMEA_0183_Set_Access.xml", declaration, ""},
        {"NMEA_0183_Set_Access.xml", comment, ""},
    };
    Temp_Folder temp;
    for (const Root_Case& c : cases) {
        SCOPED_TRACE(c.file + " after " + c.prefix);
        const auto folder = temp.path() / "line";
        // The cases share one folder, so it is removed first. Otherwise a prefixed file from the
        // case before could still lie there and add a finding of its own.
        std::filesystem::remove_all(folder);
        Write_Configuration(folder, Clean_Listeners, Clean_Variables);
        const auto path = folder / c.file;
        // The argument is evaluated before the call, so the old content has been read in full by
        // the time the same path is written.
        Write_Text(path, c.prefix + Read_Text(path));
        const std::vector<Finding> findings = Check(folder);
        const std::string text = Findings_Text(findings, Lang_Strings{});
        // With the clean fixture and a file that tolerates the prefix, nothing at all may be
        // reported, not merely no finding about the root.
        if (c.node.empty()) {
            EXPECT_TRUE(findings.empty()) << text;
            continue;
        }
        // This has to be fatal, because the next lines read the first element.
        ASSERT_FALSE(findings.empty());
        // The finding must come first in the list. Others may follow it, since a file that reads
        // as empty can have consequences for the rest of the configuration.
        EXPECT_EQ(findings[0].Kind, "file_root_not_first");
        EXPECT_EQ(findings[0].Level, Severity::Error);
        EXPECT_NE(text.find("Error: Nothing of this file is read: its first node is not its root "
                            "element"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("File: " + path.string() + ", first node: " + c.node + "\n"),
                  std::string::npos)
            << text;
    }
}

// The letter case of a Type: the ESI file declares the type, the bank stores code 0.
TEST(ConsistencyCheck, ATypeInAnotherLetterCaseNamesWhatTheESIDeclares) {
    Temp_Folder temp;
    // A Length of 4 bytes agrees with the 32 bits the message gives for the ESI file, so the
    // letter case of the Type is what is wrong with this row.
    Write_Configuration(temp.path(), {{"GGA", Lat_Minutes, "0"}}, {{"float32", "Lat", "4"}});
    const std::string text = Check_Text(temp.path());
    EXPECT_NE(text.find("Error: EtherCAT Slave row 1 (Lat, float32) has a Type that is not written "
                        "exactly as one of the nine types: the EtherCAT bank stores type code 0 "
                        "for it, while the ESI file declares the data type and bit length REAL, "
                        "32\n"),
              std::string::npos)
        << text;
}

// One configuration for each thing the build, the ESI file or an import refuses, and for each
// value the EtherCAT bank stores otherwise than written; every case runs all four, so that the
// check cannot drift from what they do.
struct Refusal_Case {
    std::string name;
    std::vector<Listener_Row> listeners;
    std::vector<Variable_Row> variables;
    std::string master_to_slave; // rows of that table, as the file writes them
    // An empty text is a prefix of any message, so a prefix test alone would accept an unexpected
    // refusal. The test therefore also compares whether both are empty.
    std::string build;           // how the build's refusal begins; empty: it builds
    std::string esi;             // the same for the ESI file
    // Covers the listener table and the slave variable table together; true if either import is
    // refused. The Master To Slave table takes no part in that round trip.
    bool import_refused;         // an import of a table's own export refuses it
    std::multiset<std::string> kinds;
    // An empty text asks for nothing, since any text contains the empty string.
    std::string says; // in the check's text
};

// The composed message of a failed `status`; empty when it succeeded.
std::string Refusal(const Status& status) {
    return status ? std::string() : Compose_Message(status.error(), Lang_Strings{});
}

TEST(ConsistencyCheck, TellsAtOnceEverythingTheBuildTheESIFileAndAnImportRefuse) {
    // The build and the ESI file refuse this Length with the same words, so one constant serves
    // both columns.
    const std::string length_300 =
        "Error EtherCAT Slave row 1!! String Length must be between 0 and 255.";
    // The largest finite single-precision number, 2^128 - 2^104, written out in full. Both it and
    // its negative must pass without a finding about the Init Value, while 1e40 is stored as inf.
    const std::string float_max = "340282346638528859811704183484516925440";
    // The stored values follow from the width of the type: 70000 in 16 bits leaves 70000 - 65536 =
    // 4464, and -1 in 8 bits becomes 255. In the case with two refused rows the build's message
    // begins with row 1, yet the check must also tell of row 2. The Index values show two separate
    // limits: 300 is refused by the build, whereas 40 builds and is refused only by the editor and
    // the import.
    const std::vector<Refusal_Case> cases = {
        {"clean", Clean_Listeners, Clean_Variables, "", "", "", false, {}, ""},
        {"Int16 70000",
         {{"GGA", Station_Id, "0"}},
         {{"Int16", "T", "", "70000"}},
         "",
         "",
         "",
         true,
         {"variable_init_value_stored"},
         "Warning: EtherCAT Slave row 1 (T, Int16): the Init Value \"70000\" does not fit its "
         "Type, so the EtherCAT bank stores 4464\n"},
        {"UInt8 -1",
         {{"GGA", Utc_Hours, "0"}},
         {{"UInt8", "U", "", "-1"}},
         "",
         "",
         "",
         true,
         {"variable_init_value_stored"},
         "stores 255\n"},
        {"Float32 with a decimal comma where the point is the separator",
         {{"GGA", Lat_Minutes, "0"}},
         {{"Float32", "F", "", "1,5"}},
         "",
         "",
         "",
         true,
         {"variable_init_value_stored"},
         "\"1,5\" does not fit its Type, so the EtherCAT bank stores 0\n"},
        {"Float32 abc",
         {{"GGA", Lat_Minutes, "0"}},
         {{"Float32", "F", "", "abc"}},
         "",
         "",
         "",
         true,
         {"variable_init_value_stored"},
         "stores 0\n"},
        {"Float32 beyond single precision",
         {{"GGA", Lat_Minutes, "0"}},
         {{"Float32", "F", "", "1e40"}},
         "",
         "",
         "",
         true,
         {"variable_init_value_stored"},
         "stores inf\n"},
        {"Float32 of the largest single",
         {{"GGA", Lat_Minutes, "0"}},
         {{"Float32", "F", "", float_max}, {"Float32", "G", "", "-" + float_max}},
         "",
         "",
         "",
         false,
         {"variable_uncovered"},
         ""},
        {"String of Length 0",
         {},
         {{"String", "S", "0"}},
         "",
         "",
         "",
         true,
         {"variable_string_empty"},
         "Warning: EtherCAT Slave row 1 (S, String) is a String of Length 0: the EtherCAT bank "
         "gives it no byte and the ESI file declares BitLen 0\n"},
        {"a Position and a String Length refused at once",
         {{"GGA", Lat_Minutes, "70000"}},
         {{"String", "S", "300"}},
         "",
         "Error NMEA 0183 listener row 1!! Position must be between 0 and 65535.",
         length_300,
         true,
         {"build_refused", "build_refused", "listener_past_end", "variable_uncovered"},
         length_300},
        {"two rows refused",
         {},
         {{"String", "S", "300"}, {"String", "T", "-1"}},
         "",
         length_300,
         length_300,
         true,
         {"build_refused", "build_refused", "variable_uncovered"},
         "Error EtherCAT Slave row 2!! String Length must be between 0 and 255."},
        {"an Index the build refuses",
         {{"GSV", "Satellite ID number [decimal]", "0", "Y", "300"}},
         {},
         "",
         "Error NMEA 0183 listener row 1!! Index must be between 0 and 255.",
         "",
         true,
         {"build_refused"},
         ""},
        {"a Master To Slave String the ESI file refuses",
         {},
         {},
         "<row Enable=\"Y\" Type=\"String\" Length=\"300\" Name=\"M\"/>",
         "",
         "Error EtherCAT Master To Slave row 1!! String Length must be between 0 and 255.",
         false,
         {"esi_refused"},
         "Error: The ESI file refuses the configuration: Error EtherCAT Master To Slave row 1"},
        {"a post-operation none of the nine",
         {{"GGA", Lat_Minutes, "0", "Y", "", ":10"}},
         {},
         "",
         "",
         "",
         true,
         {"listener_post_operation_stored"},
         "Warning: NMEA 0183 listener row 1 (GGA, Latitude, Minutes [floating point]): the "
         "PortOperation \":10\" is none of the nine post-operations, so the NMEA bank stores code "
         "0 (None)\n"},
        {"a Position and an Index that are no numbers",
         {{"GGA", Lat_Minutes, "four"}, {"XDR", "Transducer type [character]", "4", "Y", "one"}},
         {},
         "",
         "",
         "",
         true,
         {"listener_number_stored", "listener_number_stored"},
         "Warning: NMEA 0183 listener row 2 (XDR, Transducer type [character]): the Index \"one\" "
         "is no decimal number, so the NMEA bank stores 0\n"},
        {"an Index the editor refuses",
         {{"GSV", "Satellite ID number [decimal]", "0", "Y", "40"}},
         {},
         "",
         "",
         "",
         true,
         {"import_refused"},
         "Warning: NMEA 0183 listener row 1 (GSV, Satellite ID number [decimal]) is refused by "
         "the editor's OK and by an import of the table's CSV, in Index: !! Index Must be Between "
         "1 and 36\n"},
        {"a Length that is not the Type's",
         {{"GGA", Station_Id, "0"}},
         {{"Int16", "T", "4"}},
         "",
         "",
         "",
         true,
         {"import_refused"},
         "in Length: !! The Length of this Type must be 2\n"},
    };
    Temp_Folder temp;
    for (const Refusal_Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = temp.path() / c.name;
        Write_Configuration(folder, c.listeners, c.variables);
        const Image_Sources files = Image_Sources_Of(folder);
        // The rows of this table are set by editing the written file, because Write_Configuration
        // is given only listeners and slave variables.
        if (!c.master_to_slave.empty()) {
            std::string ethercat = Read_Text(files.File_EtherCAT_Slave);
            const std::string empty = "<EtherCAT_Master_To_Slave/>";
            // If the fixture stops writing the empty element in just this form, find returns npos
            // and replace throws std::out_of_range. The case then fails instead of running without
            // its rows.
            ethercat.replace(ethercat.find(empty), empty.size(),
                             "<EtherCAT_Master_To_Slave>" + c.master_to_slave +
                                 "</EtherCAT_Master_To_Slave>");
            Write_Text(files.File_EtherCAT_Slave, ethercat);
        }
        // The check runs before the build, the ESI export and the imports, all of which work on
        // the same folder, so it sees the files just as the case wrote them.
        const std::vector<Finding> findings = Check(folder);
        const std::string text = Findings_Text(findings, Lang_Strings{});
        EXPECT_EQ(Kinds(findings), c.kinds) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;

        // The check tells what each of them refuses.
        const auto told = [&findings](const std::string& refusal, int table_row, bool listener) {
            return std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
                const std::vector<int>& rows = listener ? f.Listener_Rows : f.Variable_Rows;
                return (table_row == 0 ||
                        std::find(rows.begin(), rows.end(), table_row) != rows.end()) &&
                       Compose_Message(f.Message, Lang_Strings{}).find(refusal) !=
                           std::string::npos;
            });
        };
        Image_Build build;
        const std::string built = Refusal(build.Build_Banks(files, '.'));
        EXPECT_TRUE(built.starts_with(c.build)) << built;
        EXPECT_EQ(built.empty(), c.build.empty()) << built;
        // The whole refusal must appear in a finding, not only the beginning that the case spells
        // out. This catches a difference in wording further on in the message.
        EXPECT_TRUE(built.empty() || told(built, 0, false)) << built << "\n" << text;
        const std::filesystem::path esi_file = folder / "esi.xml";
        // The ESI file is made from ParGen.xml and the EtherCAT file alone. A bad listener row
        // therefore leaves this column empty: a Position of 70000 without a bad String would stop
        // the build but not the export.
        std::string esi =
            Refusal(Create_ESI_File(files.File_ParGen, files.File_EtherCAT_Slave, esi_file));
        EXPECT_TRUE(esi.starts_with(c.esi)) << esi;
        EXPECT_EQ(esi.empty(), c.esi.empty()) << esi;
        // The check writes no ESI file, so it names none.
        const std::string written_to =
            "Error! The file cannot be written: " + Path_Utf8(esi_file) + ": ";
        if (esi.starts_with(written_to)) {
            esi.erase(0, written_to.size());
        }
        EXPECT_TRUE(esi.empty() || told(esi, 0, false)) << esi << "\n" << text;
        bool import_refused = false;
        // Each table is exported and the unchanged text is imported again, so a refusal comes from
        // the rows themselves and not from an edit to the CSV.
        for (const Csv_Table table : {Csv_Table::NMEA, Csv_Table::EtherCAT}) {
            const Result<std::string> csv = Export_Table_Csv(folder, table);
            ASSERT_TRUE(csv.ok());
            const Result<std::vector<Failure>> imported =
                Import_Table_Csv(folder, table, csv.value(), '.');
            if (imported) {
                continue;
            }
            import_refused = true;
            // The composed text needs a name of its own because the match results hold iterators
            // into it. It has to live as long as record is read.
            const std::string refusal = Compose_Message(imported.error(), Lang_Strings{});
            std::smatch record;
            // Fatal, since the row number is taken from the first group below, and without a match
            // there would be no digits to convert.
            ASSERT_TRUE(std::regex_search(refusal, record, std::regex("CSV row ([0-9]+)")));
            // For example, "CSV row 3" is row 2 of the table, the number under which the findings
            // list it.
            const int row = std::stoi(record[1]) - 1; // the header is record 1
            // Only the row is compared here, not the wording, as the check may describe the
            // problem in other words than the import. The row must stand in the list of the right
            // table, because listener row 1 and variable row 1 are different things.
            EXPECT_TRUE(std::any_of(findings.begin(), findings.end(),
                                    [&](const Finding& f) {
                                        const std::vector<int>& rows = table == Csv_Table::NMEA
                                                                           ? f.Listener_Rows
                                                                           : f.Variable_Rows;
                                        return std::find(rows.begin(), rows.end(), row) !=
                                               rows.end();
                                    }))
                << refusal << "\n"
                << text;
        }
        EXPECT_EQ(import_refused, c.import_refused);
    }
}

// A file that cannot be parsed is a failure of the check as a whole, not a finding. The helper
// Check expects success, so this test calls the function itself.
TEST(ConsistencyCheck, MalformedFileFailsTheCheck) {
    Temp_Folder temp;
    Write_Configuration(temp.path(), Clean_Listeners, Clean_Variables);
    // Neither element is closed, so the file is not well-formed XML, unlike the files with a
    // misplaced root above, which parse and lead to a finding.
    Write_Text(temp.path() / "NMEA_0183_Set_Access.xml", "<NMEA_0183><NMEA_Listener>");
    const Result<std::vector<Finding>> findings =
        Check_Configuration_Files(Image_Sources_Of(temp.path()), '.');
    ASSERT_FALSE(findings.ok());
    EXPECT_NE(Compose_Message(findings.error(), Lang_Strings{}).find("well-formed"),
              std::string::npos);
}

TEST(PreBuildConfirmation, ListsTenErrorsThenCountsTheRestAndIgnoresWarnings) {
    Temp_Folder temp;
    // Three Float32 variables need 12 bytes. They give warnings with these listeners but no error,
    // which is what the next expectations rest on.
    Write_Configuration(temp.path(), Clean_Listeners,
                        {{"Float32", "A"}, {"Float32", "B"}, {"Float32", "Off the end"}});
    const std::vector<Finding> warnings_only = Check(temp.path());
    // Without this the test could pass for the wrong reason, as an empty list of findings would
    // have no prompt either.
    ASSERT_FALSE(warnings_only.empty());
    EXPECT_FALSE(Pre_Build_Confirmation(warnings_only).has_value());

    // Thirteen listeners past byte 1999, each an error of its own.
    std::vector<Listener_Row> beyond;
    for (int k = 0; k < 13; ++k) {
        // Positions run from 2000 to 2048 in steps of 4, the size of the field, so the listeners
        // lie past the array without overlapping and each gives one error. They also stay below
        // 65535, the highest Position the build takes, so the build does not refuse them.
        beyond.push_back({"GGA", Lat_Minutes, std::to_string(2000 + 4 * k)});
    }
    Write_Configuration(temp.path(), beyond, {});
    const std::optional<Pre_Build_Prompt> prompt = Pre_Build_Confirmation(Check(temp.path()));
    // Fatal, because the optional is dereferenced from here on.
    ASSERT_TRUE(prompt.has_value());
    EXPECT_FALSE(prompt->Build_Refused);
    const std::string text = Compose_Message(prompt->Message, Lang_Strings{});
    EXPECT_TRUE(text.starts_with("The consistency check found errors in the configuration:\n"
                                 "NMEA 0183 listener row 1 "))
        << text;
    std::size_t lines = 0;
    // Each listed error holds this phrase once, so counting it counts the errors shown. Starting
    // again at at + 1 keeps the search from finding the same place twice.
    for (std::size_t at = text.find(" runs past "); at != std::string::npos;
         at = text.find(" runs past ", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 10u);
    // Thirteen errors less the ten listed leave 3. The text must end with the question, so the
    // count stands between the list and the question.
    EXPECT_TRUE(text.ends_with("\nFurther errors: 3\n\nBuild the configuration image anyway?"))
        << text;
    // Pre_Build_Question works from the files instead of ready findings, and must come to the same
    // answer for this folder.
    EXPECT_TRUE(Pre_Build_Question(Image_Sources_Of(temp.path()), '.').has_value());

    // The thirteen bad listeners are still in the folder, so the missing prompt below is due to
    // the unclosed ParGen.xml alone.
    Write_Text(temp.path() / "ParGen.xml", "<Par_Gen>");
    EXPECT_FALSE(Pre_Build_Question(Image_Sources_Of(temp.path()), '.').has_value())
        << "the build reports the unreadable file itself";
}

TEST(PreBuildConfirmation, SaysSoWhenTheBuildRefusesInsteadOfOfferingToBuild) {
    Temp_Folder temp;
    // A String Length of 300 is above the limit of 255 that the build accepts. This error stops
    // the build, unlike the listeners past the array in the test before.
    Write_Configuration(temp.path(), {}, {{"String", "Text", "300"}});
    const std::optional<Pre_Build_Prompt> prompt =
        Pre_Build_Question(Image_Sources_Of(temp.path()), '.');
    ASSERT_TRUE(prompt.has_value());
    // The flag separates the two kinds of prompt: false goes with a question the user may agree
    // to, true with a notice that ends without a question.
    EXPECT_TRUE(prompt->Build_Refused);
    const std::string text = Compose_Message(prompt->Message, Lang_Strings{});
    EXPECT_NE(text.find("The image build refuses the configuration: Error EtherCAT Slave row 1"),
              std::string::npos)
        << text;
    // Checking the end of the text proves that no question about building anyway follows the
    // notice.
    EXPECT_TRUE(text.ends_with("\n\nThe image build refuses this configuration: nothing is built "
                               "until these errors are corrected."))
        << text;
}

} // namespace
} // namespace vellicor

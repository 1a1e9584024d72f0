#include "audit/consistency_check.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "base/text_rules.hpp"

#include <gtest/gtest.h>
#include <set>

namespace vellicor {
namespace {

using namespace vellicor::testing;

std::vector<Finding> Check(const std::filesystem::path& folder) {
    Result<std::vector<Finding>> findings =
        Check_Configuration_Files(Configuration_Files(folder), '.');
    EXPECT_TRUE(findings.ok());
    return findings ? findings.value() : std::vector<Finding>{};
}

std::multiset<std::string> Kinds(const std::vector<Finding>& findings) {
    std::multiset<std::string> kinds;
    for (const Finding& f : findings) {
        kinds.insert(std::string(f.Kind));
    }
    return kinds;
}

struct Case {
    std::string name;
    std::vector<Listener_Row> listeners;
    std::vector<Variable_Row> variables;
    bool with_pargen;
    std::multiset<std::string> kinds;
    bool errors;
};

TEST(ConsistencyCheck, EachFixtureShowsItsKindOfFinding) {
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
         {"build_refused", "variable_uncovered"},
         true},
        {"no serial port without ParGen.xml",
         {{"GGA", Lat_Minutes, "0"}},
         {},
         false,
         {"listener_port_disabled"},
         false},
    };
    Temp_Folder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = temp.path() / c.name;
        Write_Configuration(folder, c.listeners, c.variables, c.with_pargen);
        const std::vector<Finding> findings = Check(folder);
        EXPECT_EQ(Kinds(findings), c.kinds);
        EXPECT_EQ(Has_Errors(findings), c.errors);
        for (const Finding& f : findings) {
            const bool error_kind = f.Kind == "listener_overlap" || f.Kind == "listener_past_end" ||
                                    f.Kind == "build_refused";
            EXPECT_EQ(f.Level == Severity::Error, error_kind) << f.Kind;
            EXPECT_FALSE(f.Advice.pieces.empty()) << f.Kind;
        }
    }
}

TEST(ConsistencyCheck, FindingsNameRowsFieldsVariablesAndBytes) {
    Temp_Folder temp;
    Write_Configuration(temp.path(), {{"GGA", Lat_Minutes, "0"}, {"GGA", Lon_Minutes, "2"}},
                        {{"Int16", "Low"}, {"Float32", "Wide"}});
    const Lang_Strings strings;
    const std::vector<Finding> findings = Check(temp.path());
    const std::string text = Findings_Text(findings, strings);
    EXPECT_NE(text.find("Error: NMEA 0183 listener row 1 (GGA, " + Lat_Minutes +
                        ") overlaps NMEA 0183 listener row 2 (GGA, " + Lon_Minutes +
                        ") in bytes 2-3\n  Advice: Move one of the two listeners"),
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
    EXPECT_NE(json.find("\"errors\": 1,\n  \"warnings\": 2"), std::string::npos) << json;
    EXPECT_NE(json.find("\"kind\": \"listener_overlap\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"listener_rows\": [1, 2], \"variable_rows\": [], \"first_byte\": 2, "
                        "\"last_byte\": 3}"),
              std::string::npos)
        << json;
}

TEST(ConsistencyCheck, MalformedFileFailsTheCheck) {
    Temp_Folder temp;
    Write_Configuration(temp.path(), Clean_Listeners, Clean_Variables);
    Write_Text(temp.path() / "NMEA_0183_Set_Access.xml", "<NMEA_0183><NMEA_Listener>");
    const Result<std::vector<Finding>> findings =
        Check_Configuration_Files(Configuration_Files(temp.path()), '.');
    ASSERT_FALSE(findings.ok());
    EXPECT_NE(Compose_Message(findings.error(), Lang_Strings{}).find("well-formed"),
              std::string::npos);
}

TEST(PreBuildConfirmation, ListsTenErrorsThenCountsTheRestAndIgnoresWarnings) {
    Temp_Folder temp;
    Write_Configuration(temp.path(), Clean_Listeners,
                        {{"Float32", "A"}, {"Float32", "B"}, {"Float32", "Off the end"}});
    const std::vector<Finding> warnings_only = Check(temp.path());
    ASSERT_FALSE(warnings_only.empty());
    EXPECT_FALSE(Pre_Build_Confirmation(warnings_only).has_value());

    // Thirteen listeners on the same four bytes: 78 overlapping pairs.
    std::vector<Listener_Row> stacked(13, Listener_Row{"GGA", Lat_Minutes, "0"});
    Write_Configuration(temp.path(), stacked, {});
    const std::optional<Failure> question = Pre_Build_Confirmation(Check(temp.path()));
    ASSERT_TRUE(question.has_value());
    const std::string text = Compose_Message(*question, Lang_Strings{});
    EXPECT_TRUE(text.starts_with("The consistency check found errors in the configuration:\n"
                                 "NMEA 0183 listener row 1 "))
        << text;
    std::size_t lines = 0;
    for (std::size_t at = text.find(" overlaps "); at != std::string::npos;
         at = text.find(" overlaps ", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 10u);
    EXPECT_TRUE(text.ends_with("\nFurther errors: 68\n\nBuild the configuration image anyway?"))
        << text;
    EXPECT_TRUE(Pre_Build_Question(Configuration_Files(temp.path()), '.').has_value());

    Write_Text(temp.path() / "ParGen.xml", "<Par_Gen>");
    EXPECT_FALSE(Pre_Build_Question(Configuration_Files(temp.path()), '.').has_value())
        << "the build reports the unreadable file itself";
}

} // namespace
} // namespace vellicor

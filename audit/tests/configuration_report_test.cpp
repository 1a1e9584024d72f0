/*
 * Renders configurations to HTML and checks the page both as a parsed tree and as raw text. Each
 * test reads a temporary folder into a view, passes it with findings and language strings to the
 * report, and loads the result into pugixml. Counts and titles come from the tree, while escaping
 * is looked up in the string, because parsing would already have undone it.
 */
#include "audit/configuration_report.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "base/message_ids.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace vellicor {
namespace {

using namespace vellicor::testing;

// With a class_part, counts the elements whose class attribute contains it as a substring, so a
// box with several class words counts for each of them. The path begins with //, which XPath
// resolves from the document root: `root` chooses the document, not a subtree.
int Count(pugi::xml_node root, const char* name, std::string_view class_part = {}) {
    int count = 0;
    for (const pugi::xpath_node& node : root.select_nodes((std::string("//") + name).c_str())) {
        const std::string css = node.node().attribute("class").value();
        count += class_part.empty() || css.find(class_part) != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST(ConfigurationReport, IsWellFormedSelfContainedAndHoldsThePicture) {
    Temp_Folder temp;
    // The latitude takes bytes 0-3 and the longitude 2-5, so they share bytes 2-3. The third row
    // is disabled.
    Write_Configuration(
        temp.path(),
        {{"GGA", Lat_Minutes, "0"}, {"GGA", Lon_Minutes, "2"}, {"GGA", Station_Id, "8", "N"}},
        {{"Float32", "Lat <north> & co"}, {"Bool", "Fix"}, {"Bool", "Valid"}});
    const Result<Configuration_View> view = Read_Configuration(Image_Sources_Of(temp.path()), '.');
    ASSERT_TRUE(view.ok());
    const std::vector<Finding> findings = Check_Configuration(view.value(), '.');
    const Lang_Strings strings;
    const std::string html = Configuration_Report("Line 1", view.value(), findings, strings);

    ASSERT_TRUE(html.starts_with("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"));
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_string(html.c_str());
    ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
    const pugi::xml_node root = document.child("html");
    EXPECT_STREQ(root.child("head").child_value("title"), "Configuration report: Line 1");
    EXPECT_EQ(Count(root, "h2"), 5);
    EXPECT_EQ(Count(root, "table"), 4);

    const pugi::xml_node svg = root.select_node("//svg").node();
    ASSERT_TRUE(svg);
    EXPECT_STREQ(svg.attribute("xmlns").value(), "http://www.w3.org/2000/svg");
    EXPECT_EQ(Count(svg, "g", "listener"), 2) << "the disabled listener is not drawn";
    EXPECT_EQ(Count(svg, "g", "variable"), 3);
    // The overlapping listeners, the Float32 over both, and the Bools inside the second field.
    EXPECT_EQ(Count(svg, "g", "conflict"), 5);
    // Each box names itself and its bytes in its tooltip.
    const pugi::xml_node first = svg.select_node("g[contains(@class, 'listener')]").node();
    EXPECT_TRUE(std::string(first.child_value("title"))
                    .starts_with("NMEA 0183 listener row 1 (GGA, " + Lat_Minutes +
                                 "): bytes 0-3\n"
                                 "Error: "))
        << first.child_value("title");
    EXPECT_NE(html.find("Lat &lt;north&gt; &amp; co"), std::string::npos);
    EXPECT_NE(html.find(">Error</td>"), std::string::npos);
    EXPECT_NE(html.find(">Latitude, Minutes [floating point]</td>"), std::string::npos);

    // The first four would load or link something outside the page. A self-closed cell is valid
    // XML, but an HTML parser ignores the slash and leaves the cell open.
    for (const std::string_view outside : {"<script", " src=", " href=", "<link", "<td/>"}) {
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    }
}

TEST(ConfigurationReport, AnEmptyConfigurationSaysThereAreNoFindings) {
    Temp_Folder temp;
    // Nothing was written to the folder: absent files read as an empty configuration, not as a
    // failure.
    const Result<Configuration_View> view = Read_Configuration(Image_Sources_Of(temp.path()), '.');
    ASSERT_TRUE(view.ok());
    const std::string html = Configuration_Report("Empty", view.value(), {}, Lang_Strings{});
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(html.c_str()));
    EXPECT_NE(html.find("<p>No findings.</p>"), std::string::npos);
    EXPECT_TRUE(document.select_node("//svg"));
}

// Values a hand-edited file may hold: before, the report's loop over the axis never ended.
TEST(ConfigurationReport, HugePositionsAndLengthsGiveAPageOfBoundedSize) {
    Temp_Folder temp;
    // The Position is 7 below the largest signed 64-bit number, so the four-byte field still ends
    // within range, at 9223372036854775803. The Length is that largest number itself.
    Write_Configuration(temp.path(), {{"GGA", Lat_Minutes, "9223372036854775800"}},
                        {{"String", "Endless", "9223372036854775807"}});
    const Result<Configuration_View> view = Read_Configuration(Image_Sources_Of(temp.path()), '.');
    ASSERT_TRUE(view.ok());
    const std::string html = Configuration_Report("Huge", view.value(), {}, Lang_Strings{});
    EXPECT_LT(html.size(), 200'000u);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(html.c_str()));
    EXPECT_NE(html.find("bytes 9223372036854775800-9223372036854775803"), std::string::npos);
}

TEST(ConfigurationReport, ATextNoXmlFileCanHoldShowsAsAReplacementCharacter) {
    Temp_Folder temp;
    Write_Configuration(temp.path(), Clean_Listeners, Clean_Variables);
    const Result<Configuration_View> view = Read_Configuration(Image_Sources_Of(temp.path()), '.');
    ASSERT_TRUE(view.ok());
    Lang_Strings strings;
    strings.Set(Msg_Report_Listeners, "Bell\x07 and NUL");
    // The length is explicit because a string made from the literal alone would end before the
    // NUL.
    strings.Set(Msg_Report_Advice, std::string("Advice\0", 7));
    strings.Set(Msg_Finding_Listener, "row\x1B ");
    const std::string html = Configuration_Report("Line", view.value(), {}, strings);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_string(html.c_str());
    // load_string stops at the first NUL, so one kept in the page would cut off the closing tags
    // and fail here.
    ASSERT_TRUE(parsed) << parsed.description();
    // A numeric reference to such a control character is not well-formed XML 1.0 either, so
    // escaping is no substitute for replacing.
    EXPECT_EQ(html.find("&#"), std::string::npos);
    EXPECT_NE(html.find("<h2>Bell\xEF\xBF\xBD and NUL</h2>"), std::string::npos);
    EXPECT_NE(html.find("<title>row\xEF\xBF\xBD 1 ("), std::string::npos);
}

} // namespace
} // namespace vellicor

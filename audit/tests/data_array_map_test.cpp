#include "audit/data_array_map.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "lang/lang_strings.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace vellicor {
namespace {

using namespace vellicor::testing;

Configuration_View View_Of(const std::filesystem::path& folder) {
    Result<Configuration_View> view = Read_Configuration(Image_Sources_Of(folder), '.');
    EXPECT_TRUE(view.ok());
    return view ? view.value() : Configuration_View{};
}

// Each piece as "L2 4-6 b0 lane 1": listener or variable and row, the bytes it shows, its band
// (by its first byte) and lane, and "!" when the check names its row.
std::vector<std::string> Pieces(const Data_Array_Map& map) {
    std::vector<std::string> pieces;
    for (const Map_Piece& p : map.Pieces) {
        const Map_Box& box = map.Boxes[p.Box];
        pieces.push_back((box.Table == Map_Table::Listener ? "L" : "V") + std::to_string(box.Row) +
                         " " + std::to_string(p.First_Byte) + "-" + std::to_string(p.End_Byte) +
                         " b" + std::to_string(map.Bands[p.Band].First_Byte) + " lane " +
                         std::to_string(p.Lane) + (box.Findings.empty() ? "" : " !"));
    }
    return pieces;
}

TEST(DataArrayMap, BoxesAndLanesForWhatTheCheckKnows) {
    struct Case {
        std::string what;
        std::vector<Listener_Row> listeners;
        std::vector<Variable_Row> variables;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases = {
        {"adjacent fields share a lane",
         {{"GGA", Lat_Minutes, "0"}, {"GGA", Station_Id, "4"}},
         {{"Float32", "Lat"}, {"Int16", "Station"}},
         {"L1 0-4 b0 lane 0", "L2 4-6 b0 lane 0", "V1 0-4 b0 lane 0", "V2 4-6 b0 lane 0"}},
        {"overlapping fields take two lanes",
         {{"GGA", Lat_Minutes, "0"}, {"GGA", Lon_Minutes, "2"}},
         {},
         {"L1 0-4 b0 lane 0 !", "L2 2-6 b0 lane 1 !"}},
        {"past the end: the last band and the band outside",
         {{"GGA", Lat_Minutes, "1998"}},
         {},
         {"L1 1998-2000 b1950 lane 0 !", "L1 2000-2002 b2000 lane 0 !"}},
        {"Bools of one byte stack, each over its byte",
         {{"GGA", Utc_Hours, "1"}},
         {{"Bool", "A"}, {"Bool", "B"}},
         {"L1 1-2 b0 lane 0", "V1 0-1 b0 lane 0 !", "V2 0-1 b0 lane 1 !"}},
        {"a String over several fields",
         {{"GGA", Lat_Minutes, "0"}, {"GGA", Lon_Minutes, "4"}},
         {{"String", "Both", "8"}},
         {"L1 0-4 b0 lane 0 !", "L2 4-8 b0 lane 0 !", "V1 0-8 b0 lane 0 !"}},
        {"a gap between fields",
         {{"GGA", Lat_Minutes, "0"}, {"GGA", Station_Id, "6"}},
         {{"Float32", "Lat"}, {"Int16", "Nothing"}, {"Int16", "Station"}},
         {"L1 0-4 b0 lane 0", "L2 6-8 b0 lane 0", "V1 0-4 b0 lane 0", "V2 4-6 b0 lane 0 !",
          "V3 6-8 b0 lane 0"}},
        {"a field across two bands is cut at the band",
         {{"GGA", Lat_Minutes, "48"}},
         {},
         {"L1 48-50 b0 lane 0", "L1 50-52 b50 lane 0"}},
        {"disabled rows are not drawn",
         {{"GGA", Lat_Minutes, "0", "N"}},
         {{"Float32", "Off", "", "", "N"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Temp_Folder temp;
        Write_Configuration(temp.path(), c.listeners, c.variables);
        const Configuration_View view = View_Of(temp.path());
        const Data_Array_Map map = Lay_Out_Data_Array(view, Check_Configuration(view, '.'));
        EXPECT_EQ(Pieces(map), c.pieces);
        // A click anywhere on a piece finds its own box, never a neighbour in the next lane or
        // byte; the axis strip under it belongs to no box.
        const Map_Geometry g = Lay_Out_Map_Geometry(map);
        for (std::size_t p = 0; p < map.Pieces.size(); ++p) {
            const Map_Rect& r = g.Piece_Rects[p];
            const std::size_t box = map.Pieces[p].Box;
            for (const auto& [x, y] : {std::pair{r.X, r.Y}, std::pair{r.X + r.Width / 2, r.Y},
                                       std::pair{r.X + r.Width - 0.01, r.Y + r.Height - 0.01}}) {
                EXPECT_EQ(Box_At(map, g, x, y), box) << Pieces(map)[p];
            }
            EXPECT_EQ(Box_At(map, g, r.X + 1, g.Axis_Y[map.Pieces[p].Band] + 8), std::nullopt);
            EXPECT_EQ(Box_Of_Row(map, map.Boxes[box].Table, map.Boxes[box].Row), box);
        }
    }
}

// Each run of bands that no box reaches is one thin line naming its bytes, so that a small
// configuration fits one view; the band outside the array never folds, and bands are cut to fit
// a width in whole tens.
TEST(DataArrayMap, EmptyBandsFoldIntoOneLineEach) {
    struct Case {
        std::string what;
        std::vector<Listener_Row> listeners;
        std::vector<Variable_Row> variables;
        std::vector<std::string> bands; // "first-end", "~" when folded, "+" outside the array
    };
    const std::vector<Case> cases = {
        {"nothing placed: one line for the whole array", {}, {}, {"0-2000~"}},
        {"boxes at the start and the end",
         {{"GGA", Lat_Minutes, "0"}, {"GGA", Lat_Minutes, "1996"}},
         {},
         {"0-50", "50-1950~", "1950-2000"}},
        {"one empty band between two used ones",
         {{"GGA", Lat_Minutes, "0"}, {"GGA", Lat_Minutes, "100"}},
         {},
         {"0-50", "50-100~", "100-150", "150-2000~"}},
        {"past the end: the band outside stays",
         {{"GGA", Lat_Minutes, "1998"}},
         {},
         {"0-1950~", "1950-2000", "2000-2050+"}},
    };
    const Lang_Strings strings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Temp_Folder temp;
        Write_Configuration(temp.path(), c.listeners, c.variables);
        const Configuration_View view = View_Of(temp.path());
        const Data_Array_Map map = Lay_Out_Data_Array(view, {});
        std::vector<std::string> bands;
        for (const Map_Band& band : map.Bands) {
            bands.push_back(std::to_string(band.First_Byte) + "-" + std::to_string(band.End_Byte) +
                            (band.Folded ? "~" : "") + (band.Outside ? "+" : ""));
            EXPECT_TRUE(!band.Folded || (band.Listener_Lanes == 0 && band.Variable_Lanes == 0));
        }
        EXPECT_EQ(bands, c.bands);
    }
    Map_Band folded;
    folded.First_Byte = 50;
    folded.End_Byte = 1950;
    folded.Folded = true;
    EXPECT_EQ(Map_Folded_Text(folded, strings), "bytes 50-1949: no field and no variable");

    const Map_Metrics m; // 62 + bytes * 20 + 12
    EXPECT_EQ(Band_Bytes_To_Fit(62 + 50 * 20 + 12, m), 50);
    EXPECT_EQ(Band_Bytes_To_Fit(5000, m), 50);
    EXPECT_EQ(Band_Bytes_To_Fit(62 + 49 * 20 + 12, m), 40);
    EXPECT_EQ(Band_Bytes_To_Fit(200, m), 10) << "ten bytes at least";
}

// The drawing's places in the report's units: a band as high as its lanes and its axis strip,
// boxes a unit inside their bytes, and the gaps between them belonging to no box.
TEST(DataArrayMap, GeometryPlacesBandsLanesAndBoxes) {
    Temp_Folder temp;
    Write_Configuration(temp.path(), {{"GGA", Utc_Hours, "1"}, {"GGA", Station_Id, "2", "N"}},
                        {{"Bool", "A"}, {"Bool", "B"}});
    const Configuration_View view = View_Of(temp.path());
    const std::vector<Finding> findings = Check_Configuration(view, '.');
    const Data_Array_Map map = Lay_Out_Data_Array(view, findings);
    const Map_Geometry g = Lay_Out_Map_Geometry(map);
    ASSERT_EQ(map.Pieces.size(), 3u);
    // Band 0: one listener lane above the axis, two variable lanes below; the 39 others folded
    // into one line.
    EXPECT_EQ(g.Band_Height[0], 3 * 18 + 16);
    EXPECT_EQ(g.Axis_Y[0], 20 + 18);
    EXPECT_EQ(g.Band_Top[1], 20 + 70 + 10);
    EXPECT_EQ(g.Axis_Y[1], 100 + 7);
    EXPECT_EQ(g.Height, 20 + 80 + 24);
    EXPECT_EQ(g.Width, 62 + 50 * 20 + 12);
    const Map_Rect listener = g.Piece_Rects[0];
    EXPECT_EQ(listener.X, 62 + 20 + 1);
    EXPECT_EQ(listener.Width, 18);
    EXPECT_EQ(listener.Y, 38 - 18 + 2);
    EXPECT_EQ(g.Piece_Rects[2].Y, 38 + 16 + 18 + 1) << "the second Bool in the second lane";
    EXPECT_EQ(Box_At(map, g, 82.5, 30), std::nullopt) << "between bytes 0 and 1";
    EXPECT_EQ(Box_Of_Row(map, Map_Table::Listener, 2), std::nullopt) << "a disabled row";
    EXPECT_EQ(Box_Of_Row(map, Map_Table::Variable, 3), std::nullopt) << "no such row";

    const Lang_Strings strings;
    EXPECT_EQ(Findings_Count_Text(findings, strings), "Errors: 0, warnings: 2");
    EXPECT_EQ(Map_Box_Tooltip(map.Boxes[2], findings, strings),
              "EtherCAT Slave row 2 (B, Bool): byte 0, bit 1\nWarning: " +
                  Compose_Message(findings[map.Boxes[2].Findings.at(0)].Message, strings));
}

// A Length beyond 32 bits is no integer by the number rules, so the largest String that takes
// space is 2147483647 bytes long.
TEST(DataArrayMap, HugePositionsAndLengthsStayWithinTheArrayAndTheBandOutside) {
    Temp_Folder temp;
    Write_Configuration(temp.path(), {{"GGA", Lat_Minutes, "9223372036854775800"}},
                        {{"String", "Endless", "2147483647"}});
    const Configuration_View view = View_Of(temp.path());
    const Data_Array_Map map = Lay_Out_Data_Array(view, {});
    ASSERT_EQ(map.Boxes.size(), 2u);
    EXPECT_EQ(map.Boxes[0].End_Byte, 9223372036854775804);
    EXPECT_EQ(map.Boxes[1].End_Byte, std::numeric_limits<std::int32_t>::max());
    // The String shows in every band and the band outside; the listener one byte at the end of
    // the band outside.
    const std::vector<std::string> pieces = Pieces(map);
    ASSERT_EQ(pieces.size(), 40u + 2u);
    EXPECT_EQ(pieces[0], "V1 0-50 b0 lane 0");
    EXPECT_EQ(pieces[40], "L1 2049-2050 b2000 lane 0");
    EXPECT_EQ(pieces[41], "V1 2000-2050 b2000 lane 0");
    const Lang_Strings strings;
    EXPECT_EQ(Map_Box_Bytes(map.Boxes[0], strings),
              "bytes 9223372036854775800-9223372036854775803");
}

} // namespace
} // namespace vellicor

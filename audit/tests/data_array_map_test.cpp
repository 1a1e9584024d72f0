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
// and lane, and "!" when the check names its row.
std::vector<std::string> Pieces(const Data_Array_Map& map) {
    std::vector<std::string> pieces;
    for (const Map_Piece& p : map.Pieces) {
        const Map_Box& box = map.Boxes[p.Box];
        pieces.push_back((box.Table == Map_Table::Listener ? "L" : "V") + std::to_string(box.Row) +
                         " " + std::to_string(p.First_Byte) + "-" + std::to_string(p.End_Byte) +
                         " b" + std::to_string(p.Band) + " lane " + std::to_string(p.Lane) +
                         (box.Findings.empty() ? "" : " !"));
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
         {"L1 1998-2000 b39 lane 0 !", "L1 2000-2002 b40 lane 0 !"}},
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
         {"L1 48-50 b0 lane 0", "L1 50-52 b1 lane 0"}},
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
        EXPECT_EQ(map.Bands.size(), c.what.starts_with("past the end") ? 41u : 40u);
    }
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
    EXPECT_EQ(pieces[40], "L1 2049-2050 b40 lane 0");
    EXPECT_EQ(pieces[41], "V1 2000-2050 b40 lane 0");
    const Lang_Strings strings;
    EXPECT_EQ(Map_Box_Bytes(map.Boxes[0], strings),
              "bytes 9223372036854775800-9223372036854775803");
}

} // namespace
} // namespace vellicor

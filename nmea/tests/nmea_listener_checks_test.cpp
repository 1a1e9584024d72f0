/*
 * Runs small listener tables through Check_NMEA_Listener_Grid and compares the refusal that comes
 * back. Each case fills a blank grid from row 1 down, runs the check once and expects either no
 * refusal or a given row, column and message. The cases cover the limits of Index and Position,
 * blank Data Field and Post Operation cells, and rows that the check passes over.
 */
#include "lang/lang_strings.hpp"
#include "nmea/nmea_listener.hpp"
#include "nmea/nmea_listener_checks.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

struct Row {
    bool enable;
    // Cell texts as typed, so numbers stay strings and a case can hold "two" or "-1".
    std::string sentence, index, field, post, position;
};

struct Case {
    std::string name;
    std::vector<Row> rows;
    int row;    // 0: the table passes
    int column; // of the refused cell
    std::string message;
};

TEST(NMEAListenerChecks, RefusesTheFirstBadCellOfAnEnabledRow) {
    // With 4 bytes, a start at 1996 fills 1996 to 1999 and passes, while 1997 would need 2000.
    const std::string lat = "Latitude, Minutes [floating point]";              // GGA, 4 bytes
    // Being one byte long, this field still fits at 1999.
    const std::string hours = "UTC of position, Hours [decimal]";              // GGA, 1 byte
    const std::string azimuth = "Azimuth, degrees True, 000 to 359 [decimal]"; // GSV field 5
    // The $VTHA3 row lacks both Index and Data Field, and the refusal names Index: that cell is
    // checked first. A single blank as Data Field counts as not selected.
    const std::vector<Case> cases = {
        {"valid rows",
         {{true, "GGA", "", lat, "None", "0"}, {true, "GGA", "", hours, "x 10", "1999"}},
         0,
         0,
         ""},
        {"disabled rows are not checked", {{false, "GGA", "", "", "", "2500"}}, 0, 0, ""},
        {"an empty row does not end the check",
         {{true, "GGA", "", lat, "None", "0"},
          {true, "", "", "", "", ""},
          {true, "GGA", "", lat, "", "4"}},
         3,
         Col_PostOpe,
         "Error row 3!! Post Operation Must be Selected"},
        {"GSV satellite Index 37",
         {{true, "GSV", "37", azimuth, "None", "0"}},
         1,
         Col_Index,
         "Error row 1!! Index Must be Between 1 and 36"},
        {"GSV Index 36 passes", {{true, "GSV", "36", azimuth, "None", "0"}}, 0, 0, ""},
        {"VTHA3 without Index",
         {{true, "$VTHA3", "", "", "None", "0"}},
         1,
         Col_Index,
         "Error row 1!! Index Must be Between 1 and 32"},
        {"no data field",
         {{true, "GGA", "", " ", "None", "0"}},
         1,
         Col_DataField,
         "Error row 1!! Data Field Must be Selected"},
        {"Position 2000",
         {{true, "GGA", "", hours, "None", "2000"}},
         1,
         Col_Position,
         "Error row 1!! Position Must be Between 0 and 2000"},
        {"Position -1",
         {{true, "GGA", "", hours, "None", "-1"}},
         1,
         Col_Position,
         "Error row 1!! Position Must be Between 0 and 2000"},
        {"Position not a number",
         {{true, "GGA", "", hours, "None", "two"}},
         1,
         Col_Position,
         "Error row 1!! Position Must be Between 0 and 2000"},
        {"a 4-byte field from 1997 runs past the array",
         {{true, "GGA", "", lat, "None", "1997"}},
         1,
         Col_Position,
         "Error row 1!! The Data Field Must End at Position 1999 or Before"},
        {"a 4-byte field from 1996 fits", {{true, "GGA", "", lat, "None", "1996"}}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid per case keeps cells of a longer case from leaking into a shorter one.
        Grid grid = Make_NMEA_Listener_Grid();
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            const Row& r = c.rows[i];
            grid.Set_Checked(Col_Enable, row, r.enable);
            grid.Set_Text(Col_Sentence, row, r.sentence);
            grid.Set_Text(Col_Index, row, r.index);
            grid.Set_Text(Col_DataField, row, r.field);
            grid.Set_Text(Col_PostOpe, row, r.post);
            grid.Set_Text(Col_Position, row, r.position);
        }
        const std::optional<Cell_Refusal> refusal = Check_NMEA_Listener_Grid(grid);
        // A mismatch here ends the whole test, so later cases do not run; the trace above names
        // the case that stopped it.
        ASSERT_EQ(refusal.has_value(), c.row != 0);
        if (refusal) {
            EXPECT_EQ(refusal->Row, c.row);
            EXPECT_EQ(refusal->Column, c.column);
            EXPECT_EQ(Compose_Message(refusal->Message, Lang_Strings{}), c.message);
        }
    }
}

} // namespace
} // namespace vellicor

/*
 * Feeds rows to Check_Slave_To_Master_Grid and compares the refusal it returns, if there is one,
 * with the expected cell and message. The first test puts one row at a time into new tables, so no
 * case inherits cells from the one before. The second leaves a gap between two rows to show that
 * the check goes on past it.
 */
#include "ethercat/ethercat_checks.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "lang/lang_strings.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

struct Case {
    std::string type, length, init;
    bool enable = true;
    int column = 0; // of the refusal; 0: the row passes
    std::string message = "";
};

TEST(EtherCATChecks, LengthsAndInitialValuesMustFitTheirType) {
    const auto& c = Slave_To_Master_Columns;
    // Ends just before the type name, which each refused case appends: bad_init + "Int8" ends in
    // "Fits the Type Int8".
    const std::string bad_init = "Error EtherCAT Slave row 1!! Init Value Must be a Number that "
                                 "Fits the Type ";
    // Int8 takes -128 and 127 but refuses 128. An empty initial value passes, and $FF is read as
    // hexadecimal 255, the top of UInt8. Int16 with Length 4 is refused at the Length cell,
    // although its value 0 would fit.
    const std::vector<Case> cases = {
        {"Int8", "1", "-128"},
        {"Int8", "1", "127"},
        {"Int8", "1", "128", true, c.Init_Value, bad_init + "Int8"},
        {"UInt8", "1", "-1", true, c.Init_Value, bad_init + "UInt8"},
        {"UInt8", "1", "$FF"},
        {"Bool", "1", "2", true, c.Init_Value, bad_init + "Bool"},
        {"Int16", "2", "-32768"},
        {"UInt16", "2", "65536", true, c.Init_Value, bad_init + "UInt16"},
        {"Int32", "4", "2147483648", true, c.Init_Value, bad_init + "Int32"},
        {"UInt32", "4", "4294967295"},
        {"Int32", "4", "12abc", true, c.Init_Value, bad_init + "Int32"},
        {"Int32", "4", ""},
        {"Float32", "4", "1.5"},
        {"Float32", "4", "1,5"}, // the locale's separator of this test
        {"Float32", "4", "1e39", true, c.Init_Value, bad_init + "Float32"},
        {"Float32", "4", "fast", true, c.Init_Value, bad_init + "Float32"},
        {"Int16", "4", "0", true, c.Length,
         "Error EtherCAT Slave row 1!! The Length of this Type must be 2"},
        {"String", "255", "text"},
        {"String", "0", "", true, c.Length,
         "Error EtherCAT Slave row 1!! String Length Must be Between 1 and 255"},
        {"String", "256", "", true, c.Length,
         "Error EtherCAT Slave row 1!! String Length Must be Between 1 and 255"},
        {"String", "3", "four", true, c.Init_Value, bad_init + "String"},
        {"String", "0", "", false}, // disabled rows are not checked
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type + " length '" + k.length + "' init '" + k.init + "'");
        EtherCAT_Tables tables;
        Grid& grid = tables.Slave_To_Master;
        grid.Set_Checked(c.Enable, 1, k.enable);
        grid.Set_Text(c.Type, 1, k.type);
        grid.Set_Text(c.Length, 1, k.length);
        grid.Set_Text(c.Init_Value, 1, k.init);
        const std::optional<Cell_Refusal> refusal = Check_Slave_To_Master_Grid(grid, ',');
        // A mismatch ends the whole test here, so later cases do not run; the trace above tells
        // which row it was.
        ASSERT_EQ(refusal.has_value(), k.column != 0);
        if (refusal) {
            EXPECT_EQ(refusal->Row, 1);
            EXPECT_EQ(refusal->Column, k.column);
            EXPECT_EQ(Compose_Message(refusal->Message, Lang_Strings{}), k.message);
        }
    }
}

// A row of empty Type is a gap, not the table's end: the rows below it are saved and built, so
// they are checked too.
TEST(EtherCATChecks, RowsBelowAnEmptyTypeAreChecked) {
    EtherCAT_Tables tables;
    Grid& grid = tables.Slave_To_Master;
    const auto& c = Slave_To_Master_Columns;
    // No Enable cell is set in this test: rows of new tables start enabled, or row 3 would be
    // skipped.
    grid.Set_Text(c.Type, 1, "Int8");
    grid.Set_Text(c.Length, 1, "1");
    grid.Set_Text(c.Type, 3, "String");
    grid.Set_Text(c.Length, 3, "999");
    const std::optional<Cell_Refusal> refusal = Check_Slave_To_Master_Grid(grid, '.');
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->Row, 3);
}

} // namespace
} // namespace vellicor

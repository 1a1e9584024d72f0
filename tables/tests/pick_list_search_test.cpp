#include "tables/pick_list_search.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

// Typing in a pick list selects as a list box does.
TEST(PickListSearch, SelectsAsAListBoxDoes) {
    const std::vector<std::string> types{"Bool",   "Int8",   "Int16",   "Int32", "UInt8",
                                         "UInt16", "UInt32", "Float32", "String"};
    const std::vector<std::string> sentences{"ZDA", "DBT", "VDM", "VDR", "VHW", "XDR"};
    const struct {
        const std::vector<std::string>& items;
        std::string typed;
        int current;
        int expected;
    } cases[] = {
        {types, "UInt32", -1, 6},   // the whole name, not a pick per key
        {types, "uint3", 0, 6},     // letter case aside
        {types, "I", -1, 1},        // the first in list order
        {types, "Bo", -1, 0},       // the first item of all
        {types, "II", 1, 2},        // a key again: the next item that starts with it
        {types, "II", 3, 1},        // ... wrapping round
        {types, "SS", 8, 8},        // ... round to the only one, the current
        {types, "Int64", -1, -1},   // nothing starts so
        {types, "", 2, -1},         //
        {sentences, "VD", -1, 2},   // VDM before VDR, as listed
        {sentences, "XDR", -1, 5},  //
        {sentences, "VVV", 2, 3},   // VDM, then VDR
        {sentences, "VVV", 4, 2},   // VHW, then round to VDM
        {{"°C", "°F"}, "°°", 0, 1}, // a character of several bytes, repeated
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + " from " + std::to_string(c.current));
        EXPECT_EQ(Pick_List_Search(c.items, c.typed, c.current), c.expected);
    }
}

} // namespace
} // namespace vellicor

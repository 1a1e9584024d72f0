/*
 * Pins the NMEA sentence catalogue by exact counts, texts and sizes, so an accidental edit to an
 * entry shows up as a wrong number or string. Sentences are numbered from 1 to 67 and their fields
 * from 0. Lookups are exact: a sentence by its spelling, a field by its upper-cased catalogue
 * text. One test rebuilds the process-wide map and expects the same content afterwards.
 */
#include "base/text_rules.hpp"
#include "nmea/nmea_catalogue.hpp"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace vellicor {
namespace {

// `sentence` counts from 1 and `field` from 0. The index is used as it is, so callers must name a
// field that exists.
std::string Field_Text(int sentence, int field) {
    return Sentence_Fields(sentence)[static_cast<std::size_t>(field)].Field;
}

TEST(NmeaCatalogue, CountsMatchTheCatalogue) {
    std::map<int, int> dimensions;
    int supported = 0;
    int fields = 0;
    // A set drops repeats, so 67 names from 67 entries means that no two entries share a name.
    std::set<std::string_view> names;
    std::vector<std::string_view> unsupported;
    for (int s = 1; s <= NMEA_Sentence_Count; ++s) {
        // Sentence numbers start at 1 but the table starts at 0, hence s - 1.
        const TNMEA_Sentence& entry = NMEA_Sentence_Table[static_cast<std::size_t>(s - 1)];
        names.insert(entry.Name);
        EXPECT_EQ(Upper_Ascii(entry.Name), entry.Name) << s;
        // Exactly the supported entries have fields.
        EXPECT_EQ(entry.Supported, !Sentence_Fields(s).empty()) << s;
        if (entry.Supported) {
            ++supported;
        } else {
            unsupported.push_back(entry.Name);
        }
        for (const TFieldSentence& field : Sentence_Fields(s)) {
            ++dimensions[field.Dimension];
            ++fields;
            // No text carries outer blanks, so no choice of trim changes a comparison.
            EXPECT_EQ(Trim_Blanks_And_Controls(field.Field), field.Field) << s;
        }
    }
    EXPECT_EQ(names.size(), 67u);
    EXPECT_EQ(supported, 59);
    EXPECT_EQ(unsupported, (std::vector<std::string_view>{"BWC", "BWR", "DSC", "HDM", "HSC", "RMB",
                                                          "VDO", "VLW"}));
    // The sizes must add up to the total below: 204 + 27 + 2 + 171 + 1 + 1 + 1 = 407.
    EXPECT_EQ(dimensions,
              (std::map<int, int>{{1, 204}, {2, 27}, {3, 2}, {4, 171}, {20, 1}, {50, 1}, {62, 1}}));
    EXPECT_EQ(fields, 407);
}

TEST(NmeaCatalogue, SupportedListIsInTableOrder) {
    const std::vector<std::string> list = Supported_Sentence_List();
    ASSERT_EQ(list.size(), 59u);
    // Unsupported sentences are skipped without a gap: "BWC" is number 2 in the table, yet "DBT"
    // follows "ZDA" here. A position in this list is therefore not a sentence number.
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.begin() + 4),
              (std::vector<std::string>{"ZDA", "DBT", "DPT", "GGA"}));
    EXPECT_EQ(std::vector<std::string>(list.end() - 3, list.end()),
              (std::vector<std::string>{"$RSX", "$PSBGI", "$PASHR"}));
}

TEST(NmeaCatalogue, ExactTextsAndDimensions) {
    struct Case {
        int sentence;
        int field;
        std::string_view text;
        int dimension;
    };
    // Double blanks, odd spellings and UTF-8 bytes are part of each text, since Get_DataField
    // accepts only an exact match. The degree sign before "C" ends its own literal because C is a
    // hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {1, 0, "hour [decimal]", 1},
        {7, 1, "UTC of position, Minutes  [decimal]", 1}, // two blanks
        {7, 6, "Latitude, Minutes [floating point]", 4},
        {7, 18, "Differential reference station ID [decimal]", 2},
        {9, 16, "VDOP  [floating point]", 4},
        {11, 1, "Magnetic deviation, degrees,Number [floating point]", 4},
        {17, 1, "Wind direction True, Unit", 1},
        {25, 4, "Encapsulated ITU-R M.1371 radio message [char]", 62},
        {27, 0, "Direction, degress True, Number [floating point]", 4},
        {31, 0,
         "Wind_Angle, Measured wind angle relative to the vessel, 0 to 180o, Number [floating "
         "point]",
         4},
        {34, 3, "Transducer ID [character string] (20 characters)", 20},
        {38, 0, "Local datum code [string of 3 characters]", 3},
        {38, 7, "Reference datum code [string of 3 characters]", 3},
        {39, 0,
         "Calculated wind angle relative to the vessel, 0 to 180\xC2\xB0, Number [floating point]",
         4},
        {59, 18,
         "MRU temperature, \xC2\xB0"
         "C [floating point]",
         4},
        {64, 6, "Alarm\xE2\x80\x99s acknowledge state [character]", 1},
        {64, 7, "Alarm\xE2\x80\x99s description text [character string] (max 50 caratteri)", 50},
        {67, 13, "IMU & Sensor Status [character]", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Field_Text(c.sentence, c.field), c.text) << c.sentence << "/" << c.field;
        EXPECT_EQ(Field_Dimension(c.sentence, c.field), c.dimension)
            << c.sentence << "/" << c.field;
    }
    EXPECT_EQ(Sentence_Fields(67).size(), 14u);
    EXPECT_EQ(Field_List(35), (std::vector<std::string>{"Alarm [character]"}));
}

TEST(NmeaCatalogue, BuildEmptiesEveryListFirst) {
    TNMEA_Map map;
    // Map index 1 is sentence 2 and index 6 is sentence 7. A build that only appended would leave
    // 1 and 20 fields here instead of 0 and 19.
    map[1].Fields.push_back({"stale", 9}); // sentence 2, unsupported
    map[6].Fields.push_back({"stale", 9}); // sentence 7
    Build_NMEA_Map(map);
    EXPECT_TRUE(map[1].Fields.empty());
    ASSERT_EQ(map[6].Fields.size(), 19u);
    EXPECT_EQ(map[6].Fields[0].Field, "UTC of position, Hours [decimal]");

    Build_NMEA_Map(); // the process-wide map, rebuilt: same content
    EXPECT_EQ(NMEA_Map()[6].Fields.size(), 19u);
}

TEST(NmeaCatalogue, GetIndexSentenceIsExact) {
    // Letter case, outer blanks and a prefix each spoil the match, so "GPGGA" gives -1 although
    // "GGA" is 7. The unsupported "BWC" still gets its number 2, so a valid number does not mean
    // that the sentence has fields.
    const std::pair<std::string_view, int> cases[] = {
        {"ZDA", 1},   {"GGA", 7},   {"$PASHR", 67}, {"BWC", 2}, {"$VTHS0", 47}, {"gga", -1},
        {" GGA", -1}, {"GGA ", -1}, {"GPGGA", -1},  {"", -1},   {"PASHR", -1}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(GetIndexSentence(text), expected) << '"' << text << '"';
    }
}

TEST(NmeaCatalogue, GetIndexDataFieldComparesUpperCasedCatalogueTexts) {
    const std::string minutes_two_blanks = "UTC OF POSITION, MINUTES  [DECIMAL]";
    // A field number has meaning only together with its sentence: the same latitude minutes text
    // is field 6 of sentence 7 and field 7 of sentence 20.
    const struct {
        int sentence;
        std::string text;
        int expected;
    } cases[] = {
        {0, "HOUR [DECIMAL]", -1},
        {68, "HOUR [DECIMAL]", -1},
        {-1, "HOUR [DECIMAL]", -1},
        {2, "", -1}, // unsupported: no fields
        {1, "HOUR [DECIMAL]", 0},
        {1, "hour [decimal]", -1},  // the caller upper-cases
        {1, " HOUR [DECIMAL]", -1}, // the caller trims
        {7, minutes_two_blanks, 1},
        {7, "UTC OF POSITION, MINUTES [DECIMAL]", -1},
        {7, "LATITUDE, MINUTES [FLOATING POINT]", 6},
        {20, "LATITUDE, MINUTES [FLOATING POINT]", 7},
        {8, "HOUR [DECIMAL]", -1}, // a field of another sentence
        {64, Upper_Ascii(Field_Text(64, 7)), 7},
        {64, "ALARM\xE2\x80\x99S ACKNOWLEDGE STATE [CHARACTER]", 6},
        {39, Upper_Ascii(Field_Text(39, 0)), 0},
        {59,
         "MRU TEMPERATURE, \xC2\xB0"
         "C [FLOATING POINT]",
         18},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetIndexDataField(c.sentence, c.text), c.expected)
            << c.sentence << " \"" << c.text << '"';
    }
}

TEST(NmeaCatalogue, EveryFieldIsFoundAtItsFirstUpperCasedOccurrence) {
    for (int s = 1; s <= NMEA_Sentence_Count; ++s) {
        const std::vector<std::string> fields = Field_List(s);
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // Should two fields of a sentence upper-case to the same text, the lookup must return
            // the lower number. The loop below finds that first match and ends at f at the latest,
            // where the text equals itself.
            std::size_t first = 0;
            while (Upper_Ascii(fields[first]) != Upper_Ascii(fields[f])) {
                ++first;
            }
            EXPECT_EQ(GetIndexDataField(s, Upper_Ascii(fields[f])), static_cast<int>(first))
                << s << "/" << f;
        }
    }
}

TEST(NmeaCatalogue, OutOfRangeLookupsAreEmpty) {
    EXPECT_TRUE(Field_List(0).empty());
    EXPECT_TRUE(Field_List(68).empty());
    EXPECT_TRUE(Field_List(12).empty()); // "HDM"
    // Sentence 7 has 19 fields, numbered 0 to 18, so 19 is the first number past the end. Its size
    // is 0, as it is for -1, the number a failed field lookup returns.
    EXPECT_EQ(Field_Dimension(7, 19), 0);
    EXPECT_EQ(Field_Dimension(7, -1), 0);
    EXPECT_EQ(Field_Dimension(2, 0), 0);
    EXPECT_FALSE(Sentence_Supported(0));
    EXPECT_FALSE(Sentence_Supported(68));
    EXPECT_FALSE(Sentence_Supported(12));
    EXPECT_TRUE(Sentence_Supported(67));
}

} // namespace
} // namespace vellicor

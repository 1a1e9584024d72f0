/*
 * Answers lookups on the sentence catalogue by number, name or field text. The constant tables
 * come from the catalogue data; the field lists are gathered from them into one process-wide map,
 * built on first use and refilled by Build_NMEA_Map(). Field lookups go through Sentence_Fields,
 * which turns a bad sentence number into an empty list, so its callers need no range check on the
 * sentence of their own. Sentence numbers start at 1 and field numbers at 0.
 */
#include "nmea/nmea_catalogue.hpp"

#include "base/text_rules.hpp"
#include "nmea/nmea_catalogue_data.hpp"

#include <cstddef>

namespace vellicor {
namespace {

// Turns a sentence number into an array index: 7 gives 6. A number below 1 would wrap to a huge
// index, so callers check In_Table first or loop within 1 to 67.
std::size_t Slot(int Ind_Sent) {
    return static_cast<std::size_t>(Ind_Sent - 1);
}

bool In_Table(int Ind_Sent) {
    return Ind_Sent >= 1 && Ind_Sent <= NMEA_Sentence_Count;
}

// Holds the map in a local static, which C++ initialises once, on the first call, even when
// several threads arrive together. That covers only the first build; later refills through
// Build_NMEA_Map() take no lock.
TNMEA_Map& Process_Map() {
    static TNMEA_Map map = [] {
        TNMEA_Map built;
        Build_NMEA_Map(built);
        return built;
    }();
    return map;
}

} // namespace

void Build_NMEA_Map(TNMEA_Map& map) {
    // Emptying first makes a repeated build give the same lists instead of appending every field
    // twice.
    for (TMNEA0183_Map& entry : map) {
        entry.Fields.clear();
    }
    for (const Catalogue_Field& field : Catalogue_Fields()) {
        // The range test must stand first, because && then keeps Slot from indexing the table with
        // a bad number. Rows of an unsupported sentence are skipped, which leaves its list empty.
        if (In_Table(field.Sentence) && NMEA_Sentence_Table[Slot(field.Sentence)].Supported) {
            // Appending in catalogue order is what gives each field its number: the first row of a
            // sentence becomes field 0.
            map[Slot(field.Sentence)].Fields.push_back({std::string(field.Field), field.Dimension});
        }
    }
}

// If the map does not exist yet, Process_Map() builds it and this fills it again with the same
// result. Refilling empties the vectors, so spans obtained earlier from Sentence_Fields must not
// be used afterwards.
void Build_NMEA_Map() {
    Build_NMEA_Map(Process_Map());
}

const TNMEA_Map& NMEA_Map() {
    return Process_Map();
}

int GetIndexSentence(std::string_view Sentence) {
    for (int number = 1; number <= NMEA_Sentence_Count; ++number) {
        if (NMEA_Sentence_Table[Slot(number)].Name == Sentence) {
            return number;
        }
    }
    return -1;
}

int GetIndexDataField(int Ind_Sent, std::string_view DataField) {
    const std::span<const TFieldSentence> fields = Sentence_Fields(Ind_Sent);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Only the catalogue text is trimmed and upper-cased, so the caller must pass DataField in
        // that form already: for sentence 1, "HOUR [DECIMAL]" gives 0 and "hour [decimal]" gives
        // -1.
        if (Upper_Ascii(Trim_Blanks_And_Controls(fields[i].Field)) == DataField) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool Sentence_Supported(int Ind_Sent) {
    return In_Table(Ind_Sent) && NMEA_Sentence_Table[Slot(Ind_Sent)].Supported;
}

// A position in this list is not a sentence number, because unsupported names are left out: "DBT"
// is at index 1 but is sentence 4. GetIndexSentence turns a chosen name back into its number.
std::vector<std::string> Supported_Sentence_List() {
    std::vector<std::string> names;
    for (const TNMEA_Sentence& sentence : NMEA_Sentence_Table) {
        if (sentence.Supported) {
            names.emplace_back(sentence.Name);
        }
    }
    return names;
}

// The span refers to the vectors of the process-wide map and owns nothing, so it stays valid only
// until that map is built again.
std::span<const TFieldSentence> Sentence_Fields(int Ind_Sent) {
    if (!In_Table(Ind_Sent)) {
        return {};
    }
    return NMEA_Map()[Slot(Ind_Sent)].Fields;
}

std::vector<std::string> Field_List(int Ind_Sent) {
    std::vector<std::string> texts;
    for (const TFieldSentence& field : Sentence_Fields(Ind_Sent)) {
        texts.push_back(field.Field);
    }
    return texts;
}

int Field_Dimension(int Ind_Sent, int Ind_Field) {
    const std::span<const TFieldSentence> fields = Sentence_Fields(Ind_Sent);
    // The negative test comes before the cast, which would turn -1 into a very large number. For
    // an unknown or unsupported sentence the size is 0, so every Ind_Field ends here.
    if (Ind_Field < 0 || static_cast<std::size_t>(Ind_Field) >= fields.size()) {
        return 0;
    }
    return fields[static_cast<std::size_t>(Ind_Field)].Dimension;
}

} // namespace vellicor

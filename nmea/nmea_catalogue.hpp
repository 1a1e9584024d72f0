#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// The built-in NMEA 0183 catalogue. Sentence numbers (1 to 67) and field numbers (0-based, in
// catalogue order) are written into the NMEA bank, so both are part of the device interface.

inline constexpr int NMEA_Sentence_Count = 67;

struct TNMEA_Sentence {
    std::string_view Name; // formatter ("GGA") or whole address field ("$PASHR")
    bool Supported = false;
};

struct TFieldSentence {
    std::string Field; // shown to the user and stored in the listener file, exactly
    int Dimension = 0; // bytes in the device's internal data array
};

struct TMNEA0183_Map {
    std::vector<TFieldSentence> Fields;
};

using TNMEA_Map = std::array<TMNEA0183_Map, NMEA_Sentence_Count>;

// The 67 sentences; entry i holds sentence number i + 1.
extern const std::array<TNMEA_Sentence, NMEA_Sentence_Count> NMEA_Sentence_Table;

// Empties all 67 field lists of `map`, then gives each supported sentence its catalogued list
// (entry i for sentence number i + 1). Cannot fail.
void Build_NMEA_Map(TNMEA_Map& map);

// (Re)builds the process-wide field map; start-up calls it once as its last step. Cannot fail.
void Build_NMEA_Map();

// The process-wide field map, read-only; built on first use should start-up not have built it.
const TNMEA_Map& NMEA_Map();

// The number (1 to 67) of the first sentence whose Name equals `Sentence` exactly (no trimming,
// case-sensitive), unsupported ones included; -1 when none does.
int GetIndexSentence(std::string_view Sentence);

// The field number of the first field of sentence `Ind_Sent` whose text, trimmed of blanks and
// control characters and upper-cased (ASCII letters only), equals `DataField` exactly; -1 when
// `Ind_Sent` is outside 1 to 67, the sentence has no fields, or no field matches.
int GetIndexDataField(int Ind_Sent, std::string_view DataField);

// True when `Ind_Sent` is 1 to 67 and that sentence is supported; false otherwise.
bool Sentence_Supported(int Ind_Sent);

// The names of the supported sentences in table order (the editor's Sentence choices).
std::vector<std::string> Supported_Sentence_List();

// The field texts of sentence `Ind_Sent` in order; empty when it is outside 1 to 67 or
// unsupported.
std::vector<std::string> Field_List(int Ind_Sent);

// The fields of sentence `Ind_Sent`; empty when it is outside 1 to 67 or unsupported.
std::span<const TFieldSentence> Sentence_Fields(int Ind_Sent);

// The Dimension of field `Ind_Field` of sentence `Ind_Sent`; 0 when either is out of range.
int Field_Dimension(int Ind_Sent, int Ind_Field);

} // namespace vellicor

#pragma once

#include "base/failure.hpp"
#include "image/bank_layout.hpp"
#include "image/parameter_bank.hpp"
#include "nmea/nmea_listener.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace vellicor {

// The bits of a record's Swap_Flags.
inline constexpr std::uint8_t Swap_All_Bit = 0x01;
inline constexpr std::uint8_t Swap_16_Bit = 0x02;

// One listener record of bank 2.
struct TNMEA_Bank_Item {
    std::uint16_t Sentence_No = 0;
    std::uint16_t Position = 0;
    std::uint8_t Serial_Code = 0;
    std::uint8_t Field_No = 0;
    std::uint8_t Post_Ope = 0;
    std::uint8_t Swap_Flags = 0;
    std::uint8_t Index = 0;
};

struct NMEA_Bank {
    std::array<TNMEA_Bank_Item, NMEA_Bank_Capacity> NMEA_Bank_Items{};
    std::size_t NMEA_Bank_Count = 0;
};

// Sets all 128 records to zero and the count to 0. Cannot fail.
void Clear_NMEA_Bank(NMEA_Bank& bank);

// Why the compiler gives a listener row no record.
enum class NMEA_Row_Skip {
    None,                   // the row is compiled
    Enable_Not_Y,           // Enable is not exactly "Y" (absent included)
    No_Serial_Port,         // its port is not in the serial-port mask
    Sentence_Not_Supported, // the trimmed, upper-cased Sentence names no supported sentence
    Field_Not_Of_Sentence,  // the trimmed, upper-cased DataField is none of the sentence's fields
};

// One listener row as the NMEA bank compiler reads it: the one rule that the bank, the
// consistency check, the configuration diff and the report share.
struct NMEA_Listener_Decoded {
    NMEA_Row_Skip Skip = NMEA_Row_Skip::Enable_Not_Y;
    int Serial_Code = -1;
    int Sentence_No = -1; // GetIndexSentence of the trimmed, upper-cased Sentence
    int Field_No = -1;    // GetIndexDataField of the trimmed, upper-cased DataField
    // The trimmed Position read as a 64-bit decimal (0 when not a number); the compiler refuses
    // one outside 0 to 65535.
    std::int64_t Position = 0;
    // The trimmed Index read the same way, for a field that takes one; the compiler refuses one
    // outside 0 to 255.
    std::optional<std::int64_t> Index;
    std::uint8_t Post_Ope = 0;   // GetIndexPostOperation of the trimmed PortOperation
    std::uint8_t Swap_Flags = 0; // bit 0 SwapAll, bit 1 Swap16 ("Y" once trimmed, upper-cased)

    bool Compiled() const { return Skip == NMEA_Row_Skip::None; }
};

// Decodes a file row (its attributes by NMEA_Listener_Attributes) with the parameter bank's
// serial-port mask: the lookups in the compiler's order (Enable, port, sentence, field); a
// skipped row keeps what the lookups before its skip found. Cannot fail.
NMEA_Listener_Decoded Decode_NMEA_Listener(const NMEA_Listener_Texts& row,
                                           std::uint8_t serial_port_mask);

// The serial code of a trimmed, upper-cased channel name whose port bit is set in `mask`
// ("RS485 1" naming code 1 too); -1 for any other name or a port not in `mask`.
int Serial_Name_To_Code(std::string_view name, std::uint8_t mask);

// The refusal of a row the compiler takes (`row_number` names it): Msg_Nmea_Row + row +
// Msg_Nmea_Index_Range for a used Index outside 0 to 255, else Msg_Nmea_Position_Range for a
// Position outside 0 to 65535, since their fields would keep only the low bits; nothing for a row
// it takes as it is or skips.
std::optional<Failure> NMEA_Row_Refusal(const NMEA_Listener_Decoded& row, std::size_t row_number);

// Compiles the enabled rows of "NMEA_0183_Set_Access.xml" at `file_nmea_access` (a missing file
// is no error) with the parameter bank's serial-port mask, and stores the count in the parameter
// bank. Fails with the parser's message for a file that is not well-formed XML, with
// Msg_Nmea_Row + row + Msg_Nmea_Position_Range (or Msg_Nmea_Index_Range) for a Position outside
// 0 to 65535 (a used Index outside 0 to 255), and with Msg_Too_Many_Nmea_Listeners when more
// than 128 rows compile; `bank` and `parameters` then stay as they were.
Status Compile_NMEA_Bank(const std::filesystem::path& file_nmea_access, NMEA_Bank& bank,
                         Parameter_Bank& parameters);

// One listener row as the compiler takes it: its attributes as the file holds them, and the
// number that messages give the row.
struct Numbered_Listener {
    std::size_t Number = 0;
    const NMEA_Listener_Texts* Attributes = nullptr; // never null
};

// Compiles `rows` in their order as Compile_NMEA_Bank compiles the rows of a file, a refused row
// named by its Number: for a table as an editor holds it rather than as its file does. Fails as
// Compile_NMEA_Bank (never for XML); `bank` and `parameters` then stay as they were.
Status Compile_NMEA_Rows(std::span<const Numbered_Listener> rows, NMEA_Bank& bank,
                         Parameter_Bank& parameters);

// Writes all 128 records to `buffer` from `position` on and returns `position` + 1536; writes
// nothing and returns `position` when the buffer has no room for them.
std::size_t Write_NMEA_Bank(const NMEA_Bank& bank, std::size_t position,
                            std::span<std::uint8_t> buffer);

} // namespace vellicor

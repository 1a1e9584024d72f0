#pragma once

#include "base/failure.hpp"
#include "ethercat/esi_text.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "image/bank_files.hpp"
#include "image/bank_layout.hpp"
#include "image/ethercat_identity.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vellicor {

// One process-data variable of bank 3.
struct TEtherCAT_pd {
    std::uint8_t Data_Type = 0;
    std::uint8_t length = 0;
    std::uint8_t access = 0;
    std::uint8_t bit_address = 0;
    std::uint32_t position = 0;
    std::uint32_t subindex = 0;
    std::uint32_t entry_index = 0;
    std::uint32_t ethercat_offset = 0;
    std::array<std::uint8_t, 8> init_value{};
    std::string name;
    std::uint32_t name_length = 0;
    std::uint32_t name_add = 0;
};

struct EtherCAT_Bank {
    EtherCAT_Identity Identity;
    std::uint32_t Entry_Count = 0;
    std::uint32_t First_Entry_Address = 0;
    std::array<TEtherCAT_pd, EtherCAT_Bank_Capacity> Entries{};
};

// Sets the header, the identity and all 512 entries to zero or empty. Never fails.
void Init_EtherCAT_Bank(EtherCAT_Bank& bank);

struct EtherCAT_Type {
    std::uint8_t code = 0;
    std::uint8_t fixed_length = 0; // 0: the length comes from the row's Length
};

// The type code and fixed length of a type text (exact, case-sensitive names); any other text
// gives code 0 and no fixed length.
EtherCAT_Type EtherCAT_Type_Code(std::string_view type_text);

// Fills `entry.init_value` from a text by the entry's type code; a Float32 text is written with
// `decimal_separator` (the user's) or with ".". A text that does not convert leaves the bytes
// zero.
void Set_Init_Value(TEtherCAT_pd& entry, std::string_view text, char decimal_separator);

// One Slave To Master row as the EtherCAT bank and the ESI file take it: the one rule that the
// bank, the consistency check, the configuration diff and the report share.
struct EtherCAT_Variable_Decoded {
    bool Taken = false;      // Enable exactly "Y": the bank and the ESI file take the row
    EtherCAT_Type Bank_Type; // code 0 for a Type not written exactly as one of the nine
    // The entry's length: the fixed length, else Length (1 when it is not an integer); the
    // build refuses one outside 0 to Max_Variable_Length.
    std::int32_t Bank_Length = 0;
    std::array<std::uint8_t, 8> Init_Value{}; // as Set_Init_Value stores it for Bank_Type
    ESI_Type ESI; // the ESI data type and bit length (Type trimmed, case ignored)
};

// Decodes a file row; `decimal_separator` as for Set_Init_Value. Cannot fail.
EtherCAT_Variable_Decoded Decode_EtherCAT_Variable(const EtherCAT_Variable& row,
                                                   char decimal_separator);

// The refusal of a row the bank takes (`number` names it): Length_Refused for a length its
// one-byte field cannot hold (outside 0 to Max_Variable_Length); nothing for any other row.
std::optional<Failure> EtherCAT_Row_Refusal(const EtherCAT_Variable_Decoded& row,
                                            std::size_t number);

// Fills the entries from the Slave To Master table of "EtherCAT_Slave.xml" at
// `file_ethercat_slave` (a missing file is no error), for a bank that starts at device address
// `start_address`. Fails with the parser's message for a file that is not well-formed XML, with
// Msg_Too_Many_EtherCAT_Variables beyond 512 enabled rows, and with Msg_EtherCAT_Row + row +
// Msg_EtherCAT_String_Length for a length outside 0 to 255.
Status Fill_EtherCAT_Bank(const std::filesystem::path& file_ethercat_slave,
                          std::uint32_t start_address, char decimal_separator, EtherCAT_Bank& bank);

// One Slave To Master row as the bank takes it: the row as the file holds it, and the number
// that messages give it.
struct Numbered_Variable {
    std::size_t Number = 0;
    const EtherCAT_Variable* Variable = nullptr; // never null
};

// Fills the entries from `rows` in their order as Fill_EtherCAT_Bank fills them from the rows of
// a file, a refused row named by its Number: for a table as an editor holds it rather than as
// its file does. Fails as Fill_EtherCAT_Bank (never for XML).
Status Fill_EtherCAT_Rows(std::span<const Numbered_Variable> rows, std::uint32_t start_address,
                          char decimal_separator, EtherCAT_Bank& bank);

// Writes the image to `buffer` from `position` on and returns the position after its last
// byte. Fails with Msg_EtherCAT_Bank_Too_Large, writing nothing, when it does not fit.
Result<std::size_t> Put_EtherCAT_Bank(const EtherCAT_Bank& bank, std::size_t position,
                                      std::span<std::uint8_t> buffer);

// Writes one name (UTF-8 bytes and a zero byte; nothing for an empty name) at `position` and
// returns the position after it. The caller provides room for it.
std::size_t Put_Name(std::string_view name, std::size_t position, std::span<std::uint8_t> buffer);

} // namespace vellicor

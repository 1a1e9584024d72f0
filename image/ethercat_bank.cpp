/*
 * Turns the rows of an EtherCAT slave file into the in-memory EtherCAT bank, then into the
 * little-endian byte image laid out in bank_layout.hpp. The fill decodes and checks the rows
 * first, and only then assigns offsets and name addresses in row order. Put_EtherCAT_Bank writes
 * header, entries and names in that same order, which is what makes the stored addresses point at
 * the right names. Filling leaves the bank's Identity alone, so that comes from Init_EtherCAT_Bank
 * or the caller before the image is put.
 */
#include "image/ethercat_bank.hpp"

#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "image/bank_bytes.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace vellicor {
namespace {

// With 512 entries the name area starts at 40 + 512 * 36 + 1 = 18473, which leaves 131072 - 18473
// = 112599 bytes for names and their zero bytes.
static_assert(Bank_Buffer_Size - EtherCAT_Name_Area_Offset == EtherCAT_Bank_Name_Room,
              "the ESI refuses exactly what this bank cannot hold");

// IEEE 754 single precision of a double, overflow rounding to infinity as the standard says
// (a plain cast of an out-of-range value is undefined in C++).
std::uint32_t Float32_Bits(double value) {
    constexpr double max = std::numeric_limits<float>::max();
    // Halfway between the largest float and the next power of two rounds up to infinity.
    constexpr double overflow = max + 0x1p103;
    float single = 0.0F;
    // Testing the range before the cast keeps the cast defined; inside the range it rounds to a
    // neighbouring float.
    if (std::fabs(value) <= max) {
        single = static_cast<float>(value);
    } else if (std::fabs(value) < overflow) {
        // Too large for a float but nearer to the largest one than to the next power of two, so it
        // rounds back to the largest, keeping its sign.
        single = value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    } else {
        single = value > 0 ? std::numeric_limits<float>::infinity()
                           : -std::numeric_limits<float>::infinity();
    }
    return std::bit_cast<std::uint32_t>(single);
}

// Bytes the whole image takes. The sum has to agree with how far Put_Name advances for each name,
// because Put_EtherCAT_Bank sizes its span by it.
std::size_t Image_Size(const EtherCAT_Bank& bank) {
    std::size_t size = EtherCAT_Name_Area_Offset;
    for (const TEtherCAT_pd& entry : bank.Entries) {
        size += Name_Room_Bytes(entry.name);
    }
    return size;
}

// No entries yet, for a bank that starts at device address `start_address`.
void Clear_Entries(std::uint32_t start_address, EtherCAT_Bank& bank) {
    bank.First_Entry_Address = start_address + static_cast<std::uint32_t>(EtherCAT_Header_Size);
    bank.Entry_Count = 0;
    // Unused entries are reset as well: the image holds every entry, and a name left from an
    // earlier fill would still be counted and written.
    for (TEtherCAT_pd& entry : bank.Entries) {
        entry = TEtherCAT_pd{};
    }
}

} // namespace

void Init_EtherCAT_Bank(EtherCAT_Bank& bank) {
    bank.Identity = EtherCAT_Identity{};
    bank.Entry_Count = 0;
    bank.First_Entry_Address = 0;
    for (TEtherCAT_pd& entry : bank.Entries) {
        entry = TEtherCAT_pd{};
    }
}

// An unknown type gives code 0 and fixed length 0, so its initial value stays zero and its length
// comes from the row's own Length text.
EtherCAT_Type EtherCAT_Type_Code(std::string_view type_text) {
    const EtherCAT_Type_Info* type = Find_EtherCAT_Type(type_text);
    if (type == nullptr) {
        return {0, 0};
    }
    return {type->Bank_Code, static_cast<std::uint8_t>(type->Fixed_Length)};
}

// Reads the entry's Data_Type to choose the encoding, so that must be set first. Codes 1 to 7 take
// an integer, code 8 a real; for other codes, or text that does not parse, all the bytes stay
// zero.
void Set_Init_Value(TEtherCAT_pd& entry, std::string_view text, char decimal_separator) {
    entry.init_value.fill(0);
    const std::span<std::uint8_t> bytes(entry.init_value);
    const std::uint8_t code = entry.Data_Type;
    if (code >= 1 && code <= 7) {
        const std::optional<std::int64_t> value = Parse_Int64(text);
        if (!value) {
            return;
        }
        // The conversion to unsigned keeps the two's complement pattern, and each width below
        // takes its low bits. With code 2, -1 is stored as FF and 300 as 2C (300 - 256 = 44).
        const auto pattern = static_cast<std::uint64_t>(*value);
        if (code == 1) {
            Put_U8(bytes, 0, static_cast<std::uint8_t>(pattern & 1u));
        } else if (code == 2 || code == 5) {
            Put_U8(bytes, 0, static_cast<std::uint8_t>(pattern & 0xFFu));
        } else if (code == 3 || code == 6) {
            Put_U16(bytes, 0, static_cast<std::uint16_t>(pattern & 0xFFFFu));
        } else {
            Put_U32(bytes, 0, static_cast<std::uint32_t>(pattern & 0xFFFFFFFFu));
        }
    } else if (code == 8) {
        // 1.0 has the bits 3F800000 and is stored as 00 00 80 3F.
        Put_U32(bytes, 0, Float32_Bits(Parse_Init_Real(text, decimal_separator).value_or(0.0)));
    }
}

EtherCAT_Variable_Decoded Decode_EtherCAT_Variable(const EtherCAT_Variable& row,
                                                   char decimal_separator) {
    EtherCAT_Variable_Decoded decoded;
    decoded.Taken = Row_Taken(row);
    decoded.Bank_Type = EtherCAT_Type_Code(row.Type);
    // A fixed length wins over the row's Length text, and unreadable text counts as 1 here. The
    // ESI type below takes 0 for the same text.
    decoded.Bank_Length = decoded.Bank_Type.fixed_length > 0 ? decoded.Bank_Type.fixed_length
                                                             : Text_To_Int32(row.Length, 1);
    // A temporary entry lets Set_Init_Value do the conversion; only its bytes are kept.
    TEtherCAT_pd entry;
    entry.Data_Type = decoded.Bank_Type.code;
    Set_Init_Value(entry, row.InitValue, decimal_separator);
    decoded.Init_Value = entry.init_value;
    decoded.ESI = ESI_Data_Type(row.Type, Text_To_Int32(row.Length, 0));
    return decoded;
}

// Only taken rows can be refused. Fill_EtherCAT_Rows relies on this bound when it narrows the
// length to one byte.
std::optional<Failure> EtherCAT_Row_Refusal(const EtherCAT_Variable_Decoded& row,
                                            std::size_t number) {
    if (row.Taken && (row.Bank_Length < 0 || row.Bank_Length > Max_Variable_Length)) {
        return Length_Refused(number);
    }
    return std::nullopt;
}

Status Fill_EtherCAT_Bank(const std::filesystem::path& file_ethercat_slave,
                          std::uint32_t start_address, char decimal_separator,
                          EtherCAT_Bank& bank) {
    const Result<EtherCAT_File_Rows> file = Read_EtherCAT_Slave_File(file_ethercat_slave);
    if (!file) {
        // A file that cannot be read still empties the bank, so entries of an earlier fill do not
        // survive the failure.
        Clear_Entries(start_address, bank);
        return file.error();
    }
    const std::vector<EtherCAT_Variable>& rows = file.value().Slave_To_Master;
    std::vector<Numbered_Variable> numbered;
    numbered.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row numbers start at 1 and are what a refusal reports. The pointers refer to rows owned
        // by `file`, which outlives the call below.
        numbered.push_back({i + 1, &rows[i]});
    }
    return Fill_EtherCAT_Rows(numbered, start_address, decimal_separator, bank);
}

Status Fill_EtherCAT_Rows(std::span<const Numbered_Variable> rows, std::uint32_t start_address,
                          char decimal_separator, EtherCAT_Bank& bank) {
    Clear_Entries(start_address, bank);

    // Everything is checked before the first entry is filled, so a refused table leaves no
    // half-filled bank behind.
    std::vector<const EtherCAT_Variable*> taken;
    // Runs parallel to `taken`: index k in both is the later entry k.
    std::vector<EtherCAT_Variable_Decoded> decoded;
    for (const Numbered_Variable& row : rows) {
        EtherCAT_Variable_Decoded d = Decode_EtherCAT_Variable(*row.Variable, decimal_separator);
        if (!d.Taken) {
            continue;
        }
        // Checked before the row is added, so exactly 512 taken rows fit and the 513th is refused.
        // Rows not taken do not count.
        if (taken.size() == EtherCAT_Bank_Capacity) {
            return Failure::Text(Msg_Too_Many_EtherCAT_Variables);
        }
        if (std::optional<Failure> refused = EtherCAT_Row_Refusal(d, row.Number)) {
            return *refused;
        }
        taken.push_back(row.Variable);
        decoded.push_back(std::move(d));
    }

    // Running sum of the lengths: entries of length 2, 4 and 1 get the offsets 0, 2 and 6.
    std::uint32_t offset = 0;
    // For a bank at 0xA0000 the first name lies at 0xA4829; if it is "Speed", the next follows 6
    // bytes later at 0xA482F. Empty names use no room and share the one zero byte before the area.
    std::uint64_t name_address = std::uint64_t{start_address} + EtherCAT_Name_Area_Offset;
    for (std::size_t k = 0; k < taken.size(); ++k) {
        const EtherCAT_Variable& row = *taken[k];
        TEtherCAT_pd& entry = bank.Entries[k];
        entry.access = 1;
        entry.Data_Type = decoded[k].Bank_Type.code;
        entry.length = static_cast<std::uint8_t>(decoded[k].Bank_Length);
        entry.subindex = static_cast<std::uint32_t>(k);
        entry.ethercat_offset = offset;
        offset += entry.length;
        entry.init_value = decoded[k].Init_Value;
        entry.name = row.Name;
        entry.name_length = static_cast<std::uint32_t>(entry.name.size());
        if (entry.name.empty()) {
            entry.name_add = start_address + static_cast<std::uint32_t>(EtherCAT_Empty_Name_Offset);
        } else {
            // Wraps only for names far beyond what Put_EtherCAT_Bank accepts.
            entry.name_add = static_cast<std::uint32_t>(name_address);
            name_address += entry.name.size() + 1;
        }
    }
    // Set last, so a refused table leaves the count at 0.
    bank.Entry_Count = static_cast<std::uint32_t>(taken.size());
    return {};
}

// Writes the image at `position` and returns the position just after it. `position` only places
// the bytes in the buffer; the addresses inside were fixed by the start address given to the fill.
Result<std::size_t> Put_EtherCAT_Bank(const EtherCAT_Bank& bank, std::size_t position,
                                      std::span<std::uint8_t> buffer) {
    const std::size_t size = Image_Size(bank);
    // The order matters: `position` is compared with the buffer size first, so the subtraction
    // cannot wrap below zero.
    if (size > Bank_Buffer_Size || position > buffer.size() || size > buffer.size() - position) {
        return Failure::Text(Msg_EtherCAT_Bank_Too_Large);
    }
    const std::span<std::uint8_t> image = buffer.subspan(position, size);

    const EtherCAT_Header_Fields& h = EtherCAT_Header_Field;
    const EtherCAT_Identity& id = bank.Identity;
    for (std::size_t i = 0; i < id.Config_Bytes.size(); ++i) {
        Put_U8(image, h.Config_Bytes.Offset + i, id.Config_Bytes[i]);
    }
    Put_U16(image, h.Node_Address.Offset, id.Node_Address);
    Put_U32(image, h.Vendor_ID.Offset, id.Vendor_ID);
    Put_U32(image, h.Product_Code.Offset, id.Product_Code);
    Put_U32(image, h.Revision_Number.Offset, id.Revision_Number);
    Put_U32(image, h.Serial_Number.Offset, id.Serial_Number);
    Put_U32(image, h.Entry_Count.Offset, bank.Entry_Count);
    Put_U32(image, h.First_Entry.Offset, bank.First_Entry_Address);

    const EtherCAT_Entry_Fields& f = EtherCAT_Entry_Field;
    // Every entry is written, used or not, so a reused buffer keeps no old bytes in the entry
    // table.
    for (std::size_t k = 0; k < EtherCAT_Bank_Capacity; ++k) {
        const TEtherCAT_pd& entry = bank.Entries[k];
        const std::size_t at = EtherCAT_Header_Size + k * EtherCAT_Entry_Size;
        Put_U8(image, at + f.Data_Type.Offset, entry.Data_Type);
        Put_U8(image, at + f.Length.Offset, entry.length);
        Put_U8(image, at + f.Access.Offset, entry.access);
        Put_U8(image, at + f.Bit_Address.Offset, entry.bit_address);
        Put_U32(image, at + f.Position.Offset, entry.position);
        Put_U32(image, at + f.Subindex.Offset, entry.subindex);
        Put_U32(image, at + f.Entry_Index.Offset, entry.entry_index);
        Put_U32(image, at + f.Offset.Offset, entry.ethercat_offset);
        for (std::size_t i = 0; i < entry.init_value.size(); ++i) {
            Put_U8(image, at + f.Init_Value.Offset + i, entry.init_value[i]);
        }
        Put_U32(image, at + f.Name_Length.Offset, entry.name_length);
        Put_U32(image, at + f.Name_Address.Offset, entry.name_add);
    }
    Put_U8(image, EtherCAT_Empty_Name_Offset, 0);

    // `at` counts from the start of the image, hence `position` is added back in the return value.
    std::size_t at = EtherCAT_Name_Area_Offset;
    for (const TEtherCAT_pd& entry : bank.Entries) {
        at = Put_Name(entry.name, at, image);
    }
    return position + at;
}

// Writes the name and a closing zero byte and returns the next free position: "Run" at 100 fills
// 100 to 102, puts the zero at 103 and returns 104. An empty name writes nothing. The caller makes
// sure the buffer has the room.
std::size_t Put_Name(std::string_view name, std::size_t position, std::span<std::uint8_t> buffer) {
    if (name.empty()) {
        return position;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        Put_U8(buffer, position + i, static_cast<std::uint8_t>(name[i]));
    }
    Put_U8(buffer, position + name.size(), 0);
    return position + name.size() + 1;
}

} // namespace vellicor

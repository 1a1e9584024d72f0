#include "image/nmea_bank.hpp"

#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "image/bank_bytes.hpp"
#include "nmea/nmea_catalogue.hpp"
#include "nmea/nmea_listener.hpp"

#include <optional>
#include <pugixml.hpp>
#include <string>

namespace vellicor {
namespace {

constexpr std::uint8_t Port_RS232 = 0x01;
constexpr std::uint8_t Port_RS485_1 = 0x02;
constexpr std::uint8_t Port_RS485_2 = 0x04;

std::string Trimmed(const NMEA_Listener_Texts& row, int column) {
    return Trim_Blanks_And_Controls(row[static_cast<std::size_t>(column - 1)]);
}

Failure Out_Of_Range(std::size_t row_number, int message) {
    return Failure::Text(Msg_Nmea_Row).literal(std::to_string(row_number)).text(message);
}

// The record of one listener row (`row_number` counts the file's rows from 1), nothing when the
// row is skipped, or its NMEA_Row_Refusal.
Result<std::optional<TNMEA_Bank_Item>> Compile_Row(const NMEA_Listener_Decoded& row,
                                                   std::size_t row_number) {
    if (!row.Compiled()) {
        return std::optional<TNMEA_Bank_Item>{};
    }
    if (std::optional<Failure> refused = NMEA_Row_Refusal(row, row_number)) {
        return *refused;
    }
    TNMEA_Bank_Item item;
    item.Sentence_No = static_cast<std::uint16_t>(row.Sentence_No);
    item.Serial_Code = static_cast<std::uint8_t>(row.Serial_Code);
    item.Field_No = static_cast<std::uint8_t>(row.Field_No);
    item.Index = static_cast<std::uint8_t>(row.Index.value_or(0));
    item.Post_Ope = row.Post_Ope;
    item.Swap_Flags = row.Swap_Flags;
    item.Position = static_cast<std::uint16_t>(row.Position);
    return std::optional<TNMEA_Bank_Item>(item);
}

// The records of a table compiled aside and committed whole, so that a refused table leaves no
// partial bank.
class Listener_Compiler {
public:
    explicit Listener_Compiler(std::uint8_t serial_port_mask) : mask_(serial_port_mask) {}

    // Compiles one row (`row_number` names it in messages); fails for a value its field cannot
    // hold and for a row beyond the bank's capacity.
    Status Add(const NMEA_Listener_Texts& row, std::size_t row_number) {
        const Result<std::optional<TNMEA_Bank_Item>> item =
            Compile_Row(Decode_NMEA_Listener(row, mask_), row_number);
        if (!item) {
            return item.error();
        }
        if (!item.value()) {
            return {};
        }
        if (compiled_.NMEA_Bank_Count == NMEA_Bank_Capacity) {
            return Failure::Text(Msg_Too_Many_Nmea_Listeners);
        }
        compiled_.NMEA_Bank_Items[compiled_.NMEA_Bank_Count++] = *item.value();
        return {};
    }

    void Commit(NMEA_Bank& bank, Parameter_Bank& parameters) const {
        bank = compiled_;
        Put_U32(parameters.Bytes, Parameter_Field.NMEA_Count.Offset,
                static_cast<std::uint32_t>(bank.NMEA_Bank_Count));
    }

private:
    std::uint8_t mask_;
    NMEA_Bank compiled_;
};

} // namespace

// A hand-edited Position or Index that would be cut to its low bits sends the value to the
// wrong place in the device.
std::optional<Failure> NMEA_Row_Refusal(const NMEA_Listener_Decoded& row, std::size_t row_number) {
    if (!row.Compiled()) {
        return std::nullopt;
    }
    if (row.Index && (*row.Index < 0 || *row.Index > 0xFF)) {
        return Out_Of_Range(row_number, Msg_Nmea_Index_Range);
    }
    if (row.Position < 0 || row.Position > 0xFFFF) {
        return Out_Of_Range(row_number, Msg_Nmea_Position_Range);
    }
    return std::nullopt;
}

void Clear_NMEA_Bank(NMEA_Bank& bank) {
    bank = NMEA_Bank{};
}

NMEA_Listener_Decoded Decode_NMEA_Listener(const NMEA_Listener_Texts& row,
                                           std::uint8_t serial_port_mask) {
    NMEA_Listener_Decoded decoded;
    if (row[Col_Enable - 1] != "Y") {
        return decoded;
    }
    // This model has one serial port: whatever the file names, the row listens on RS232.
    decoded.Serial_Code = Serial_Name_To_Code(SerialChannel_Names[0], serial_port_mask);
    if (decoded.Serial_Code < 0) {
        decoded.Skip = NMEA_Row_Skip::No_Serial_Port;
        return decoded;
    }
    decoded.Sentence_No = GetIndexSentence(Upper_Ascii(Trimmed(row, Col_Sentence)));
    if (!Sentence_Supported(decoded.Sentence_No)) {
        decoded.Skip = NMEA_Row_Skip::Sentence_Not_Supported;
        return decoded;
    }
    decoded.Field_No =
        GetIndexDataField(decoded.Sentence_No, Upper_Ascii(Trimmed(row, Col_DataField)));
    if (decoded.Field_No < 0) {
        decoded.Skip = NMEA_Row_Skip::Field_Not_Of_Sentence;
        return decoded;
    }
    decoded.Skip = NMEA_Row_Skip::None;
    // Read with 64-bit limits, so that a number too large for 32 bits is refused as out of range
    // rather than taken as 0.
    if (Index_Range_Of(decoded.Sentence_No, decoded.Field_No)) {
        decoded.Index = Text_To_Int64(Trimmed(row, Col_Index), 0);
    }
    decoded.Post_Ope = static_cast<std::uint8_t>(GetIndexPostOperation(Trimmed(row, Col_PostOpe)));
    if (Upper_Ascii(Trimmed(row, Col_SwapAll)) == "Y") {
        decoded.Swap_Flags |= Swap_All_Bit;
    }
    if (Upper_Ascii(Trimmed(row, Col_Swap16)) == "Y") {
        decoded.Swap_Flags |= Swap_16_Bit;
    }
    decoded.Position = Text_To_Int64(Trimmed(row, Col_Position), 0);
    return decoded;
}

int Serial_Name_To_Code(std::string_view name, std::uint8_t mask) {
    if (name == SerialChannel_Names[0] && (mask & Port_RS232) != 0) {
        return 0;
    }
    // "RS485 1" is an older name of the first RS485 port.
    if ((name == "RS485 1" || name == SerialChannel_Names[1]) && (mask & Port_RS485_1) != 0) {
        return 1;
    }
    if (name == SerialChannel_Names[2] && (mask & Port_RS485_2) != 0) {
        return 2;
    }
    return -1;
}

Status Compile_NMEA_Bank(const std::filesystem::path& file_nmea_access, NMEA_Bank& bank,
                         Parameter_Bank& parameters) {
    Listener_Compiler compiler(parameters.Serial_Port_Mask);
    if (!Path_Missing(file_nmea_access)) {
        pugi::xml_document document;
        if (Status loaded = Load_Xml_File(file_nmea_access, document); !loaded) {
            return loaded;
        }
        std::size_t row_number = 0;
        for (pugi::xml_node row = First_NMEA_Listener_Row(document); row;
             row = Next_NMEA_Listener_Row(row)) {
            if (Status added = compiler.Add(Read_NMEA_Listener_Row(row), ++row_number); !added) {
                return added;
            }
        }
    }
    compiler.Commit(bank, parameters);
    return {};
}

Status Compile_NMEA_Rows(std::span<const Numbered_Listener> rows, NMEA_Bank& bank,
                         Parameter_Bank& parameters) {
    Listener_Compiler compiler(parameters.Serial_Port_Mask);
    for (const Numbered_Listener& row : rows) {
        if (Status added = compiler.Add(*row.Attributes, row.Number); !added) {
            return added;
        }
    }
    compiler.Commit(bank, parameters);
    return {};
}

std::size_t Write_NMEA_Bank(const NMEA_Bank& bank, std::size_t position,
                            std::span<std::uint8_t> buffer) {
    if (position > buffer.size() || buffer.size() - position < NMEA_Bank_Size) {
        return position; // no room: writing past the buffer would corrupt memory
    }
    const NMEA_Record_Fields& f = NMEA_Record_Field;
    std::size_t at = position;
    for (const TNMEA_Bank_Item& item : bank.NMEA_Bank_Items) {
        Put_U16(buffer, at + f.Sentence_No.Offset, item.Sentence_No);
        Put_U16(buffer, at + f.Position.Offset, item.Position);
        Put_U8(buffer, at + f.Serial_Code.Offset, item.Serial_Code);
        Put_U8(buffer, at + f.Field_No.Offset, item.Field_No);
        Put_U8(buffer, at + f.Post_Ope.Offset, item.Post_Ope);
        Put_U8(buffer, at + f.Swap_Flags.Offset, item.Swap_Flags);
        Put_U8(buffer, at + f.Index.Offset, item.Index);
        for (std::size_t i = 0; i < f.Reserved.Size; ++i) {
            Put_U8(buffer, at + f.Reserved.Offset + i, 0);
        }
        at += NMEA_Bank_Item_Size;
    }
    return at;
}

} // namespace vellicor

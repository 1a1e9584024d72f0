#include "audit/bank_dump.hpp"

#include "audit/json_text.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "comm/pargen_settings.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "image/bank_bytes.hpp"
#include "image/ethercat_bank.hpp"
#include "image/nmea_bank.hpp"
#include "image/parameter_bank.hpp"
#include "nmea/nmea_catalogue.hpp"
#include "nmea/nmea_listener.hpp"

#include <bit>
#include <charconv>
#include <optional>

namespace vellicor {
namespace {

constexpr std::uint32_t NMEA_Bank_Address = 0x80000;
constexpr std::size_t Host_Name_Offset = 0x514;
constexpr std::size_t Host_Name_Size = 32;
constexpr std::size_t Name_Area_Offset = EtherCAT_Empty_Name_Offset + 1;

using Bytes = std::span<const std::uint8_t>;

std::uint16_t U16(Bytes bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::string Hex(std::uint64_t value, int digits) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (int i = digits - 1; i >= 0; --i) {
        out += hex[(value >> (4 * i)) & 0xFu];
    }
    return "0x" + out;
}

std::string Dotted(Bytes bytes, std::size_t offset) {
    return Decimal_Text(bytes[offset]) + "." + Decimal_Text(bytes[offset + 1]) + "." +
           Decimal_Text(bytes[offset + 2]) + "." + Decimal_Text(bytes[offset + 3]);
}

// Collects the fields of one bank, or the reason it is damaged.
class Decoder {
public:
    explicit Decoder(Bytes bytes) : bytes_(bytes) {}

    void Add(std::size_t offset, std::string name, std::string value) {
        dump_.Fields.push_back({offset, std::move(name), std::move(value)});
    }
    void U32_Field(std::size_t offset, std::string name) {
        Add(offset, std::move(name), Decimal_Text(Get_U32(bytes_, offset)));
    }
    // Records the first damage only: later checks would mostly repeat it.
    void Damage(std::string reason) {
        if (!damage_) {
            damage_ = std::move(reason);
        }
    }
    Bytes bytes() const { return bytes_; }
    const std::optional<std::string>& damage() const { return damage_; }
    Bank_Dump& dump() { return dump_; }

private:
    Bytes bytes_;
    Bank_Dump dump_;
    std::optional<std::string> damage_;
};

void Decode_Parameter_Bank(Decoder& d) {
    const Bytes b = d.bytes();
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < Parameter_Offset_Checksum; ++i) {
        sum += b[i];
    }
    const std::uint32_t checksum = Get_U32(b, Parameter_Offset_Checksum);
    if (checksum != sum) {
        d.Damage("the checksum at 0x7FC is " + Decimal_Text(checksum) +
                 ", but the bytes before it add up to " + Decimal_Text(sum));
    }
    d.Add(0x028, "Ethernet IPv4 address", Dotted(b, 0x028));
    d.Add(0x02C, "subnet mask", Dotted(b, 0x02C));
    d.Add(0x030, "default gateway",
          Get_U32(b, 0x030) == 0xFFFFFFFFu ? "none (255.255.255.255)" : Dotted(b, 0x030));
    d.Add(0x034, "application port", Decimal_Text(U16(b, 0x034)));
    d.U32_Field(0x190, "RS232 baud rate");
    const std::uint8_t parity = b[0x1A8];
    d.Add(0x1A8, "RS232 parity",
          parity < Parity_List.size() ? std::string(Parity_List[parity]) : Decimal_Text(parity));
    if (parity >= Parity_List.size()) {
        d.Damage("the RS232 parity " + Decimal_Text(parity) + " is none of 0, 1 and 2");
    }
    d.Add(0x1AE, "RS232 stop bits", Decimal_Text(b[0x1AE]));
    const std::uint16_t dhcp = U16(b, 0x4E8);
    d.Add(0x4E8, "DHCP",
          std::string((dhcp & 1u) != 0 ? "cable on" : "cable off") +
              ((dhcp & 2u) != 0 ? ", Wi-Fi on" : ", Wi-Fi off"));
    std::string host;
    for (std::size_t i = 0; i < Host_Name_Size && b[Host_Name_Offset + i] != 0; ++i) {
        // One byte per character: the low 8 bits of its code (Latin-1).
        Append_Utf8(host, b[Host_Name_Offset + i]);
    }
    if (b[Host_Name_Offset + Host_Name_Size - 1] != 0) {
        d.Damage("the host name at 0x514 has no terminating zero byte");
    }
    d.Add(Host_Name_Offset, "host name", host);
    d.Add(0x58C, "primary DNS server", Dotted(b, 0x58C));
    d.Add(0x53C, "secondary DNS server", Dotted(b, 0x53C));
    d.Add(Parameter_Offset_EtherCAT_Bank_Address, "EtherCAT bank address",
          Hex(Get_U32(b, Parameter_Offset_EtherCAT_Bank_Address), 5));
    d.Add(Parameter_Offset_NMEA_Bank_Address, "NMEA bank address",
          Hex(Get_U32(b, Parameter_Offset_NMEA_Bank_Address), 5));
    d.U32_Field(Parameter_Offset_NMEA_Count, "NMEA listener records");
    d.Add(0x6FC, "serial port mask", Hex(b[0x6FC], 2));
    d.Add(Parameter_Offset_Checksum, "checksum", Decimal_Text(checksum));
    if (Get_U32(b, Parameter_Offset_NMEA_Count) > NMEA_Bank_Capacity) {
        d.Damage("the count of NMEA listener records exceeds 128");
    }
    if (Get_U32(b, Parameter_Offset_EtherCAT_Bank_Address) != EtherCAT_Bank_Address ||
        Get_U32(b, Parameter_Offset_NMEA_Bank_Address) != NMEA_Bank_Address) {
        d.Damage("the bank addresses at 0x6F0 and 0x6F4 are not 0xA0000 and 0x80000");
    }
}

void Decode_NMEA_Bank(Decoder& d) {
    const Bytes b = d.bytes();
    bool unused_seen = false;
    for (std::size_t slot = 0; slot < NMEA_Bank_Capacity; ++slot) {
        const std::size_t at = slot * NMEA_Bank_Item_Size;
        const std::string record = "record " + Decimal_Text(static_cast<std::int64_t>(slot));
        const int sentence = U16(b, at);
        if (sentence == 0) {
            unused_seen = true;
            for (std::size_t i = 0; i < NMEA_Bank_Item_Size; ++i) {
                if (b[at + i] != 0) {
                    d.Damage(record + " is unused (sentence 0) but holds other bytes");
                    break;
                }
            }
            continue;
        }
        if (unused_seen) {
            d.Damage(record + " follows an unused record: records fill the bank without gaps");
        }
        const int field = b[at + 5];
        const std::span<const TFieldSentence> fields = Sentence_Fields(sentence);
        if (!Sentence_Supported(sentence)) {
            d.Damage(record + " names sentence " + Decimal_Text(sentence) +
                     ", which is no supported catalogue sentence");
        } else if (static_cast<std::size_t>(field) >= fields.size()) {
            d.Damage(record + " names field " + Decimal_Text(field) + " of a sentence with " +
                     Decimal_Text(static_cast<std::int64_t>(fields.size())) + " fields");
        }
        const std::uint8_t serial = b[at + 4];
        const std::uint8_t post = b[at + 6];
        const std::uint8_t swap = b[at + 7];
        const std::uint8_t index = b[at + 8];
        if (serial >= SerialChannel_Names.size() || post >= PostOpe_Names.size() ||
            (swap & 0xFCu) != 0 || b[at + 9] != 0 || U16(b, at + 10) != 0) {
            d.Damage(record + " holds a serial code, post-operation, swap flag or reserved byte "
                              "outside its values");
        }
        if (index != 0 && !Index_Range_Of(sentence, field)) {
            d.Damage(record + " holds an Index for a field that takes none");
        }
        d.Add(
            at, record + " sentence",
            Decimal_Text(sentence) + " " +
                (sentence <= NMEA_Sentence_Count
                     ? std::string(NMEA_Sentence_Table[static_cast<std::size_t>(sentence - 1)].Name)
                     : std::string("?")));
        d.Add(at + 2, record + " position", Decimal_Text(U16(b, at + 2)));
        d.Add(at + 4, record + " serial channel",
              serial < SerialChannel_Names.size() ? std::string(SerialChannel_Names[serial])
                                                  : Decimal_Text(serial));
        d.Add(at + 5, record + " data field",
              Decimal_Text(field) + " " +
                  (static_cast<std::size_t>(field) < fields.size()
                       ? fields[static_cast<std::size_t>(field)].Field
                       : std::string("?")));
        d.Add(at + 6, record + " post-operation",
              post < PostOpe_Names.size() ? std::string(PostOpe_Names[post]) : Decimal_Text(post));
        d.Add(at + 7, record + " swap",
              std::string((swap & 1u) != 0 ? "all" : "-") + ((swap & 2u) != 0 ? ", 16" : ", -"));
        d.Add(at + 8, record + " index", Decimal_Text(index));
    }
}

std::string Real_Text(float value) {
    char text[32];
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    return std::string(text, result.ptr);
}

// The initial value as the type code stores it.
std::string Init_Value_Text(std::uint8_t code, Bytes value) {
    const std::uint32_t low = Get_U32(value, 0);
    switch (code) {
    case 1:
        return Decimal_Text(value[0] & 1);
    case 2:
        return Decimal_Text(static_cast<std::int8_t>(value[0]));
    case 3:
        return Decimal_Text(static_cast<std::int16_t>(U16(value, 0)));
    case 4:
        return Decimal_Text(static_cast<std::int32_t>(low));
    case 5:
        return Decimal_Text(value[0]);
    case 6:
        return Decimal_Text(U16(value, 0));
    case 7:
        return Decimal_Text(low);
    case 8:
        return Real_Text(std::bit_cast<float>(low));
    default:
        return "";
    }
}

void Decode_EtherCAT_Bank(Decoder& d) {
    const Bytes b = d.bytes();
    std::string config;
    for (std::size_t i = 0; i < 14; ++i) {
        config += Hex(b[i], 2).substr(2);
    }
    d.Add(0, "configuration bytes", config);
    d.Add(14, "node address", Decimal_Text(U16(b, 14)));
    d.Add(16, "vendor identifier", Hex(Get_U32(b, 16), 8));
    d.Add(20, "product code", Hex(Get_U32(b, 20), 8));
    d.U32_Field(24, "revision number");
    d.U32_Field(28, "serial number");
    const std::uint32_t count = Get_U32(b, 32);
    d.U32_Field(32, "entries in use");
    d.Add(36, "address of entry 0", Hex(Get_U32(b, 36), 5));
    if (Get_U32(b, 36) != EtherCAT_Bank_Address + EtherCAT_Header_Size) {
        d.Damage("the address of entry 0 is not 0xA0028");
    }
    if (count > EtherCAT_Bank_Capacity) {
        d.Damage("the bank claims " + Decimal_Text(count) + " entries, but holds 512");
    }
    if (b[EtherCAT_Empty_Name_Offset] != 0) {
        d.Damage("the empty name at byte 18472 is not a zero byte");
    }
    std::uint32_t offset_sum = 0;
    std::size_t next_name = Name_Area_Offset;
    const std::uint32_t empty_name = EtherCAT_Bank_Address + EtherCAT_Empty_Name_Offset;
    for (std::size_t k = 0; k < EtherCAT_Bank_Capacity; ++k) {
        const std::size_t at = EtherCAT_Header_Size + k * EtherCAT_Entry_Size;
        const std::string entry = "entry " + Decimal_Text(static_cast<std::int64_t>(k));
        if (k >= count) {
            for (std::size_t i = 0; i < EtherCAT_Entry_Size; ++i) {
                if (b[at + i] != 0) {
                    d.Damage(entry + " lies beyond the entries in use but is not all zero");
                    break;
                }
            }
            continue;
        }
        const std::uint8_t code = b[at];
        const std::uint8_t length = b[at + 1];
        const std::uint32_t name_length = Get_U32(b, at + 28);
        const std::uint32_t name_address = Get_U32(b, at + 32);
        const std::size_t type_slot = code - 1u;
        const std::string type = code >= 1 && code <= VarType.size()
                                     ? std::string(VarType[type_slot])
                                     : "code " + Decimal_Text(code);
        const EtherCAT_Type fixed = EtherCAT_Type_Code(type);
        if (code > VarType.size() || (fixed.fixed_length > 0 && fixed.fixed_length != length)) {
            d.Damage(entry + " has type code " + Decimal_Text(code) + " with length " +
                     Decimal_Text(length));
        }
        if (b[at + 2] != 1 || b[at + 3] != 0 || Get_U32(b, at + 4) != 0 ||
            Get_U32(b, at + 8) != k || Get_U32(b, at + 12) != 0) {
            d.Damage(entry + " is in use, but its access, bit address, position, subindex or "
                             "entry index is not 1, 0, 0, its number and 0");
        }
        if (Get_U32(b, at + 16) != offset_sum) {
            d.Damage(entry + " has the offset " + Decimal_Text(Get_U32(b, at + 16)) +
                     ", but the lengths before it add up to " + Decimal_Text(offset_sum));
        }
        offset_sum += length;
        std::string name;
        if (name_length == 0) {
            if (name_address != empty_name) {
                d.Damage(entry + " has no name, but its name address is not 0xA4828");
            }
        } else if (name_address != EtherCAT_Bank_Address + next_name ||
                   next_name + name_length >= b.size() || b[next_name + name_length] != 0) {
            d.Damage(entry + "'s name (address " + Hex(name_address, 5) + ", " +
                     Decimal_Text(name_length) +
                     " bytes) does not lie where the names before "
                     "it end, or runs past the end of the file");
        } else {
            name.assign(reinterpret_cast<const char*>(b.data()) + next_name, name_length);
            if (!Xml_Text_Storable(name)) {
                d.Damage(entry + "'s name is not text that the configuration file can hold");
            }
            next_name += name_length + 1;
        }
        d.Add(at, entry + " type", type);
        d.Add(at + 1, entry + " length", Decimal_Text(length));
        d.Add(at + 16, entry + " offset", Decimal_Text(Get_U32(b, at + 16)));
        d.Add(at + 20, entry + " initial value", Init_Value_Text(code, b.subspan(at + 20, 8)));
        d.Add(at + 28, entry + " name", name);
    }
    if (next_name != b.size()) {
        d.Damage("the file is " + Decimal_Text(static_cast<std::int64_t>(b.size())) +
                 " bytes long, but its names end at byte " +
                 Decimal_Text(static_cast<std::int64_t>(next_name)));
    }
}

const char* Bank_Title(int bank) {
    return bank == 1 ? "parameter bank" : bank == 2 ? "NMEA bank" : "EtherCAT bank";
}

} // namespace

int Recognise_Bank(std::span<const std::uint8_t> bytes) {
    if (bytes.size() == Parameter_Bank_Size) {
        return 1;
    }
    if (bytes.size() == NMEA_Bank_Size) {
        return 2;
    }
    return bytes.size() >= Name_Area_Offset && bytes.size() <= Bank_Buffer_Size ? 3 : 0;
}

Result<Bank_Dump> Dump_Bank(std::span<const std::uint8_t> bytes, int bank,
                            const std::filesystem::path& path) {
    const int recognised = Recognise_Bank(bytes);
    if (bank == 0) {
        if (recognised == 0) {
            return Failure::Text(Msg_Dump_Unknown_Bank).literal(Path_Utf8(path));
        }
        bank = recognised;
    }
    if (recognised != bank) {
        return Failure::Text(Msg_Dump_Damaged)
            .literal(Path_Utf8(path) + ": " +
                     Decimal_Text(static_cast<std::int64_t>(bytes.size())) +
                     " bytes is not the size of the " + Bank_Title(bank));
    }
    Decoder decoder(bytes);
    if (bank == 1) {
        Decode_Parameter_Bank(decoder);
    } else if (bank == 2) {
        Decode_NMEA_Bank(decoder);
    } else {
        Decode_EtherCAT_Bank(decoder);
    }
    if (decoder.damage()) {
        return Failure::Text(Msg_Dump_Damaged).literal(Path_Utf8(path) + ": " + *decoder.damage());
    }
    decoder.dump().Bank = bank;
    decoder.dump().Size = bytes.size();
    return decoder.dump();
}

std::string Dump_Text(const Bank_Dump& dump) {
    std::string out = "bank" + Decimal_Text(dump.Bank) + ".bin: " + Bank_Title(dump.Bank) + ", " +
                      Decimal_Text(static_cast<std::int64_t>(dump.Size)) + " bytes\n";
    for (const Dump_Field& f : dump.Fields) {
        out += Hex(f.Offset, 4) + "  " + f.Name + ": " + f.Value + "\n";
    }
    return out;
}

std::string Dump_Json(const Bank_Dump& dump) {
    std::string out = "{\n  \"bank\": " + Decimal_Text(dump.Bank) +
                      ",\n  \"size\": " + Decimal_Text(static_cast<std::int64_t>(dump.Size)) +
                      ",\n  \"fields\": [";
    for (std::size_t i = 0; i < dump.Fields.size(); ++i) {
        const Dump_Field& f = dump.Fields[i];
        out += std::string(i == 0 ? "\n" : ",\n") +
               "    {\"offset\": " + Decimal_Text(static_cast<std::int64_t>(f.Offset)) +
               ", \"field\": " + Json_String(f.Name) + ", \"value\": " + Json_String(f.Value) + "}";
    }
    return out + "\n  ]\n}\n";
}

} // namespace vellicor

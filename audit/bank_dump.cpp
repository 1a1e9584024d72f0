/*
 * Turns the raw bytes of a bank file into a list of named, readable values, or into one reason why
 * the file is damaged. Dump_Bank first settles the bank by the file's size, then runs the decoder
 * for that bank, which puts fields and damage into a shared Decoder. The decoders read at fixed
 * offsets without checking bounds, so the size check has to come before them. They carry on after
 * damage, but Dump_Bank hands out the fields only if none was recorded. Dump_Text and Dump_Json
 * then render the finished list.
 */
#include "audit/bank_dump.hpp"

#include "audit/json_text.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "comm/pargen_settings.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "image/bank_bytes.hpp"
#include "image/bank_files.hpp"
#include "image/bank_layout.hpp"
#include "image/ethercat_bank.hpp"
#include "image/nmea_bank.hpp"
#include "image/parameter_bank.hpp"
#include "nmea/nmea_catalogue.hpp"
#include "nmea/nmea_listener.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <optional>

namespace vellicor {
namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint16_t U16(Bytes bytes, std::size_t offset) {
    // The low byte comes first: 0x70 0x11 is 0x1170, or 4464. The caller must make sure that both
    // bytes exist.
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::string Hex(std::uint64_t value, int digits) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Writes exactly `digits` digits, from the highest down, padding with zeros: Hex(0x28, 4) is
    // "0x0028". Higher digits of a larger value are dropped, so the caller picks a width that
    // fits.
    for (int i = digits - 1; i >= 0; --i) {
        out += hex[(value >> (4 * i)) & 0xFu];
    }
    return "0x" + out;
}

std::string Dotted(Bytes bytes, std::size_t offset) {
    // The four bytes are printed in file order, so C0 A8 00 0A reads 192.168.0.10.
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
    // A field of the layout, `base` bytes into the file, its name after `prefix`.
    void Add(const Bank_Field& field, std::string value, std::size_t base = 0,
             const std::string& prefix = {}) {
        // `base` is 0 for fields placed from the start of the file. For a record or entry it is
        // where that one starts, so the listed offset always counts from the start of the file.
        Add(base + field.Offset, prefix + std::string(field.Name), std::move(value));
    }
    void U32_Field(const Bank_Field& field) {
        // Takes no base, so it suits only fields whose offset counts from the start of the file.
        Add(field, Decimal_Text(Get_U32(bytes_, field.Offset)));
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
    // A view, not a copy: the caller's bytes must outlive the decoder.
    Bytes bytes_;
    Bank_Dump dump_;
    // Empty as long as no check has failed; Dump_Bank takes that as success.
    std::optional<std::string> damage_;
};

void Decode_Parameter_Bank(Decoder& d) {
    const Parameter_Bank_Fields& f = Parameter_Field;
    const Bytes b = d.bytes();
    const std::uint32_t sum = Parameter_Bank_Checksum(b);
    const std::uint32_t checksum = Get_U32(b, f.Checksum.Offset);
    // Only the first damage is kept, so the order of the checks decides what the user reads. With
    // the checksum first, a mismatch there hides the more specific reasons below.
    if (checksum != sum) {
        d.Damage("the checksum at " + Hex(f.Checksum.Offset, 3) + " is " + Decimal_Text(checksum) +
                 ", but the bytes before it add up to " + Decimal_Text(sum));
    }
    d.Add(f.IP, Dotted(b, f.IP.Offset));
    d.Add(f.Mask, Dotted(b, f.Mask.Offset));
    // All bits set stands for no gateway. The comparison works in either byte order, as all four
    // bytes are equal.
    d.Add(f.Gateway, Get_U32(b, f.Gateway.Offset) == 0xFFFFFFFFu ? "none (255.255.255.255)"
                                                                 : Dotted(b, f.Gateway.Offset));
    d.Add(f.Application_Port, Decimal_Text(U16(b, f.Application_Port.Offset)));
    d.U32_Field(f.RS232_Baud);
    const std::uint8_t parity = b[f.RS232_Parity.Offset];
    // A parity outside the list is shown as its number, because the list must not be indexed with
    // it; the check below then records the damage.
    d.Add(f.RS232_Parity,
          parity < Parity_List.size() ? std::string(Parity_List[parity]) : Decimal_Text(parity));
    if (parity >= Parity_List.size()) {
        d.Damage("the RS232 parity " + Decimal_Text(parity) + " is none of 0, 1 and 2");
    }
    d.Add(f.RS232_Stop_Bits, Decimal_Text(b[f.RS232_Stop_Bits.Offset]));
    // Bit 0 is the cable and bit 1 is Wi-Fi: 2 reads "cable off, Wi-Fi on".
    const std::uint16_t dhcp = U16(b, f.DHCP_Flags.Offset);
    d.Add(f.DHCP_Flags, std::string((dhcp & 1u) != 0 ? "cable on" : "cable off") +
                            ((dhcp & 2u) != 0 ? ", Wi-Fi on" : ", Wi-Fi off"));
    std::string host;
    const std::size_t host_at = f.Host_Name.Offset;
    // Stops at the first zero byte or at the end of the field, so a name without a terminator
    // cannot lead into the next field.
    for (std::size_t i = 0; i < f.Host_Name.Size && b[host_at + i] != 0; ++i) {
        // One byte per character: the low 8 bits of its code (Latin-1).
        Append_Utf8(host, b[host_at + i]);
    }
    // The field's last byte must be zero even when the name ends earlier, which limits a name to
    // one byte less than the field.
    if (b[f.Host_Name.End() - 1] != 0) {
        d.Damage("the host name at " + Hex(host_at, 3) + " has no terminating zero byte");
    }
    d.Add(f.Host_Name, host);
    d.Add(f.Primary_DNS, Dotted(b, f.Primary_DNS.Offset));
    d.Add(f.Secondary_DNS, Dotted(b, f.Secondary_DNS.Offset));
    const std::uint32_t ethercat_start = Get_U32(b, f.EtherCAT_Bank_Start.Offset);
    const std::uint32_t nmea_start = Get_U32(b, f.NMEA_Bank_Start.Offset);
    d.Add(f.EtherCAT_Bank_Start, Hex(ethercat_start, 5));
    d.Add(f.NMEA_Bank_Start, Hex(nmea_start, 5));
    d.U32_Field(f.NMEA_Count);
    d.Add(f.Serial_Port_Mask, Hex(b[f.Serial_Port_Mask.Offset], 2));
    d.Add(f.Checksum, Decimal_Text(checksum));
    if (Get_U32(b, f.NMEA_Count.Offset) > NMEA_Bank_Capacity) {
        d.Damage("the count of NMEA listener records exceeds " +
                 Decimal_Text(static_cast<std::int64_t>(NMEA_Bank_Capacity)));
    }
    // Both banks have fixed places, so the stored addresses must equal the constants exactly.
    if (ethercat_start != EtherCAT_Bank_Address || nmea_start != NMEA_Bank_Address) {
        d.Damage("the bank addresses at " + Hex(f.EtherCAT_Bank_Start.Offset, 3) + " and " +
                 Hex(f.NMEA_Bank_Start.Offset, 3) + " are not " + Hex(EtherCAT_Bank_Address, 5) +
                 " and " + Hex(NMEA_Bank_Address, 5));
    }
}

void Decode_NMEA_Bank(Decoder& d) {
    const NMEA_Record_Fields& f = NMEA_Record_Field;
    const Bytes b = d.bytes();
    bool unused_seen = false;
    // Visits every slot of the bank, not just as many as some count says, so that leftovers behind
    // the last record are found too.
    for (std::size_t slot = 0; slot < NMEA_Bank_Capacity; ++slot) {
        const std::size_t at = slot * NMEA_Bank_Item_Size;
        const Bytes r = b.subspan(at, NMEA_Bank_Item_Size);
        const std::string record = "record " + Decimal_Text(static_cast<std::int64_t>(slot));
        const int sentence = U16(r, f.Sentence_No.Offset);
        if (sentence == 0) {
            // Sentence number 0 marks a free slot. From here on a used slot is damage: with slots
            // 0 and 2 used and slot 1 free, record 2 is reported.
            unused_seen = true;
            if (std::any_of(r.begin(), r.end(), [](std::uint8_t byte) { return byte != 0; })) {
                d.Damage(record + " is unused (sentence 0) but holds other bytes");
            }
            continue;
        }
        if (unused_seen) {
            d.Damage(record + " follows an unused record: records fill the bank without gaps");
        }
        const int field = r[f.Field_No.Offset];
        // Fetched before the checks because the field name below needs it as well. Field numbers
        // count from 0, so a sentence with 5 fields accepts 0 to 4.
        const std::span<const TFieldSentence> fields = Sentence_Fields(sentence);
        if (!Sentence_Supported(sentence)) {
            d.Damage(record + " names sentence " + Decimal_Text(sentence) +
                     ", which is no supported catalogue sentence");
        } else if (static_cast<std::size_t>(field) >= fields.size()) {
            d.Damage(record + " names field " + Decimal_Text(field) + " of a sentence with " +
                     Decimal_Text(static_cast<std::int64_t>(fields.size())) + " fields");
        }
        const std::uint8_t serial = r[f.Serial_Code.Offset];
        const std::uint8_t post = r[f.Post_Ope.Offset];
        const std::uint8_t swap = r[f.Swap_Flags.Offset];
        const std::uint8_t index = r[f.Index.Offset];
        const Bytes reserved = r.subspan(f.Reserved.Offset, f.Reserved.Size);
        // The mask leaves only bits 0 and 1 for the swap flags: 3 passes, 4 does not. The reserved
        // bytes must all be zero.
        if (serial >= SerialChannel_Names.size() || post >= PostOpe_Names.size() ||
            (swap & 0xFCu) != 0 ||
            std::any_of(reserved.begin(), reserved.end(), [](std::uint8_t x) { return x != 0; })) {
            d.Damage(record + " holds a serial code, post-operation, swap flag or reserved byte "
                              "outside its values");
        }
        // An Index of 0 is accepted for every field; another value needs a field that has an index
        // range.
        if (index != 0 && !Index_Range_Of(sentence, field)) {
            d.Damage(record + " holds an Index for a field that takes none");
        }
        // The fields are added even for a damaged record, so each lookup below checks its range
        // and falls back to the plain number or "?".
        const std::string prefix = record + " ";
        d.Add(
            f.Sentence_No,
            Decimal_Text(sentence) + " " +
                (sentence <= NMEA_Sentence_Count
                     ? std::string(NMEA_Sentence_Table[static_cast<std::size_t>(sentence - 1)].Name)
                     : std::string("?")),
            at, prefix);
        d.Add(f.Position, Decimal_Text(U16(r, f.Position.Offset)), at, prefix);
        d.Add(f.Serial_Code,
              serial < SerialChannel_Names.size() ? std::string(SerialChannel_Names[serial])
                                                  : Decimal_Text(serial),
              at, prefix);
        d.Add(f.Field_No,
              Decimal_Text(field) + " " +
                  (static_cast<std::size_t>(field) < fields.size()
                       ? fields[static_cast<std::size_t>(field)].Field
                       : std::string("?")),
              at, prefix);
        d.Add(f.Post_Ope,
              post < PostOpe_Names.size() ? std::string(PostOpe_Names[post]) : Decimal_Text(post),
              at, prefix);
        // The two flags are shown separately: 0 gives "-, -", 1 gives "all, -" and 3 gives "all,
        // 16".
        d.Add(f.Swap_Flags,
              std::string((swap & 1u) != 0 ? "all" : "-") + ((swap & 2u) != 0 ? ", 16" : ", -"), at,
              prefix);
        d.Add(f.Index, Decimal_Text(index), at, prefix);
    }
}

void Decode_EtherCAT_Bank(Decoder& d) {
    const EtherCAT_Header_Fields& h = EtherCAT_Header_Field;
    const EtherCAT_Entry_Fields& f = EtherCAT_Entry_Field;
    const Bytes b = d.bytes();
    std::string config;
    for (std::size_t i = 0; i < h.Config_Bytes.Size; ++i) {
        // Hex puts "0x" before each byte; cutting it off joins the bytes into one run of digit
        // pairs.
        config += Hex(b[h.Config_Bytes.Offset + i], 2).substr(2);
    }
    d.Add(h.Config_Bytes, config);
    d.Add(h.Node_Address, Decimal_Text(U16(b, h.Node_Address.Offset)));
    d.Add(h.Vendor_ID, Hex(Get_U32(b, h.Vendor_ID.Offset), 8));
    d.Add(h.Product_Code, Hex(Get_U32(b, h.Product_Code.Offset), 8));
    d.U32_Field(h.Revision_Number);
    d.U32_Field(h.Serial_Number);
    const std::uint32_t count = Get_U32(b, h.Entry_Count.Offset);
    d.U32_Field(h.Entry_Count);
    const std::uint32_t first_entry = Get_U32(b, h.First_Entry.Offset);
    d.Add(h.First_Entry, Hex(first_entry, 5));
    // Addresses stored in this bank are not file offsets: they include the bank's own start
    // address, which has to be added to an offset before the two are compared.
    const std::uint32_t expected_first = EtherCAT_Bank_Address + EtherCAT_Header_Size;
    if (first_entry != expected_first) {
        d.Damage("the address of entry 0 is not " + Hex(expected_first, 5));
    }
    // Too large a count cannot cause reads past the table, because the loop below runs to the
    // capacity and not to this count.
    if (count > EtherCAT_Bank_Capacity) {
        d.Damage("the bank claims " + Decimal_Text(count) + " entries, but holds " +
                 Decimal_Text(static_cast<std::int64_t>(EtherCAT_Bank_Capacity)));
    }
    if (b[EtherCAT_Empty_Name_Offset] != 0) {
        d.Damage("the empty name at byte " +
                 Decimal_Text(static_cast<std::int64_t>(EtherCAT_Empty_Name_Offset)) +
                 " is not a zero byte");
    }
    // The two running totals rebuild what the stored offsets and name addresses must be. Entries
    // of length 2, 4 and 1 must have the offsets 0, 2 and 6.
    std::uint32_t offset_sum = 0;
    // Names lie one after another from here on, each followed by a zero byte, in the order of
    // their entries.
    std::size_t next_name = EtherCAT_Name_Area_Offset;
    const std::uint32_t empty_name = EtherCAT_Bank_Address + EtherCAT_Empty_Name_Offset;
    for (std::size_t k = 0; k < EtherCAT_Bank_Capacity; ++k) {
        const std::size_t at = EtherCAT_Header_Size + k * EtherCAT_Entry_Size;
        const Bytes e = b.subspan(at, EtherCAT_Entry_Size);
        const std::string entry = "entry " + Decimal_Text(static_cast<std::int64_t>(k));
        // Slots behind the used ones must be all zero and give no fields.
        if (k >= count) {
            if (std::any_of(e.begin(), e.end(), [](std::uint8_t x) { return x != 0; })) {
                d.Damage(entry + " lies beyond the entries in use but is not all zero");
            }
            continue;
        }
        const std::uint8_t code = e[f.Data_Type.Offset];
        const std::uint8_t length = e[f.Length.Offset];
        const std::uint32_t offset = Get_U32(e, f.Offset.Offset);
        const std::uint32_t name_length = Get_U32(e, f.Name_Length.Offset);
        const std::uint32_t name_address = Get_U32(e, f.Name_Address.Offset);
        // For code 0 this wraps to a huge number, which does no harm because the index is used
        // only after the code has been found within 1 to the size of the list.
        const std::size_t type_slot = code - 1u;
        const std::string type = code >= 1 && code <= VarType.size()
                                     ? std::string(VarType[type_slot])
                                     : "code " + Decimal_Text(code);
        const EtherCAT_Type fixed = EtherCAT_Type_Code(type);
        // A type with a fixed length must store that length; a fixed length of 0 leaves the stored
        // one unchecked.
        if (code > VarType.size() || (fixed.fixed_length > 0 && fixed.fixed_length != length)) {
            d.Damage(entry + " has type code " + Decimal_Text(code) + " with length " +
                     Decimal_Text(length));
        }
        // The subindex repeats the entry's own number, counted from 0; the other values here are
        // the same for every used entry.
        if (e[f.Access.Offset] != 1 || e[f.Bit_Address.Offset] != 0 ||
            Get_U32(e, f.Position.Offset) != 0 || Get_U32(e, f.Subindex.Offset) != k ||
            Get_U32(e, f.Entry_Index.Offset) != 0) {
            d.Damage(entry + " is in use, but its access, bit address, position, subindex or "
                             "entry index is not 1, 0, 0, its number and 0");
        }
        if (offset != offset_sum) {
            d.Damage(entry + " has the offset " + Decimal_Text(offset) +
                     ", but the lengths before it add up to " + Decimal_Text(offset_sum));
        }
        // Adds the stored length even after a wrong offset, so the expected offsets depend on the
        // lengths alone.
        offset_sum += length;
        std::string name;
        // An entry without a name points at the one shared zero byte in front of the name area and
        // takes no room there.
        if (name_length == 0) {
            if (name_address != empty_name) {
                d.Damage(entry + " has no name, but its name address is not " + Hex(empty_name, 5));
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
        const std::string prefix = entry + " ";
        d.Add(f.Data_Type, type, at, prefix);
        d.Add(f.Length, Decimal_Text(length), at, prefix);
        d.Add(f.Offset, Decimal_Text(offset), at, prefix);
        d.Add(f.Init_Value,
              Init_Value_Text(code, e.subspan(f.Init_Value.Offset, f.Init_Value.Size)), at, prefix);
        // Listed at the place of the entry's address field, not where the text itself lies, so the
        // offsets of an entry stay together.
        d.Add(at + f.Name_Address.Offset, prefix + "name", name);
    }
    // Nothing may follow the last name. Without any names the file ends exactly where the name
    // area would begin, which is also the smallest size that Recognise_Bank accepts for this bank.
    if (next_name != b.size()) {
        d.Damage("the file is " + Decimal_Text(static_cast<std::int64_t>(b.size())) +
                 " bytes long, but its names end at byte " +
                 Decimal_Text(static_cast<std::int64_t>(next_name)));
    }
}

const char* Bank_Title(int bank) {
    return bank == 1 ? "parameter bank" : bank == 2 ? "NMEA bank" : "EtherCAT bank";
}

std::string Real_Text(float value) {
    char text[32];
    // This form of to_chars gives the shortest text that reads back as the same float, such as
    // "1.5". It writes no terminating zero, so the end has to come from result.ptr.
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    return std::string(text, result.ptr);
}

} // namespace

std::string Init_Value_Text(std::uint8_t code, std::span<const std::uint8_t> value) {
    // Read before the code is looked at, so `value` needs at least four bytes even for types of
    // one byte.
    const std::uint32_t low = Get_U32(value, 0);
    switch (code) {
    case 1:
        // Only the lowest bit counts: 1 and 3 both give "1".
        return Decimal_Text(value[0] & 1);
    case 2:
        // The cast brings back the sign: byte 0xFE gives "-2" here but "254" under code 5.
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
        // Takes the same 32 bits as a float without converting the number: 0x3FC00000 becomes 1.5.
        return Real_Text(std::bit_cast<float>(low));
    default:
        return "";
    }
}

int Recognise_Bank(std::span<const std::uint8_t> bytes) {
    if (bytes.size() == Parameter_Bank_Size) {
        return 1;
    }
    if (bytes.size() == NMEA_Bank_Size) {
        return 2;
    }
    // The two exact sizes above are smaller than this range, so no size fits two banks.
    return bytes.size() >= EtherCAT_Name_Area_Offset && bytes.size() <= Bank_Buffer_Size ? 3 : 0;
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
    // Reached with a bank named by the caller. A wrong size then counts as damage to that bank,
    // even if it would fit another one or none at all.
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
    // A single damage discards all fields, so a caller never gets a partly trustworthy list.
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
        // Four digits are enough as names are listed at their entry's address field, which lies in
        // front of the name area at 18473 (0x4829).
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
        // The comma goes before each field except the first, so none is left at the end and an
        // empty list is still valid JSON. Offsets are decimal here, while Dump_Text writes them in
        // hexadecimal.
        out += std::string(i == 0 ? "\n" : ",\n") +
               "    {\"offset\": " + Decimal_Text(static_cast<std::int64_t>(f.Offset)) +
               ", \"field\": " + Json_String(f.Name) + ", \"value\": " + Json_String(f.Value) + "}";
    }
    return out + "\n  ]\n}\n";
}

} // namespace vellicor

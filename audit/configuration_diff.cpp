#include "audit/configuration_diff.hpp"

#include "audit/bank_dump.hpp"
#include "audit/configuration_view.hpp"
#include "audit/json_text.hpp"
#include "base/text_rules.hpp"
#include "comm/pargen_keys.hpp"
#include "comm/pargen_settings.hpp"
#include "ethercat/esi_text.hpp"
#include "image/bank_files.hpp"
#include "image/bank_layout.hpp"
#include "image/ethercat_bank.hpp"
#include "lang/lang_strings.hpp"
#include "nmea/nmea_catalogue.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>

namespace vellicor {
namespace {

namespace Key = ParGen_Key;

// The keys the banks and the ESI file never read: the RS485 port and the RS232 switch play no
// part in this model, and the Wi-Fi flag is false after every load.
const std::set<std::string_view> Keys_Not_Read = {Key::Eth_Conn_DHCP_WiFi, Key::RS232_ENABLE,
                                                  Key::RS485_1_ENABLE,     Key::RS485_1_BAUDRATE,
                                                  Key::RS485_1_PARITY,     Key::RS485_1_STOP_BITS};
// Read only while DNS is on, and while the gateway is on.
const std::set<std::string_view> DNS_Keys = {
    Key::Eth_Conn_Primary_DNS1,   Key::Eth_Conn_Primary_DNS2,   Key::Eth_Conn_Primary_DNS3,
    Key::Eth_Conn_Primary_DNS4,   Key::Eth_Conn_Secondary_DNS1, Key::Eth_Conn_Secondary_DNS2,
    Key::Eth_Conn_Secondary_DNS3, Key::Eth_Conn_Secondary_DNS4};
const std::set<std::string_view> Gateway_Keys = {Key::Ethernet_GAT1, Key::Ethernet_GAT2,
                                                 Key::Ethernet_GAT3, Key::Ethernet_GAT4};

bool Key_Read(std::string_view key, const Configuration_View& view) {
    if (!view.Has_ParGen || Keys_Not_Read.contains(key)) {
        return false;
    }
    if (DNS_Keys.contains(key)) {
        return view.Settings.Eth_Conn_Enable_DNS;
    }
    return !Gateway_Keys.contains(key) || view.Settings.Ethernet_EN_GAT;
}

// A row, a bank or a file as named values: decoded as the device takes them, or the file's texts
// for what it never reads.
struct Named_Value {
    std::string Name;
    std::string Value;
    friend bool operator==(const Named_Value&, const Named_Value&) = default;
};
using Record = std::vector<Named_Value>;

// The values that differ, in A's order, then those only B has.
std::vector<Diff_Field> Changed_Fields(const Record& a, const Record& b) {
    std::map<std::string_view, const std::string*> in_a;
    std::map<std::string_view, const std::string*> in_b;
    for (const Named_Value& v : a) {
        in_a.emplace(v.Name, &v.Value);
    }
    for (const Named_Value& v : b) {
        in_b.emplace(v.Name, &v.Value);
    }
    std::vector<Diff_Field> fields;
    for (const Named_Value& v : a) {
        const auto other = in_b.find(v.Name);
        if (other == in_b.end()) {
            fields.push_back({v.Name, v.Value, std::nullopt});
        } else if (*other->second != v.Value) {
            fields.push_back({v.Name, v.Value, *other->second});
        }
    }
    for (const Named_Value& v : b) {
        if (!in_a.contains(v.Name)) {
            fields.push_back({v.Name, std::nullopt, v.Value});
        }
    }
    return fields;
}

// Every value of a row that only one side has.
std::vector<Diff_Field> All_Fields(const Record& record, bool of_a) {
    std::vector<Diff_Field> fields;
    for (const Named_Value& v : record) {
        fields.push_back({v.Name, of_a ? std::optional(v.Value) : std::nullopt,
                          of_a ? std::nullopt : std::optional(v.Value)});
    }
    return fields;
}

// What the NMEA bank makes of a compiled listener row.
Record Listener_Record(const Listener_View& l) {
    const NMEA_Listener_Decoded& d = l.Decoded;
    const auto serial = static_cast<std::size_t>(d.Serial_Code);
    Record record{
        {"Sentence",
         std::string(NMEA_Sentence_Table[static_cast<std::size_t>(d.Sentence_No - 1)].Name)},
        {"Data Field", Sentence_Fields(d.Sentence_No)[static_cast<std::size_t>(d.Field_No)].Field},
        {"Serial Channel", serial < SerialChannel_Names.size()
                               ? std::string(SerialChannel_Names[serial])
                               : Decimal_Text(d.Serial_Code)},
        {"Position", Decimal_Text(d.Position)}};
    if (d.Index) {
        record.push_back({"Index", Decimal_Text(*d.Index)});
    }
    record.push_back({"Post Ope", std::string(PostOpe_Names[d.Post_Ope])});
    record.push_back({"Swap All", (d.Swap_Flags & Swap_All_Bit) != 0 ? "Y" : "N"});
    record.push_back({"Swap 16", (d.Swap_Flags & Swap_16_Bit) != 0 ? "Y" : "N"});
    return record;
}

// A listener row the bank does not take, as its file holds it.
Record Listener_Texts(const Listener_View& l) {
    Record record;
    for (std::size_t k = 0; k < NMEA_Listener_Attributes.size(); ++k) {
        record.push_back({std::string(NMEA_Listener_Attributes[k]), l.Attributes[k]});
    }
    return record;
}

// What the EtherCAT bank and the ESI file make of a variable they take.
Record Variable_Record(const Variable_View& v) {
    return {{"Name", v.File.Name},
            {"Type", v.File.Type},
            {"Length", Decimal_Text(v.Decoded.Bank_Length)},
            {"Position",
             Decimal_Text(v.Position) + (v.Is_Bool() ? "." + Decimal_Text(v.Start_Bit) : "")},
            {"Init Value", Init_Value_Text(v.Decoded.Bank_Type.code, v.Decoded.Init_Value)}};
}

// A variable they do not take, as its file holds it.
Record Variable_Texts(const Variable_View& v) {
    return {{"Enable", v.File.Enable},
            {"Type", v.File.Type},
            {"Length", v.File.Length},
            {"Name", v.File.Name},
            {"InitValue", v.File.InitValue}};
}

// Two rows paired, or a row only one side has.
struct Pairing {
    std::optional<std::size_t> A;
    std::optional<std::size_t> B;
};

// The largest table the alignment fills (16 MiB); rows between the equal ends of longer
// sequences pair by their order.
constexpr std::size_t Align_Cells = std::size_t{1} << 22;

// Pairs two sequences as a line diff does: the longest run of equal elements in common, and
// between two equal ones the rest by order (the first pairs as changed, what is left over as
// removed or added).
template <class Equal>
std::vector<Pairing> Align(std::size_t n, std::size_t m, Equal equal) {
    std::size_t head = 0;
    while (head < n && head < m && equal(head, head)) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && equal(n - 1 - tail, m - 1 - tail)) {
        ++tail;
    }
    const std::size_t rows = n - head - tail;
    const std::size_t columns = m - head - tail;
    std::vector<std::pair<std::size_t, std::size_t>> matches;
    if (rows > 0 && columns > 0 && (rows + 1) * (columns + 1) <= Align_Cells) {
        // length(i, j): the longest common run of the middles from i and from j on.
        std::vector<std::uint32_t> lengths((rows + 1) * (columns + 1), 0);
        const auto length = [&](std::size_t i, std::size_t j) -> std::uint32_t& {
            return lengths[i * (columns + 1) + j];
        };
        for (std::size_t i = rows; i-- > 0;) {
            for (std::size_t j = columns; j-- > 0;) {
                length(i, j) = equal(head + i, head + j)
                                   ? length(i + 1, j + 1) + 1
                                   : std::max(length(i + 1, j), length(i, j + 1));
            }
        }
        for (std::size_t i = 0, j = 0; i < rows && j < columns;) {
            if (equal(head + i, head + j)) {
                matches.emplace_back(head + i, head + j);
                ++i;
                ++j;
            } else if (length(i + 1, j) >= length(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    std::vector<Pairing> pairs;
    std::size_t i = 0;
    std::size_t j = 0;
    for (; i < head; ++i, ++j) {
        pairs.push_back({i, j});
    }
    // Each stretch up to the next match (the equal tail last) pairs by order; it starts with
    // the match before it, whose two elements sit at the same step.
    matches.emplace_back(n - tail, m - tail);
    for (const auto& [match_a, match_b] : matches) {
        for (; i < match_a && j < match_b; ++i, ++j) {
            pairs.push_back({i, j});
        }
        for (; i < match_a; ++i) {
            pairs.push_back({i, std::nullopt});
        }
        for (; j < match_b; ++j) {
            pairs.push_back({std::nullopt, j});
        }
    }
    for (; i < n; ++i, ++j) {
        pairs.push_back({i, j});
    }
    return pairs;
}

std::string Row_Subject(int row) {
    return "row " + Decimal_Text(row);
}

// The rows of two sides paired by their records.
template <class View>
void Compare_Rows(const std::vector<const View*>& a, const std::vector<const View*>& b,
                  const char* section, Record (*record_of)(const View&),
                  std::vector<Diff_Entry>& entries) {
    std::vector<Record> records_a;
    std::vector<Record> records_b;
    for (const View* v : a) {
        records_a.push_back(record_of(*v));
    }
    for (const View* v : b) {
        records_b.push_back(record_of(*v));
    }
    const auto equal = [&](std::size_t i, std::size_t j) { return records_a[i] == records_b[j]; };
    for (const Pairing& p : Align(a.size(), b.size(), equal)) {
        if (p.A && p.B) {
            if (!equal(*p.A, *p.B)) {
                const int row_a = a[*p.A]->Row;
                const int row_b = b[*p.B]->Row;
                entries.push_back(
                    {section, "changed",
                     Row_Subject(row_a) + (row_a == row_b ? "" : " -> " + Decimal_Text(row_b)),
                     Changed_Fields(records_a[*p.A], records_b[*p.B])});
            }
        } else if (p.A) {
            entries.push_back(
                {section, "removed", Row_Subject(a[*p.A]->Row), All_Fields(records_a[*p.A], true)});
        } else {
            entries.push_back(
                {section, "added", Row_Subject(b[*p.B]->Row), All_Fields(records_b[*p.B], false)});
        }
    }
}

// The rows of `rows` for which `read_by_device` is `read`.
template <class View>
std::vector<const View*> Rows_Where(const std::vector<View>& rows,
                                    bool (View::*read_by_device)() const, bool read) {
    std::vector<const View*> chosen;
    for (const View& row : rows) {
        if ((row.*read_by_device)() == read) {
            chosen.push_back(&row);
        }
    }
    return chosen;
}

// True when every variable has a name of its own.
bool Names_Identify(const std::vector<const Variable_View*>& variables) {
    std::set<std::string_view> names;
    for (const Variable_View* v : variables) {
        if (v->File.Name.empty() || !names.insert(v->File.Name).second) {
            return false;
        }
    }
    return true;
}

// Variables are matched by name when the names identify them on both sides, so that a variable
// inserted above others shows as one addition (and the others as moved) rather than every row
// below it changed; by their records otherwise.
void Compare_Variables(const std::vector<const Variable_View*>& a,
                       const std::vector<const Variable_View*>& b,
                       std::vector<Diff_Entry>& entries) {
    if (!Names_Identify(a) || !Names_Identify(b)) {
        Compare_Rows(a, b, "variable", Variable_Record, entries);
        return;
    }
    std::map<std::string_view, const Variable_View*> names_a;
    std::map<std::string_view, const Variable_View*> names_b;
    for (const Variable_View* v : a) {
        names_a.emplace(v->File.Name, v);
    }
    for (const Variable_View* v : b) {
        names_b.emplace(v->File.Name, v);
    }
    for (const Variable_View* v : a) {
        const auto other = names_b.find(v->File.Name);
        if (other == names_b.end()) {
            entries.push_back(
                {"variable", "removed", v->File.Name, All_Fields(Variable_Record(*v), true)});
        } else if (std::vector<Diff_Field> fields =
                       Changed_Fields(Variable_Record(*v), Variable_Record(*other->second));
                   !fields.empty()) {
            entries.push_back({"variable", "changed", v->File.Name, std::move(fields)});
        }
    }
    for (const Variable_View* v : b) {
        if (!names_a.contains(v->File.Name)) {
            entries.push_back(
                {"variable", "added", v->File.Name, All_Fields(Variable_Record(*v), false)});
        }
    }
}

// The bank files and the ESI text of one configuration, or the build's refusal.
struct Image {
    // Bank_Count entries after a build that went through, none after a refusal; look at `refusal`
    // before indexing.
    std::vector<std::vector<std::uint8_t>> banks;
    std::string esi;
    // Empty means that the build went through.
    std::string refusal;
};

Image Build_Image(const Image_Sources& files, char decimal_separator) {
    Image image;
    Image_Build build;
    // Both configurations have their messages composed from the same default strings, so equal
    // refusals compare as equal text.
    const Lang_Strings english;
    if (Status built = build.Build_Banks(files, decimal_separator); !built) {
        image.refusal = Compose_Message(built.error(), english);
        return image;
    }
    for (std::size_t n = 1; n <= Bank_Count; ++n) {
        // The build numbers its banks from 1 while the vector counts from 0, so bank 1 lands in
        // banks[0]. The bytes are copied because `build` ends with this function.
        const auto bytes = build.Bank(n);
        image.banks.emplace_back(bytes.begin(), bytes.end());
    }
    Result<ESI_Data> esi = Load_ESI_Data(files.File_ParGen, files.File_EtherCAT_Slave);
    // A failure here is not a refusal: the message stands in for the ESI text, and the comparison
    // of the banks still takes place.
    image.esi = esi ? ESI_Text(esi.value()) : Compose_Message(esi.error(), english);
    return image;
}

std::optional<std::string> Value_At(const std::vector<std::string>& values, std::size_t k) {
    return k < values.size() ? std::optional(values[k]) : std::nullopt;
}

// The fields of bank `bank` that differ, by the dump's decoding; the first byte that differs,
// named by the bank's layout, where no decoded field shows it.
std::vector<Diff_Field> Bank_Fields(int bank, const std::vector<std::uint8_t>& a,
                                    const std::vector<std::uint8_t>& b) {
    const auto record = [bank](const std::vector<std::uint8_t>& bytes) {
        Record fields;
        if (Result<Bank_Dump> dump = Dump_Bank(bytes, bank, {}); dump) {
            for (Dump_Field& f : dump.value().Fields) {
                fields.push_back({std::move(f.Name), std::move(f.Value)});
            }
        }
        return fields;
    };
    std::vector<Diff_Field> fields = Changed_Fields(record(a), record(b));
    if (fields.empty()) {
        const std::size_t at = static_cast<std::size_t>(
            std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
        const auto byte = [at](const std::vector<std::uint8_t>& bytes) {
            return at < bytes.size() ? std::optional(Decimal_Text(bytes[at])) : std::nullopt;
        };
        fields.push_back({"byte " + Decimal_Text(static_cast<std::int64_t>(at)) + " (" +
                              Bank_Byte_Field(bank, at) + ")",
                          byte(a), byte(b)});
    }
    return fields;
}

// The lines of a text, without their line ends (CR LF in the ESI file).
std::vector<std::string> Lines_Of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::size_t cr = end > start && text[end - 1] == '\r' ? 1 : 0;
        lines.push_back(text.substr(start, end - start - cr));
        start = end + 1;
    }
    return lines;
}

// The first line of the ESI texts that differs.
Diff_Field First_Line_Differing(const std::string& a, const std::string& b) {
    const std::vector<std::string> lines_a = Lines_Of(a);
    const std::vector<std::string> lines_b = Lines_Of(b);
    std::size_t k = 0;
    while (k < lines_a.size() && k < lines_b.size() && lines_a[k] == lines_b[k]) {
        ++k;
    }
    return {"line " + Decimal_Text(static_cast<std::int64_t>(k + 1)), Value_At(lines_a, k),
            Value_At(lines_b, k)};
}

void Compare_Images(const Image& a, const Image& b, std::vector<Diff_Entry>& entries) {
    if (!a.refusal.empty() || !b.refusal.empty()) {
        if (a.refusal != b.refusal) {
            const auto side = [](const std::string& refusal) {
                return refusal.empty() ? std::nullopt : std::optional(refusal);
            };
            entries.push_back(
                {"image", "differs", "build", {{"refusal", side(a.refusal), side(b.refusal)}}});
        }
        return;
    }
    for (std::size_t n = 0; n < Bank_Count; ++n) {
        if (a.banks[n] != b.banks[n]) {
            entries.push_back({"image", "differs", std::string(Bank_File_Names[n]),
                               Bank_Fields(static_cast<int>(n + 1), a.banks[n], b.banks[n])});
        }
    }
    if (a.esi != b.esi) {
        entries.push_back({"image", "differs", "ESI file", {First_Line_Differing(a.esi, b.esi)}});
    }
}

std::string Side_Text(const std::optional<std::string>& value) {
    return value ? *value : "(none)";
}

std::string Entry_Line(const Diff_Entry& e) {
    std::string line = e.Section + " " + e.Subject + " " + e.Change;
    for (std::size_t k = 0; k < e.Fields.size(); ++k) {
        const Diff_Field& f = e.Fields[k];
        line += k == 0 ? ": " : "; ";
        if (f.Name != e.Subject) { // a setting's one field is the setting itself
            line += f.Name + " ";
        }
        line += e.Change == "added"     ? Side_Text(f.B)
                : e.Change == "removed" ? Side_Text(f.A)
                                        : Side_Text(f.A) + " -> " + Side_Text(f.B);
    }
    return line + "\n";
}

std::string Json_Side(const std::optional<std::string>& value) {
    return value ? Json_String(*value) : "null";
}

std::string Json_Entries(const std::vector<Diff_Entry>& entries) {
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Diff_Entry& e = entries[i];
        out += std::string(i == 0 ? "\n" : ",\n") + "    {\"section\": " + Json_String(e.Section) +
               ", \"change\": " + Json_String(e.Change) +
               ", \"subject\": " + Json_String(e.Subject) + ", \"fields\": [";
        for (std::size_t k = 0; k < e.Fields.size(); ++k) {
            const Diff_Field& f = e.Fields[k];
            out += std::string(k == 0 ? "" : ", ") + "{\"field\": " + Json_String(f.Name) +
                   ", \"a\": " + Json_Side(f.A) + ", \"b\": " + Json_Side(f.B) + "}";
        }
        out += "]}";
    }
    return out + (entries.empty() ? "]" : "\n  ]");
}

} // namespace

Result<Configuration_Diff> Diff_Configurations(const Image_Sources& a, const Image_Sources& b,
                                               char decimal_separator) {
    Result<Configuration_View> left = Read_Configuration(a, decimal_separator);
    if (!left) {
        return left.error();
    }
    Result<Configuration_View> right = Read_Configuration(b, decimal_separator);
    if (!right) {
        return right.error();
    }
    const Configuration_View& view_a = left.value();
    const Configuration_View& view_b = right.value();
    Configuration_Diff diff;

    const std::vector<ParGen_Key_Text> keys_a = ParGen_Key_Texts(view_a.Settings);
    const std::vector<ParGen_Key_Text> keys_b = ParGen_Key_Texts(view_b.Settings);
    for (std::size_t k = 0; k < keys_a.size(); ++k) {
        const std::string_view key = keys_a[k].Key;
        if (keys_a[k].Text != keys_b[k].Text) {
            // Read by either side, it makes a difference for the device.
            const bool read = Key_Read(key, view_a) || Key_Read(key, view_b);
            (read ? diff.Entries : diff.Not_Read)
                .push_back({"setting",
                            "changed",
                            std::string(key),
                            {{std::string(key), keys_a[k].Text, keys_b[k].Text}}});
        }
    }
    if (view_a.Has_ParGen != view_b.Has_ParGen) {
        diff.Entries.push_back({"setting",
                                view_a.Has_ParGen ? "removed" : "added",
                                std::string(ParGen_File_Name),
                                {}});
    }
    const auto listeners = [](const Configuration_View& view, bool read) {
        return Rows_Where(view.Listeners, &Listener_View::Compiled, read);
    };
    const auto variables = [](const Configuration_View& view, bool read) {
        return Rows_Where(view.Variables, &Variable_View::Taken, read);
    };
    Compare_Rows(listeners(view_a, true), listeners(view_b, true), "listener", Listener_Record,
                 diff.Entries);
    Compare_Variables(variables(view_a, true), variables(view_b, true), diff.Entries);
    Compare_Rows(listeners(view_a, false), listeners(view_b, false), "listener", Listener_Texts,
                 diff.Not_Read);
    Compare_Rows(variables(view_a, false), variables(view_b, false), "variable", Variable_Texts,
                 diff.Not_Read);

    std::vector<Diff_Entry> image;
    Compare_Images(Build_Image(a, decimal_separator), Build_Image(b, decimal_separator), image);
    diff.Same_For_Device = image.empty();
    diff.Entries.insert(diff.Entries.end(), image.begin(), image.end());
    return diff;
}

std::string Diff_Text(const Configuration_Diff& diff) {
    std::string out;
    for (const Diff_Entry& e : diff.Entries) {
        out += Entry_Line(e);
    }
    if (!diff.Not_Read.empty()) {
        out += "Not read by the device (no byte of the banks or the ESI file comes from these):\n";
        for (const Diff_Entry& e : diff.Not_Read) {
            out += "  " + Entry_Line(e);
        }
    }
    return out + (diff.Same_For_Device ? "The device gets the same banks and ESI file.\n"
                                       : "The device gets different banks or ESI file.\n");
}

std::string Diff_Json(const Configuration_Diff& diff) {
    return std::string("{\n  \"same\": ") + (diff.Same_For_Device ? "true" : "false") +
           ",\n  \"differences\": " + Json_Entries(diff.Entries) +
           ",\n  \"not_read\": " + Json_Entries(diff.Not_Read) + "\n}\n";
}

} // namespace vellicor

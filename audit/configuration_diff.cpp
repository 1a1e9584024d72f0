/*
 * Compares two configurations in two stages and gathers the differences in one list. The parsed
 * views come first: settings by key, listeners by row, variables by name or by row. Then both
 * configurations are built, and their banks and ESI texts are compared as bytes. The verdict rests
 * on the entries of section "image" alone, so a listed setting or row change can stand beside a
 * verdict of sameness. The text and JSON writers read the finished list in the order in which it
 * was filled.
 */
#include "audit/configuration_diff.hpp"

#include "audit/configuration_view.hpp"
#include "audit/json_text.hpp"
#include "base/text_rules.hpp"
#include "comm/pargen_settings.hpp"
#include "ethercat/esi_text.hpp"
#include "image/ethercat_bank.hpp"
#include "lang/lang_strings.hpp"
#include "nmea/nmea_catalogue.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace vellicor {
namespace {

// The keys the banks and the ESI file never read: the RS485 port and the RS232 switch play no
// part in this model, and the Wi-Fi flag is false after every load.
const std::set<std::string_view> Keys_Not_Read = {"Eth_Conn_DHCP_WiFi", "RS232_ENABLE",
                                                  "RS485_1_ENABLE",     "RS485_1_BAUDRATE",
                                                  "RS485_1_PARITY",     "RS485_1_STOP_BITS"};

// What the NMEA bank makes of a listener row, in the row's own terms; nothing when the row
// takes no record.
std::optional<std::string> Listener_Record(const Listener_View& l) {
    const NMEA_Listener_Decoded& d = l.Decoded;
    // The lookups below index by Sentence_No and Field_No with no check of their own, so they rely
    // on this return for rows that were not compiled.
    if (!d.Compiled()) {
        return std::nullopt;
    }
    // Sentence_No counts from 1 and the table from 0, so sentence 1 reads entry 0. Field_No
    // indexes the sentence's fields directly, with no shift.
    std::string text =
        std::string(NMEA_Sentence_Table[static_cast<std::size_t>(d.Sentence_No - 1)].Name) + ", " +
        Sentence_Fields(d.Sentence_No)[static_cast<std::size_t>(d.Field_No)].Field + ", position " +
        Decimal_Text(d.Position);
    if (d.Index) {
        text += ", index " + Decimal_Text(*d.Index);
    }
    text += ", " + std::string(PostOpe_Names[d.Post_Ope]);
    // The two flags are tested independently, so a row can carry both texts.
    if ((d.Swap_Flags & Swap_All_Bit) != 0) {
        text += ", swap all";
    }
    if ((d.Swap_Flags & Swap_16_Bit) != 0) {
        text += ", swap 16";
    }
    return text;
}

// What the EtherCAT bank makes of a variable row; nothing when it takes no entry.
std::optional<std::string> Variable_Entry(const Variable_View& v) {
    if (!v.Taken()) {
        return std::nullopt;
    }
    std::string init;
    for (const std::uint8_t byte : v.Decoded.Init_Value) {
        // Every byte leaves a blank behind it: the bytes 1 and 2 give "1 2 ", and Trim_Blanks
        // takes the last blank off at the end.
        init += Decimal_Text(byte) + " ";
    }
    std::string text = v.File.Name + ", " + v.File.Type + ", length " +
                       Decimal_Text(v.Decoded.Bank_Length) + ", position " +
                       Decimal_Text(v.Position);
    // A Bool shares its byte, so its bit belongs to its place: byte 12, bit 3 reads "12.3". For
    // other types the start bit is not part of the text, and so not of the comparison.
    if (v.Is_Bool()) {
        text += "." + Decimal_Text(v.Start_Bit);
    }
    return text + ", initial bytes " + Trim_Blanks(init);
}

// Walks to the end of the longer list. A row past the end of one list counts the same as a row
// that `describe` gives nothing for, so an extra row that takes no record makes no entry. With
// three rows in a, two in b and a described third row, the result is "row 3", "removed".
template <class Row, class Describe>
void Compare_Rows(const std::vector<Row>& a, const std::vector<Row>& b, const char* section,
                  Describe describe, std::vector<Diff_Entry>& entries) {
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::optional<std::string> left = i < a.size() ? describe(a[i]) : std::nullopt;
        const std::optional<std::string> right = i < b.size() ? describe(b[i]) : std::nullopt;
        if (left == right) {
            continue;
        }
        // The two sides differ here, so at most one of them is empty; the last case therefore has
        // a text on both sides.
        const char* change = !left ? "added" : !right ? "removed" : "changed";
        entries.push_back({section, change, "row " + Decimal_Text(static_cast<std::int64_t>(i + 1)),
                           left.value_or(""), right.value_or("")});
    }
}

// True when every variable the bank takes has a name of its own.
bool Names_Identify(const std::vector<Variable_View>& variables) {
    std::set<std::string> names;
    for (const Variable_View& v : variables) {
        // The insert reports false for a name already in the set. Rows that are not taken are
        // passed over, so blank or repeated names among them do no harm, and a list with no taken
        // rows counts as identified.
        if (v.Taken() && (v.File.Name.empty() || !names.insert(v.File.Name).second)) {
            return false;
        }
    }
    return true;
}

// Variables are matched by name when the names identify them on both sides, so that a variable
// inserted above others shows as one addition rather than every row below it changed; by row
// otherwise.
void Compare_Variables(const std::vector<Variable_View>& a, const std::vector<Variable_View>& b,
                       std::vector<Diff_Entry>& entries) {
    const auto describe = [](const Variable_View& v) { return Variable_Entry(v); };
    // One side with a blank or repeated name sends both to the comparison by row, since the maps
    // below hold one variable per name and would drop the others.
    if (!Names_Identify(a) || !Names_Identify(b)) {
        Compare_Rows(a, b, "variable", describe, entries);
        return;
    }
    const auto by_name = [](const std::vector<Variable_View>& variables) {
        std::map<std::string, const Variable_View*> names;
        for (const Variable_View& v : variables) {
            if (v.Taken()) {
                // The map points into the caller's vector, which must stay unchanged while the map
                // is in use. Equal names cannot meet here, as Names_Identify has ruled them out.
                names.emplace(v.File.Name, &v);
            }
        }
        return names;
    };
    const std::map<std::string, const Variable_View*> names_a = by_name(a);
    const std::map<std::string, const Variable_View*> names_b = by_name(b);
    for (const Variable_View& v : a) {
        if (!v.Taken()) {
            continue;
        }
        const auto other = names_b.find(v.File.Name);
        // Variable_Entry gives nothing only for a row that is not taken, and those were skipped
        // above, so there is a value to dereference. The same holds for the map's variables, which
        // by_name filtered.
        const std::string left = *describe(v);
        if (other == names_b.end()) {
            entries.push_back({"variable", "removed", v.File.Name, left, ""});
        } else if (const std::string right = *describe(*other->second); right != left) {
            entries.push_back({"variable", "changed", v.File.Name, left, right});
        }
    }
    // Names present on both sides were dealt with in the first pass, so this one looks for
    // additions alone. They follow the removals and changes, in b's order.
    for (const Variable_View& v : b) {
        if (v.Taken() && !names_a.contains(v.File.Name)) {
            entries.push_back({"variable", "added", v.File.Name, "", *describe(v)});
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
    Configuration_Diff diff;
    std::vector<Diff_Entry>& entries = diff.Entries;

    const std::vector<ParGen_Key_Text> keys_a = ParGen_Key_Texts(left.value().Settings);
    const std::vector<ParGen_Key_Text> keys_b = ParGen_Key_Texts(right.value().Settings);
    // One index serves both lists, which relies on ParGen_Key_Texts giving the same keys in the
    // same order whatever the settings hold.
    for (std::size_t k = 0; k < keys_a.size(); ++k) {
        if (keys_a[k].Text != keys_b[k].Text && !Keys_Not_Read.contains(keys_a[k].Key)) {
            entries.push_back(
                {"setting", "changed", std::string(keys_a[k].Key), keys_a[k].Text, keys_b[k].Text});
        }
    }
    // The presence of the file is an entry of its own, beside whatever the keys show: a file that
    // a alone has is "removed", one that b alone has is "added".
    if (left.value().Has_ParGen != right.value().Has_ParGen) {
        entries.push_back({"setting", left.value().Has_ParGen ? "removed" : "added",
                           std::string(ParGen_File_Name), "", ""});
    }
    Compare_Rows(left.value().Listeners, right.value().Listeners, "listener", Listener_Record,
                 entries);
    Compare_Variables(left.value().Variables, right.value().Variables, entries);

    const Image image_a = Build_Image(a, decimal_separator);
    const Image image_b = Build_Image(b, decimal_separator);
    // A refused build has no banks, so the loop below may run only when both went through. If one
    // side alone is refused, its message stands against an empty text and makes an entry.
    if (!image_a.refusal.empty() || !image_b.refusal.empty()) {
        if (image_a.refusal != image_b.refusal) {
            entries.push_back({"image", "differs", "build", image_a.refusal, image_b.refusal});
        }
    } else {
        for (std::size_t n = 0; n < Bank_Count; ++n) {
            if (image_a.banks[n] != image_b.banks[n]) {
                entries.push_back({"image", "differs", std::string(Bank_File_Names[n]), "", ""});
            }
        }
        if (image_a.esi != image_b.esi) {
            entries.push_back({"image", "differs", "ESI file", "", ""});
        }
    }
    // Must come after the image comparison, whose entries it looks for. A list with one "setting"
    // entry and nothing else leaves the verdict true.
    diff.Same_For_Device = std::none_of(entries.begin(), entries.end(),
                                        [](const Diff_Entry& e) { return e.Section == "image"; });
    return diff;
}

std::string Diff_Text(const Configuration_Diff& diff) {
    std::string out;
    for (const Diff_Entry& e : diff.Entries) {
        out += e.Section + " " + e.Subject + " " + e.Change;
        // A change shows both sides with an arrow, and so does a refusal, even where one side is
        // empty. An added or removed entry has one side at most, so joining A and B below yields
        // the one that is there. A bank file entry has neither and ends after its change word.
        if (e.Change == "changed" || (e.Section == "image" && !(e.A.empty() && e.B.empty()))) {
            out += ": " + e.A + " -> " + e.B;
        } else if (!e.A.empty() || !e.B.empty()) {
            out += ": " + e.A + e.B;
        }
        out += "\n";
    }
    return out + (diff.Same_For_Device ? "The device gets the same banks and ESI file.\n"
                                       : "The device gets different banks or ESI file.\n");
}

std::string Diff_Json(const Configuration_Diff& diff) {
    std::string out = std::string("{\n  \"same\": ") + (diff.Same_For_Device ? "true" : "false") +
                      ",\n  \"differences\": [";
    for (std::size_t i = 0; i < diff.Entries.size(); ++i) {
        const Diff_Entry& e = diff.Entries[i];
        // The comma goes in front of every entry but the first, so none is left trailing after the
        // last.
        out += std::string(i == 0 ? "\n" : ",\n") + "    {\"section\": " + Json_String(e.Section) +
               ", \"change\": " + Json_String(e.Change) +
               ", \"subject\": " + Json_String(e.Subject) + ", \"a\": " + Json_String(e.A) +
               ", \"b\": " + Json_String(e.B) + "}";
    }
    // An empty list closes on the same line as "[]"; otherwise the bracket goes on a line of its
    // own.
    return out + (diff.Entries.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

} // namespace vellicor

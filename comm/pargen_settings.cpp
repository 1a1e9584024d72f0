#include "comm/pargen_settings.hpp"

#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "comm/pargen_keys.hpp"

#include <algorithm>
#include <pugixml.hpp>
#include <span>
#include <system_error>

namespace vellicor {
namespace {

// The kind decides which member pointer of an entry is followed; the last three kinds share
// `position` and differ only in their list.
enum class Key_Kind { Text, Flag, Baud, Parity, Stop_Bits };

// One key of the file and the field that holds it; exactly one member pointer is set.
struct Key_Entry {
    std::string_view name;
    Key_Kind kind;
    std::string TParGen_Settings::*text = nullptr;
    bool TParGen_Settings::*flag = nullptr;
    int TParGen_Settings::*position = nullptr;
};

// The three builders set the pointer that fits the kind. Read_Field and Field_Text follow it
// without a null test, so entries should be made only through them.
constexpr Key_Entry Text_Key(std::string_view name, std::string TParGen_Settings::*field) {
    return {name, Key_Kind::Text, field, nullptr, nullptr};
}
constexpr Key_Entry Flag_Key(std::string_view name, bool TParGen_Settings::*field) {
    return {name, Key_Kind::Flag, nullptr, field, nullptr};
}
// `kind` must be Baud, Parity or Stop_Bits; with Text or Flag the readers would follow a null
// pointer.
constexpr Key_Entry List_Key(std::string_view name, Key_Kind kind, int TParGen_Settings::*field) {
    return {name, kind, nullptr, nullptr, field};
}

using S = TParGen_Settings;

// File order.
constexpr std::array<Key_Entry, ParGen_Key_Count> Keys{{
    Text_Key(ParGen_Key::Eth_Conn_Device_Name, &S::Eth_Conn_Device_Name),
    Flag_Key(ParGen_Key::Eth_Conn_DHCP_Cable, &S::Eth_Conn_DHCP_Cable),
    Flag_Key(ParGen_Key::Eth_Conn_DHCP_WiFi, &S::Eth_Conn_DHCP_WiFi),
    Flag_Key(ParGen_Key::Eth_Conn_Enable_DNS, &S::Eth_Conn_Enable_DNS),
    Text_Key(ParGen_Key::Eth_Conn_Primary_DNS1, &S::Eth_Conn_Primary_DNS1),
    Text_Key(ParGen_Key::Eth_Conn_Primary_DNS2, &S::Eth_Conn_Primary_DNS2),
    Text_Key(ParGen_Key::Eth_Conn_Primary_DNS3, &S::Eth_Conn_Primary_DNS3),
    Text_Key(ParGen_Key::Eth_Conn_Primary_DNS4, &S::Eth_Conn_Primary_DNS4),
    Text_Key(ParGen_Key::Eth_Conn_Secondary_DNS1, &S::Eth_Conn_Secondary_DNS1),
    Text_Key(ParGen_Key::Eth_Conn_Secondary_DNS2, &S::Eth_Conn_Secondary_DNS2),
    Text_Key(ParGen_Key::Eth_Conn_Secondary_DNS3, &S::Eth_Conn_Secondary_DNS3),
    Text_Key(ParGen_Key::Eth_Conn_Secondary_DNS4, &S::Eth_Conn_Secondary_DNS4),
    Flag_Key(ParGen_Key::RS232_ENABLE, &S::RS232_ENABLE),
    List_Key(ParGen_Key::RS232_BAUDRATE, Key_Kind::Baud, &S::RS232_BAUDRATE),
    List_Key(ParGen_Key::RS232_PARITY, Key_Kind::Parity, &S::RS232_PARITY),
    List_Key(ParGen_Key::RS232_STOP_BITS, Key_Kind::Stop_Bits, &S::RS232_STOP_BITS),
    Flag_Key(ParGen_Key::RS485_1_ENABLE, &S::RS485_1_ENABLE),
    List_Key(ParGen_Key::RS485_1_BAUDRATE, Key_Kind::Baud, &S::RS485_1_BAUDRATE),
    List_Key(ParGen_Key::RS485_1_PARITY, Key_Kind::Parity, &S::RS485_1_PARITY),
    List_Key(ParGen_Key::RS485_1_STOP_BITS, Key_Kind::Stop_Bits, &S::RS485_1_STOP_BITS),
    Text_Key(ParGen_Key::EtherCAT_Slave_Revision_Number, &S::EtherCAT_Slave_Revision_Number),
    Text_Key(ParGen_Key::EtherCAT_Slave_Name, &S::EtherCAT_Slave_Name),
    Text_Key(ParGen_Key::EtherCAT_Slave_Node_Address, &S::EtherCAT_Slave_Node_Address),
    Text_Key(ParGen_Key::Ethernet_IP1, &S::Ethernet_IP1),
    Text_Key(ParGen_Key::Ethernet_IP2, &S::Ethernet_IP2),
    Text_Key(ParGen_Key::Ethernet_IP3, &S::Ethernet_IP3),
    Text_Key(ParGen_Key::Ethernet_IP4, &S::Ethernet_IP4),
    Text_Key(ParGen_Key::Ethernet_SM1, &S::Ethernet_SM1),
    Text_Key(ParGen_Key::Ethernet_SM2, &S::Ethernet_SM2),
    Text_Key(ParGen_Key::Ethernet_SM3, &S::Ethernet_SM3),
    Text_Key(ParGen_Key::Ethernet_SM4, &S::Ethernet_SM4),
    Text_Key(ParGen_Key::Ethernet_GAT1, &S::Ethernet_GAT1),
    Text_Key(ParGen_Key::Ethernet_GAT2, &S::Ethernet_GAT2),
    Text_Key(ParGen_Key::Ethernet_GAT3, &S::Ethernet_GAT3),
    Text_Key(ParGen_Key::Ethernet_GAT4, &S::Ethernet_GAT4),
    Flag_Key(ParGen_Key::Ethernet_EN_GAT, &S::Ethernet_EN_GAT),
}};

// The spans refer to constants of static storage, so texts taken from them outlive the call. Text
// and Flag have no list and give an empty span.
std::span<const std::string_view> List_Of(Key_Kind kind) {
    switch (kind) {
    case Key_Kind::Baud:
        return Baud_List;
    case Key_Kind::Parity:
        return Parity_List;
    case Key_Kind::Stop_Bits:
        return Stop_Bits_List;
    default:
        return {};
    }
}

int List_Position(Key_Kind kind, std::string_view text) {
    switch (kind) {
    case Key_Kind::Baud:
        return Baud_to_Index(text);
    case Key_Kind::Parity:
        return Parity_to_Index(text);
    // Stands for Stop_Bits: Read_Field deals with Text and Flag before it calls here.
    default:
        return StopBits_to_Index(text);
    }
}

void Read_Field(pugi::xml_node root, const Key_Entry& key, TParGen_Settings& settings) {
    const std::optional<std::string> value = Read_Key(root, key.name);
    if (!value) {
        return; // the field keeps its default
    }
    switch (key.kind) {
    case Key_Kind::Text:
        settings.*key.text = *value;
        break;
    case Key_Kind::Flag:
        // Anything but exactly "1" is false, even where the default is true: an empty RS232_ENABLE
        // element switches the port off, while an absent one leaves it on.
        settings.*key.flag = *value == "1";
        break;
    default:
        settings.*key.position = List_Position(key.kind, *value);
        break;
    }
}

// For a Text key the view points into `settings`, so it must not outlive that object; the other
// kinds give views of constants.
std::string_view Field_Text(const Key_Entry& key, const TParGen_Settings& settings) {
    switch (key.kind) {
    case Key_Kind::Text:
        return settings.*key.text;
    case Key_Kind::Flag:
        return settings.*key.flag ? "1" : "0";
    default: {
        const std::span<const std::string_view> list = List_Of(key.kind);
        const int position = settings.*key.position;
        // The sign is tested before the cast, since -1 as std::size_t would be a huge number.
        if (position >= 0 && static_cast<std::size_t>(position) < list.size()) {
            return list[static_cast<std::size_t>(position)];
        }
        // The defaults, 2 for a baud rate and 0 for parity and stop bits, lie inside their lists,
        // so this index needs no test. A baud position of 8 is thus written as "4800".
        static const TParGen_Settings defaults;
        return list[static_cast<std::size_t>(defaults.*key.position)];
    }
    }
}

} // namespace

Result<ParGen_Load> Read_ParGen(const std::filesystem::path& path) {
    ParGen_Load load;
    // Only a missing file counts as "all defaults"; one that exists but cannot be loaded is an
    // error below.
    if (Path_Missing(path)) {
        return load;
    }
    pugi::xml_document document;
    if (Status loaded = Load_Xml_File(path, document); !loaded) {
        return loaded.error();
    }
    const pugi::xml_node root = First_Top_Level_Node(document);
    for (const Key_Entry& key : Keys) {
        // Text and list entries hold a null `flag`, which differs from this pointer, so the test
        // skips the WiFi key alone.
        if (key.flag != &TParGen_Settings::Eth_Conn_DHCP_WiFi) {
            Read_Field(root, key, load.Settings);
        }
    }
    load.Settings.Eth_Conn_DHCP_WiFi = false;
    load.Warning = Root_Not_First_Warning(document, path);
    return load;
}

Result<TParGen_Settings> Load_ParGen(const std::filesystem::path& path) {
    Result<ParGen_Load> load = Read_ParGen(path);
    if (!load) {
        return load.error();
    }
    return load.value().Settings;
}

namespace {

// Exact, case-sensitive comparison: "rs232_enable" is no settings key and would be kept as a
// foreign element.
bool Is_Settings_Key(std::string_view name) {
    return std::any_of(Keys.begin(), Keys.end(),
                       [name](const Key_Entry& key) { return key.name == name; });
}

// Writes the 36 keys and after them a copy of every element of `kept_root` that holds no key.
Status Save_Keys_And(const std::filesystem::path& path, const TParGen_Settings& settings,
                     pugi::xml_node kept_root) {
    pugi::xml_document document;
    // The string copy supplies the terminating zero that pugixml expects and a string_view does
    // not promise.
    pugi::xml_node root = document.append_child(std::string(ParGen_Root_Name).c_str());
    // The comment must follow the root: readers take the first top-level node as root, and a
    // comment there would send every key to its default.
    document.append_child(pugi::node_comment).set_value(std::string(Version_Comment).c_str());
    for (const Key_Entry& key : Keys) {
        Append_Text_Element(root, key.name, Field_Text(key, settings));
    }
    // A null `kept_root` has no children, so the loop then does nothing.
    for (pugi::xml_node node = kept_root.first_child(); node; node = node.next_sibling()) {
        // Comments and loose text are dropped here, and so is a second copy of a settings key,
        // which leaves each of the 36 names once.
        if (node.type() == pugi::node_element && !Is_Settings_Key(node.name())) {
            // Copies the whole subtree, attributes and nested elements included, into the new
            // document.
            root.append_copy(node);
        }
    }
    return Save_Xml_File(document, path);
}

} // namespace

Status Save_ParGen(const std::filesystem::path& path, const TParGen_Settings& settings) {
    return Save_Keys_And(path, settings, {});
}

Status Save_ParGen_Keeping_Other_Keys(const std::filesystem::path& path,
                                      const TParGen_Settings& settings) {
    // Must live until the save returns, because the root node passed on is only a handle into this
    // document.
    pugi::xml_document old;
    if (!Path_Missing(path)) {
        if (Status loaded = Load_Xml_File(path, old); !loaded) {
            return loaded.error();
        }
    }
    // The root by the readers' rule, so that exactly the keys they could see are kept.
    return Save_Keys_And(path, settings, First_Top_Level_Node(old));
}

std::vector<ParGen_Key_Text> ParGen_Key_Texts(const TParGen_Settings& settings) {
    std::vector<ParGen_Key_Text> texts;
    for (const Key_Entry& key : Keys) {
        // Copies the text, so the result does not depend on `settings` staying alive.
        texts.push_back({key.name, std::string(Field_Text(key, settings))});
    }
    return texts;
}

namespace {

const Key_Entry* Key_Named(std::string_view name) {
    const auto found = std::find_if(Keys.begin(), Keys.end(),
                                    [name](const Key_Entry& key) { return key.name == name; });
    return found == Keys.end() ? nullptr : &*found;
}

Failure Unknown_Setting(std::string_view key) {
    return Failure::Text(Msg_Unknown_Setting).literal(std::string(key));
}

} // namespace

Status Set_ParGen_Key(TParGen_Settings& settings, std::string_view key, std::string_view value) {
    const Key_Entry* entry = Key_Named(key);
    if (entry == nullptr) {
        return Unknown_Setting(key);
    }
    const auto not_offered = [&](std::span<const std::string_view> values) {
        std::string list;
        for (const std::string_view offered : values) {
            list += (list.empty() ? "" : ", ") + std::string(offered);
        }
        return Failure::Text(Msg_Setting_Not_Offered)
            .literal(std::string(key) + "=" + std::string(value))
            .text(Msg_Setting_Takes)
            .literal(list);
    };
    switch (entry->kind) {
    case Key_Kind::Text:
        settings.*entry->text = std::string(value);
        return {};
    case Key_Kind::Flag: {
        static constexpr std::array<std::string_view, 2> Flags{"0", "1"};
        const bool not_in_model = entry->flag == &TParGen_Settings::Eth_Conn_DHCP_WiFi;
        const std::span<const std::string_view> values =
            not_in_model ? std::span<const std::string_view>(Flags).first(1) : Flags;
        if (std::find(values.begin(), values.end(), value) == values.end()) {
            return not_offered(values);
        }
        settings.*entry->flag = value == "1";
        return {};
    }
    default: {
        const std::span<const std::string_view> list = List_Of(entry->kind);
        const auto found = std::find(list.begin(), list.end(), value);
        if (found == list.end()) {
            return not_offered(list);
        }
        settings.*entry->position = static_cast<int>(found - list.begin());
        return {};
    }
    }
}

Result<std::string> ParGen_Key_Value(const TParGen_Settings& settings, std::string_view key) {
    const Key_Entry* entry = Key_Named(key);
    if (entry == nullptr) {
        return Unknown_Setting(key);
    }
    return std::string(Field_Text(*entry, settings));
}

int Baud_to_Index(std::string_view text) {
    // Prefixed hexadecimal converts too: "$2580" is 9600 and gives 3. "fast" does not convert,
    // becomes 4800 and is found at 2.
    const std::int32_t rate = Text_To_Int32(text, 4800);
    for (std::size_t i = 0; i < Baud_Rates.size(); ++i) {
        if (Baud_Rates[i] == rate) {
            return static_cast<int>(i);
        }
    }
    // Reached by numbers that convert but are not offered, such as 300.
    return 2;
}

int Parity_to_Index(std::string_view text) {
    // Blanks are not trimmed, so "ODD " matches neither name and gives 0.
    const std::string upper = Upper_Ascii(text);
    if (upper == "ODD") {
        return 1;
    }
    if (upper == "EVEN") {
        return 2;
    }
    return 0;
}

int StopBits_to_Index(std::string_view text) {
    return Upper_Ascii(text) == "2 BITS" ? 1 : 0;
}

} // namespace vellicor

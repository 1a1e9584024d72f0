/*
 * Judges the communication settings in a fixed order of steps and reports the first one that fails
 * as a message index. Octets are checked through tables that pair each field with its own message,
 * so the message names the exact octet. The DNS and gateway tables are consulted only when their
 * flags are on. Nothing is changed or cut on the way; the caller gets a number or nothing.
 */
#include "comm/pargen_validation.hpp"

#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "comm/revision_number.hpp"

#include <array>
#include <string>
#include <string_view>

namespace vellicor {
namespace {

// A text that does not convert counts as -1, outside every accepted range.
bool In_Range(const std::string& text, std::int32_t low, std::int32_t high) {
    const std::int32_t value = Text_To_Int32(text, -1);
    // Both ends belong to the range: for 0 to 255, "255" passes while "256" and an empty text
    // fail.
    return value >= low && value <= high;
}

struct Octet_Check {
    const std::string TParGen_Settings::*field;
    int message;
};

using S = TParGen_Settings;

// The order matters: with several bad octets, the message of the earliest entry is the one
// returned.
constexpr std::array<Octet_Check, 8> Dns_Checks{{
    {&S::Eth_Conn_Primary_DNS1, Msg_Primary_DNS1_Range},
    {&S::Eth_Conn_Primary_DNS2, Msg_Primary_DNS2_Range},
    {&S::Eth_Conn_Primary_DNS3, Msg_Primary_DNS3_Range},
    {&S::Eth_Conn_Primary_DNS4, Msg_Primary_DNS4_Range},
    {&S::Eth_Conn_Secondary_DNS1, Msg_Secondary_DNS1_Range},
    {&S::Eth_Conn_Secondary_DNS2, Msg_Secondary_DNS2_Range},
    {&S::Eth_Conn_Secondary_DNS3, Msg_Secondary_DNS3_Range},
    {&S::Eth_Conn_Secondary_DNS4, Msg_Secondary_DNS4_Range},
}};

constexpr std::array<Octet_Check, 8> Address_Checks{{
    {&S::Ethernet_IP1, Msg_IP_Address1_Range},
    {&S::Ethernet_IP2, Msg_IP_Address2_Range},
    {&S::Ethernet_IP3, Msg_IP_Address3_Range},
    {&S::Ethernet_IP4, Msg_IP_Address4_Range},
    {&S::Ethernet_SM1, Msg_Subnet_Mask1_Range},
    {&S::Ethernet_SM2, Msg_Subnet_Mask2_Range},
    {&S::Ethernet_SM3, Msg_Subnet_Mask3_Range},
    {&S::Ethernet_SM4, Msg_Subnet_Mask4_Range},
}};

constexpr std::array<Octet_Check, 4> Gateway_Checks{{
    {&S::Ethernet_GAT1, Msg_Gateway1_Range},
    {&S::Ethernet_GAT2, Msg_Gateway2_Range},
    {&S::Ethernet_GAT3, Msg_Gateway3_Range},
    {&S::Ethernet_GAT4, Msg_Gateway4_Range},
}};

// N is deduced from the table, so the tables of eight and of four entries share this loop.
template <std::size_t N>
std::optional<int> First_Bad_Octet(const TParGen_Settings& settings,
                                   const std::array<Octet_Check, N>& checks) {
    for (const Octet_Check& check : checks) {
        if (!In_Range(settings.*check.field, 0, 255)) {
            return check.message;
        }
    }
    return std::nullopt;
}

// The bank keeps the low 8 bits of each character, so anything beyond printable ASCII would
// reach the device garbled.
bool Printable_Ascii(std::string_view text) {
    for (const char c : text) {
        // As unsigned, bytes from 0x80 up exceed 0x7E whether or not plain char is signed: "é"
        // fails at its first byte, 0xC3. An empty text passes.
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code > 0x7E) {
            return false;
        }
    }
    return true;
}

// Characters, not bytes: a character of several UTF-8 bytes counts once.
std::size_t Character_Count(std::string_view text) {
    std::size_t count = 0;
    For_Each_Utf8_Character(text, [&count](std::optional<char32_t>, std::string_view) { ++count; });
    return count;
}

} // namespace

std::optional<int> Controllo_Dati(const TParGen_Settings& settings) {
    if (!Printable_Ascii(settings.Eth_Conn_Device_Name)) {
        return Msg_Host_Name_Not_Ascii;
    }
    // The name is plain ASCII by now, so characters and bytes agree here.
    if (Character_Count(settings.Eth_Conn_Device_Name) > Host_Name_Max_Characters) {
        return Msg_Host_Name_Too_Long;
    }
    // With DNS off, even an octet of "999" does not block saving.
    if (settings.Eth_Conn_Enable_DNS) {
        if (auto message = First_Bad_Octet(settings, Dns_Checks)) {
            return message;
        }
    }
    if (!Parse_Revision_Number(settings.EtherCAT_Slave_Revision_Number)) {
        return Msg_Revision_Number_Range;
    }
    // Comes before the length test, so sixteen blanks are reported as an empty name, not as a long
    // one.
    if (Trim_Blanks_And_Controls(settings.EtherCAT_Slave_Name).empty()) {
        return Msg_Slave_Name_Empty;
    }
    // This name may hold non-ASCII characters: fifteen "é" take 30 bytes and still pass.
    if (Character_Count(settings.EtherCAT_Slave_Name) > Slave_Name_Max_Characters) {
        return Msg_Slave_Name_Too_Long;
    }
    if (!In_Range(settings.EtherCAT_Slave_Node_Address, 1, 192)) {
        return Msg_Node_Address_Range;
    }
    if (auto message = First_Bad_Octet(settings, Address_Checks)) {
        return message;
    }
    // As the last step, its result is the final answer: nothing here means that all steps passed.
    if (settings.Ethernet_EN_GAT) {
        return First_Bad_Octet(settings, Gateway_Checks);
    }
    return std::nullopt;
}

} // namespace vellicor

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
    return value >= low && value <= high;
}

struct Octet_Check {
    const std::string TParGen_Settings::*field;
    int message;
};

using S = TParGen_Settings;

constexpr std::array<Octet_Check, 8> Dns_Checks{{
    {&S::Eth_Conn_Primary_DNS1, 1147},
    {&S::Eth_Conn_Primary_DNS2, 1148},
    {&S::Eth_Conn_Primary_DNS3, 1149},
    {&S::Eth_Conn_Primary_DNS4, 1150},
    {&S::Eth_Conn_Secondary_DNS1, 1151},
    {&S::Eth_Conn_Secondary_DNS2, 1152},
    {&S::Eth_Conn_Secondary_DNS3, 1153},
    {&S::Eth_Conn_Secondary_DNS4, 1154},
}};

constexpr std::array<Octet_Check, 8> Address_Checks{{
    {&S::Ethernet_IP1, 544},
    {&S::Ethernet_IP2, 545},
    {&S::Ethernet_IP3, 546},
    {&S::Ethernet_IP4, 547},
    {&S::Ethernet_SM1, 548},
    {&S::Ethernet_SM2, 549},
    {&S::Ethernet_SM3, 550},
    {&S::Ethernet_SM4, 551},
}};

constexpr std::array<Octet_Check, 4> Gateway_Checks{{
    {&S::Ethernet_GAT1, 552},
    {&S::Ethernet_GAT2, 553},
    {&S::Ethernet_GAT3, 554},
    {&S::Ethernet_GAT4, 555},
}};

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
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code > 0x7E) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<int> Controllo_Dati(const TParGen_Settings& settings) {
    if (!Printable_Ascii(settings.Eth_Conn_Device_Name)) {
        return Msg_Host_Name_Not_Ascii;
    }
    if (settings.Eth_Conn_Enable_DNS) {
        if (auto message = First_Bad_Octet(settings, Dns_Checks)) {
            return message;
        }
    }
    if (!Parse_Revision_Number(settings.EtherCAT_Slave_Revision_Number)) {
        return 1155;
    }
    if (Trim_Blanks_And_Controls(settings.EtherCAT_Slave_Name).empty()) {
        return 1156;
    }
    if (!In_Range(settings.EtherCAT_Slave_Node_Address, 1, 192)) {
        return 1157;
    }
    if (auto message = First_Bad_Octet(settings, Address_Checks)) {
        return message;
    }
    if (settings.Ethernet_EN_GAT) {
        return First_Bad_Octet(settings, Gateway_Checks);
    }
    return std::nullopt;
}

} // namespace vellicor

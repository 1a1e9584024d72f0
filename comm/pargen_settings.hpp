#pragma once

#include "base/failure.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// The device's communication settings as "ParGen.xml" stores them: one field per key, named
// as the key, in file order. Octet fields are texts; only the dialog's check judges them.
// List fields hold positions in Baud_List, Parity_List or Stop_Bits_List.
struct TParGen_Settings {
    std::string Eth_Conn_Device_Name;
    bool Eth_Conn_DHCP_Cable = false;
    bool Eth_Conn_DHCP_WiFi = false; // this model does not offer it; false after every load
    bool Eth_Conn_Enable_DNS = false;
    std::string Eth_Conn_Primary_DNS1 = "8";
    std::string Eth_Conn_Primary_DNS2 = "8";
    std::string Eth_Conn_Primary_DNS3 = "8";
    std::string Eth_Conn_Primary_DNS4 = "8";
    std::string Eth_Conn_Secondary_DNS1 = "8";
    std::string Eth_Conn_Secondary_DNS2 = "8";
    std::string Eth_Conn_Secondary_DNS3 = "4";
    std::string Eth_Conn_Secondary_DNS4 = "4";
    bool RS232_ENABLE = true;
    int RS232_BAUDRATE = 2;
    int RS232_PARITY = 0;
    int RS232_STOP_BITS = 0;
    bool RS485_1_ENABLE = true;
    int RS485_1_BAUDRATE = 2;
    int RS485_1_PARITY = 0;
    int RS485_1_STOP_BITS = 0;
    std::string EtherCAT_Slave_Revision_Number = "0";
    std::string EtherCAT_Slave_Name = "devicename1";
    std::string EtherCAT_Slave_Node_Address = "1";
    std::string Ethernet_IP1 = "192";
    std::string Ethernet_IP2 = "168";
    std::string Ethernet_IP3 = "0";
    std::string Ethernet_IP4 = "10";
    std::string Ethernet_SM1 = "255";
    std::string Ethernet_SM2 = "255";
    std::string Ethernet_SM3 = "255";
    std::string Ethernet_SM4 = "0";
    std::string Ethernet_GAT1 = "192";
    std::string Ethernet_GAT2 = "168";
    std::string Ethernet_GAT3 = "0";
    std::string Ethernet_GAT4 = "1";
    bool Ethernet_EN_GAT = false;

    bool operator==(const TParGen_Settings&) const = default;
};

// The number of keys of "ParGen.xml".
inline constexpr std::size_t ParGen_Key_Count = 36;

// The file of the settings in a configuration folder.
inline constexpr std::string_view ParGen_File_Name = "ParGen.xml";

// The name of the root element that Save_ParGen writes (readers do not check it).
inline constexpr std::string_view ParGen_Root_Name = "Par_Gen";

// The fixed lists; a list field's position indexes them and the file stores their texts.
inline constexpr std::array<std::string_view, 8> Baud_List{"1200",  "2400",  "4800",  "9600",
                                                           "19200", "38400", "57600", "115200"};
inline constexpr std::array<std::int32_t, 8> Baud_Rates{1200,  2400,  4800,  9600,
                                                        19200, 38400, 57600, 115200};
inline constexpr std::array<std::string_view, 3> Parity_List{"NONE", "ODD", "EVEN"};
inline constexpr std::array<std::string_view, 2> Stop_Bits_List{"1 bit", "2 bits"};

// Reads "ParGen.xml": a missing file gives every default, an unreadable key its own default.
// Fails with the parser's message (or Msg_File_Not_Readable); no field is loaded then.
Result<TParGen_Settings> Load_ParGen(const std::filesystem::path& path);

// The settings as Load_ParGen reads them, with Root_Not_First_Warning when the file's first node
// is not its root element (every key then takes its default).
struct ParGen_Load {
    TParGen_Settings Settings;
    std::optional<Failure> Warning;
};

// Load_ParGen with its warning. Fails as Load_ParGen.
Result<ParGen_Load> Read_ParGen(const std::filesystem::path& path);

// Replaces the file atomically with all 36 keys of `settings`. A list position outside its
// list is written as the field's default entry. Fails with Msg_File_Not_Writable, writing
// nothing, also when a text holds what the file cannot give back exactly (ill-formed UTF-8, a
// control character other than tab and line feed, a carriage return).
Status Save_ParGen(const std::filesystem::path& path, const TParGen_Settings& settings);

// As Save_ParGen, but every element of the current file's root that holds none of the 36 keys
// (the hand-edited EtherCAT identity keys, unknown keys) is written again after them, in its
// order and unchanged. A missing file keeps nothing. Fails, writing nothing, with the parser's
// message when the current file is not well-formed, or as Save_ParGen fails.
Status Save_ParGen_Keeping_Other_Keys(const std::filesystem::path& path,
                                      const TParGen_Settings& settings);

struct ParGen_Key_Text {
    std::string_view Key;
    std::string Text;
};

// The 36 keys in file order, each with the text Save_ParGen writes for it. Cannot fail.
std::vector<ParGen_Key_Text> ParGen_Key_Texts(const TParGen_Settings& settings);

// Sets the field of `key` (named as in the file) from `value` as the communication dialog offers
// it: a text key takes any text (Controllo_Dati judges it), a flag "1" or "0", a list key one of
// its list's texts exactly as the file stores it; Eth_Conn_DHCP_WiFi, which this model does not
// offer, only "0". Fails with Msg_Unknown_Setting and the key, or Msg_Setting_Not_Offered,
// KEY=VALUE, Msg_Setting_Takes and the values; `settings` is unchanged then.
Status Set_ParGen_Key(TParGen_Settings& settings, std::string_view key, std::string_view value);

// The text Save_ParGen writes for `key`; fails with Msg_Unknown_Setting and the key.
Result<std::string> ParGen_Key_Value(const TParGen_Settings& settings, std::string_view key);

// Baud-list position of a baud-rate text (integer-text rule, 4800 when it does not convert);
// every rate not in the list gives 2 ("4800"). Total.
int Baud_to_Index(std::string_view text);

// Parity-list position of an ASCII-upper-cased text: "NONE" 0, "ODD" 1, "EVEN" 2, else 0. Total.
int Parity_to_Index(std::string_view text);

// Stop-bit-list position of an ASCII-upper-cased text: "1 BIT" 0, "2 BITS" 1, else 0. Total.
int StopBits_to_Index(std::string_view text);

} // namespace vellicor

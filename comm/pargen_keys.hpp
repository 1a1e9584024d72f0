/*
 * Holds the element names as compile-time constants, inline so that all including units share one
 * definition. The settings reader and writer pair the first group with the fields of
 * TParGen_Settings in a table of their own, and that table's order, not the order here, decides
 * how the file is laid out. The second group is absent from that table, so loading the settings
 * passes over those elements.
 */
#pragma once

#include <string_view>

namespace vellicor {

// The element names of "ParGen.xml", spelled once for every reader and the writer: a name
// misspelt in one reader would silently give that key its default. Each constant bears its
// key's name.
namespace ParGen_Key {

// The 36 keys that Save_ParGen writes, in file order.
inline constexpr std::string_view Eth_Conn_Device_Name = "Eth_Conn_Device_Name";
inline constexpr std::string_view Eth_Conn_DHCP_Cable = "Eth_Conn_DHCP_Cable";
// Written like the other keys, but Read_ParGen skips it: a 1 in the file loads as false and goes
// back as 0 when those settings are saved.
inline constexpr std::string_view Eth_Conn_DHCP_WiFi = "Eth_Conn_DHCP_WiFi";
inline constexpr std::string_view Eth_Conn_Enable_DNS = "Eth_Conn_Enable_DNS";
// An address takes four keys, one per octet, so an unreadable octet falls back alone while the
// other three keep what the file says.
inline constexpr std::string_view Eth_Conn_Primary_DNS1 = "Eth_Conn_Primary_DNS1";
inline constexpr std::string_view Eth_Conn_Primary_DNS2 = "Eth_Conn_Primary_DNS2";
inline constexpr std::string_view Eth_Conn_Primary_DNS3 = "Eth_Conn_Primary_DNS3";
inline constexpr std::string_view Eth_Conn_Primary_DNS4 = "Eth_Conn_Primary_DNS4";
inline constexpr std::string_view Eth_Conn_Secondary_DNS1 = "Eth_Conn_Secondary_DNS1";
inline constexpr std::string_view Eth_Conn_Secondary_DNS2 = "Eth_Conn_Secondary_DNS2";
inline constexpr std::string_view Eth_Conn_Secondary_DNS3 = "Eth_Conn_Secondary_DNS3";
inline constexpr std::string_view Eth_Conn_Secondary_DNS4 = "Eth_Conn_Secondary_DNS4";
inline constexpr std::string_view RS232_ENABLE = "RS232_ENABLE";
// The file carries the rate itself, such as 9600, while the field holds its list position, here 3.
inline constexpr std::string_view RS232_BAUDRATE = "RS232_BAUDRATE";
inline constexpr std::string_view RS232_PARITY = "RS232_PARITY";
inline constexpr std::string_view RS232_STOP_BITS = "RS232_STOP_BITS";
inline constexpr std::string_view RS485_1_ENABLE = "RS485_1_ENABLE";
inline constexpr std::string_view RS485_1_BAUDRATE = "RS485_1_BAUDRATE";
inline constexpr std::string_view RS485_1_PARITY = "RS485_1_PARITY";
inline constexpr std::string_view RS485_1_STOP_BITS = "RS485_1_STOP_BITS";
inline constexpr std::string_view EtherCAT_Slave_Revision_Number = "EtherCAT_Slave_Revision_Number";
inline constexpr std::string_view EtherCAT_Slave_Name = "EtherCAT_Slave_Name";
inline constexpr std::string_view EtherCAT_Slave_Node_Address = "EtherCAT_Slave_Node_Address";
inline constexpr std::string_view Ethernet_IP1 = "Ethernet_IP1";
inline constexpr std::string_view Ethernet_IP2 = "Ethernet_IP2";
inline constexpr std::string_view Ethernet_IP3 = "Ethernet_IP3";
inline constexpr std::string_view Ethernet_IP4 = "Ethernet_IP4";
inline constexpr std::string_view Ethernet_SM1 = "Ethernet_SM1";
inline constexpr std::string_view Ethernet_SM2 = "Ethernet_SM2";
inline constexpr std::string_view Ethernet_SM3 = "Ethernet_SM3";
inline constexpr std::string_view Ethernet_SM4 = "Ethernet_SM4";
inline constexpr std::string_view Ethernet_GAT1 = "Ethernet_GAT1";
inline constexpr std::string_view Ethernet_GAT2 = "Ethernet_GAT2";
inline constexpr std::string_view Ethernet_GAT3 = "Ethernet_GAT3";
inline constexpr std::string_view Ethernet_GAT4 = "Ethernet_GAT4";
// When off, Controllo_Dati leaves the four gateway octets unjudged; they are written all the same.
inline constexpr std::string_view Ethernet_EN_GAT = "Ethernet_EN_GAT";

// Keys of a hand-edited file that only the parameter bank reads; Save_ParGen never writes them.
inline constexpr std::string_view EtherCAT_Slave_Eeprom_Config = "EtherCAT_Slave_Eeprom_Config";
// Save_ParGen_Keeping_Other_Keys carries such elements over unchanged because their names match no
// entry of the settings table.
inline constexpr std::string_view EtherCAT_Slave_Vendor_ID = "EtherCAT_Slave_Vendor_ID";
inline constexpr std::string_view EtherCAT_Slave_Product_Code = "EtherCAT_Slave_Product_Code";
inline constexpr std::string_view EtherCAT_Slave_Serial_Number = "EtherCAT_Slave_Serial_Number";

} // namespace ParGen_Key
} // namespace vellicor

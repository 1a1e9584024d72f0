#pragma once

// The communication dialog's texts by their index in the string table, named after the control
// that shows them (captions, row labels, hints).

namespace vellicor::pargen_text {

inline constexpr int Caption = 400; // the window title
inline constexpr int L_SW_Desc = 401;
inline constexpr int Btn_OK = 402;
inline constexpr int Btn_Cancel = 403;
inline constexpr int Btn_OK_Hint = 404;
inline constexpr int Btn_Cancel_Hint = 405;

// The four panels, after their numbers "1. " to "4. ".
inline constexpr int CP_Ethernet_Connection = 1121;
inline constexpr int CP_EtherCAT_Slave = 1140;
inline constexpr int CP_Ethernet = 517;
inline constexpr int CP_RS232 = 589;

// 1. Ethernet Connection
inline constexpr int L_EthConn_Device_Name = 1122;
inline constexpr int E_EthConn_Device_Name_Hint = 1123;
inline constexpr int CB_EthConn_En_DHCP_Cable = 1124;
inline constexpr int CB_EthConn_En_DHCP_Cable_Hint = 1125;
inline constexpr int CB_EthConn_En_DHCP_WiFi = 1126;
inline constexpr int CB_EthConn_En_DHCP_WiFi_Hint = 1127;
inline constexpr int CB_EthConn_Enable_DNS = 1128;
inline constexpr int CB_EthConn_Enable_DNS_Hint = 1129;
inline constexpr int L_EthConn_Pri_DNS = 1130;
inline constexpr int E_EthConn_Pri_DNS_IP1_Hint = 1131; // the other three octets follow
inline constexpr int L_EthConn_Sec_DNS = 1135;
inline constexpr int E_EthConn_Sec_DNS_IP1_Hint = 1136; // the other three octets follow

// 2. EtherCAT Slave
inline constexpr int L_EtherCAT_Slave_Revision_Number = 1141;
inline constexpr int E_EtherCAT_Slave_Revision_Number_Hint = 1142;
inline constexpr int L_EtherCAT_Slave_Name = 1143;
inline constexpr int E_EtherCAT_Slave_Name_Hint = 1144;
inline constexpr int L_EtherCAT_Slave_Node_Address = 1145;
inline constexpr int E_EtherCAT_Slave_Node_Address_Hint = 1146;

// 3. Ethernet
inline constexpr int L_Ethernet_IP = 518;
inline constexpr int E_Ethernet_IP1_Hint = 519; // the other three octets follow
inline constexpr int L_Ethernet_SM = 523;
inline constexpr int E_Ethernet_SM1_Hint = 524; // the other three octets follow
inline constexpr int CB_Ethernet_En_GAT = 528;
inline constexpr int CB_Ethernet_En_GAT_Hint = 529;
inline constexpr int E_Ethernet_GAT1_Hint = 530; // the other three octets follow

// 4. Serial
inline constexpr int L_RS232_Baud = 429;
inline constexpr int L_RS232_Parity = 430;
inline constexpr int L_RS232_Stop_Bits = 431;
inline constexpr int CB_RS232_Baud_Hint = 433;
inline constexpr int CB_RS232_Parity_Hint = 434;
inline constexpr int CB_RS232_Stop_Bits_Hint = 435;

} // namespace vellicor::pargen_text

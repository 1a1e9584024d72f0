#pragma once

// Indices of the string table's messages that the core reports. Every layer names a message
// by its constant, never by its number; the English texts live in the string table.

namespace vellicor {

// Messages of the string table itself.
inline constexpr int Msg_Project_Not_Valid = 18;
inline constexpr int Msg_Name_Not_Valid = 105;
inline constexpr int Msg_Name_Folder_Exists = 106;
inline constexpr int Msg_Name_Empty = 107;
// The communication dialog's check, first failing step (octets 0 to 255 by the number).
inline constexpr int Msg_IP_Address1_Range = 544;
inline constexpr int Msg_IP_Address2_Range = 545;
inline constexpr int Msg_IP_Address3_Range = 546;
inline constexpr int Msg_IP_Address4_Range = 547;
inline constexpr int Msg_Subnet_Mask1_Range = 548;
inline constexpr int Msg_Subnet_Mask2_Range = 549;
inline constexpr int Msg_Subnet_Mask3_Range = 550;
inline constexpr int Msg_Subnet_Mask4_Range = 551;
inline constexpr int Msg_Gateway1_Range = 552;
inline constexpr int Msg_Gateway2_Range = 553;
inline constexpr int Msg_Gateway3_Range = 554;
inline constexpr int Msg_Gateway4_Range = 555;
inline constexpr int Msg_Device_Not_Found = 836;
inline constexpr int Msg_Check_Ip_Address = 837;
inline constexpr int Msg_Row_Already_Used = 900;
inline constexpr int Msg_Copy_Values_Wrong = 901;
inline constexpr int Msg_Copy_Before_Paste = 902;
inline constexpr int Msg_File_Exists_Overwrite = 903;
// The listener editor's check of an Index ("!! Index Must be Between 1 and ...").
inline constexpr int Msg_Index_1_To_10 = 1042;
inline constexpr int Msg_Index_1_To_50 = 1043;
inline constexpr int Msg_Index_1_To_36 = 1044;
inline constexpr int Msg_Index_1_To_9 = 1045;
inline constexpr int Msg_Index_1_To_32 = 1046;
// The communication dialog's check, continued.
inline constexpr int Msg_Primary_DNS1_Range = 1147;
inline constexpr int Msg_Primary_DNS2_Range = 1148;
inline constexpr int Msg_Primary_DNS3_Range = 1149;
inline constexpr int Msg_Primary_DNS4_Range = 1150;
inline constexpr int Msg_Secondary_DNS1_Range = 1151;
inline constexpr int Msg_Secondary_DNS2_Range = 1152;
inline constexpr int Msg_Secondary_DNS3_Range = 1153;
inline constexpr int Msg_Secondary_DNS4_Range = 1154;
inline constexpr int Msg_Revision_Number_Range = 1155;
inline constexpr int Msg_Slave_Name_Empty = 1156;
inline constexpr int Msg_Node_Address_Range = 1157;

// Messages of the communication dialog and the NMEA listener editor added at blank indices.
inline constexpr int Msg_Host_Name_Not_Ascii = 915;
inline constexpr int Msg_Nmea_Field_Past_Array = 916; // follows 1033 and the row; + "2000"

// Messages the configurator adds at indices that are otherwise blank (see lang/added_messages.hpp).
inline constexpr int Msg_Insert_Row_Table_Full = 904;
inline constexpr int Msg_Xml_Not_Well_Formed = 1560; // + path + ": " + parser's description
inline constexpr int Msg_File_Not_Readable = 1561;   // + path + ": " + reason
inline constexpr int Msg_File_Not_Writable = 1562;   // + path + ": " + reason
inline constexpr int Msg_Folder_Not_Created = 1563;  // + path
inline constexpr int Msg_Too_Many_Nmea_Listeners = 1564;
inline constexpr int Msg_Nmea_Rows_Dropped = 1565; // + path
inline constexpr int Msg_Nmea_Row = 1566;          // + row number + one of the two below
inline constexpr int Msg_Nmea_Position_Range = 1567;
inline constexpr int Msg_Nmea_Index_Range = 1568;
inline constexpr int Msg_Too_Many_EtherCAT_Variables = 1570;
inline constexpr int Msg_EtherCAT_Row = 1571;           // + row number + Msg_EtherCAT_String_Length
inline constexpr int Msg_EtherCAT_String_Length = 1572; // follows Msg_EtherCAT_Row and the row
inline constexpr int Msg_EtherCAT_Bank_Too_Large = 1573;
inline constexpr int Msg_EtherCAT_Rows_Dropped = 1574; // + path
inline constexpr int Msg_Unknown_Update_Option = 1580; // + option
inline constexpr int Msg_Image_Not_Built = 1582;
inline constexpr int Msg_Program_Folder_Unknown = 1583;
inline constexpr int Msg_Updater_Still_Running = 930;
inline constexpr int Msg_Program_Not_Started = 931; // + path + ": " + reason
inline constexpr int Msg_Own_File_Not_Replaced = 950; // + path

} // namespace vellicor

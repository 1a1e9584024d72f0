#pragma once

// Indices of the string table's messages that the core reports. Every layer names a message
// by its constant, never by its number; the English texts live in the string table.

namespace vellicor {

// Messages of the string table itself.
inline constexpr int Msg_Project_Not_Valid = 18;
inline constexpr int Msg_Name_Not_Valid = 105;
inline constexpr int Msg_Name_Folder_Exists = 106;
inline constexpr int Msg_Name_Empty = 107;
inline constexpr int Msg_Check_Ip_Address = 837;
inline constexpr int Msg_Row_Already_Used = 900;
inline constexpr int Msg_Copy_Values_Wrong = 901;
inline constexpr int Msg_Copy_Before_Paste = 902;
inline constexpr int Msg_File_Exists_Overwrite = 903;

// Messages of the communication dialog and the NMEA listener editor added at blank indices.
inline constexpr int Msg_Host_Name_Not_Ascii = 915;
inline constexpr int Msg_Nmea_Field_Past_Array = 916; // follows 1033 and the row; + "2000"

// Messages the configurator adds at indices that are otherwise blank (see lang/added_messages.hpp).
inline constexpr int Msg_Insert_Row_Table_Full = 904;
inline constexpr int Msg_EtherCAT_Editor_Length = 905; // follows Msg_EtherCAT_Row and the row
inline constexpr int Msg_EtherCAT_Init_Value = 906;    // follows Msg_EtherCAT_Row and the row
inline constexpr int Msg_Xml_Not_Well_Formed = 1560;   // + path + ": " + parser's description
inline constexpr int Msg_File_Not_Readable = 1561;     // + path + ": " + reason
inline constexpr int Msg_File_Not_Writable = 1562;     // + path + ": " + reason
inline constexpr int Msg_Folder_Not_Created = 1563;    // + path
inline constexpr int Msg_Too_Many_Nmea_Listeners = 1564;
inline constexpr int Msg_Nmea_Rows_Dropped = 1565; // + path
inline constexpr int Msg_Nmea_Row = 1566;          // + row number + one of the two below
inline constexpr int Msg_Nmea_Position_Range = 1567;
inline constexpr int Msg_Nmea_Index_Range = 1568;
inline constexpr int Msg_Too_Many_EtherCAT_Variables = 1570;
inline constexpr int Msg_EtherCAT_Row = 1571;           // + row number + Msg_EtherCAT_String_Length
inline constexpr int Msg_EtherCAT_String_Length = 1572; // follows Msg_EtherCAT_Row and the row
inline constexpr int Msg_EtherCAT_Bank_Too_Large = 1573;
inline constexpr int Msg_EtherCAT_Rows_Dropped = 1574;    // + path
inline constexpr int Msg_Unknown_Update_Option = 1580;    // + option
inline constexpr int Msg_Script_Text_Not_Storable = 1581; // + text
inline constexpr int Msg_Image_Not_Built = 1582;
inline constexpr int Msg_Program_Folder_Unknown = 1583;

} // namespace vellicor

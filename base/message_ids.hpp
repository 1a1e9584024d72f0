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
// The EtherCAT editor's question before a row is deleted ("%d": the row number).
inline constexpr int Msg_EtherCAT_Confirm_Delete_Row = 1533;
// The listener editor's check on OK (1033 + the row + one of the checks) and its row deletion.
inline constexpr int Msg_Listener_Error_Row = 1033;
inline constexpr int Msg_Listener_Data_Field_Missing = 1036;
inline constexpr int Msg_Listener_Post_Ope_Missing = 1037;
inline constexpr int Msg_Listener_Position_Range = 1038;     // + "2000"
inline constexpr int Msg_Listener_Confirm_Delete_Row = 1039; // + the row number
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
inline constexpr int Msg_Host_Name_Too_Long = 917;
inline constexpr int Msg_Slave_Name_Too_Long = 918;

// Messages the configurator adds at indices that are otherwise blank (see lang/added_messages.hpp).
inline constexpr int Msg_Insert_Row_Table_Full = 904;
inline constexpr int Msg_Updater_Still_Running = 930;
// The update step: what to do when the system lets the user send no echo (follows
// Msg_Echo_Not_Permitted_Lead, ": " and the echo's reason), and the question before a firmware
// update without the image (Msg_Firmware_Missing + path + Msg_Firmware_Missing_Choice + text 817 +
// Msg_Firmware_Missing_End).
inline constexpr int Msg_Echo_Not_Permitted = 838;
inline constexpr int Msg_Firmware_Missing = 839;
inline constexpr int Msg_Firmware_Missing_Choice = 840;
inline constexpr int Msg_Firmware_Missing_End = 841;
// The options: the question before Escape or the close box drop changed options, and the line
// shown while a version check runs.
inline constexpr int Msg_Discard_Option_Changes = 842;
inline constexpr int Msg_Version_Check_Running = 843;
// The update step: the echo is refused to this user (followed by ": ", the echo's reason and
// Msg_Echo_Not_Permitted).
inline constexpr int Msg_Echo_Not_Permitted_Lead = 844;
// The data-array map: what a folded run of bands says after its bytes.
inline constexpr int Msg_Map_Nothing_Placed = 845;
inline constexpr int Msg_Program_Not_Started = 931;       // + path + ": " + reason
inline constexpr int Msg_Program_Output_Too_Large = 1085; // + path
inline constexpr int Msg_Program_Too_Slow = 1086;         // + path
// A configuration read from a revision of a git repository ("REV:PATH").
inline constexpr int Msg_Revision_Option_Like = 1087; // + the revision
inline constexpr int Msg_Revision_Not_Shown = 1088;   // + "REV:PATH: " + git's first error line
inline constexpr int Msg_Xml_Not_Well_Formed = 1560;  // + path + ": " + parser's description
// A well-formed document beyond what the system reads (+ path).
inline constexpr int Msg_Xml_Too_Deep = 1588;
inline constexpr int Msg_Xml_Too_Many_Nodes = 1589;
inline constexpr int Msg_File_Not_Readable = 1561;     // + path + ": " + reason
inline constexpr int Msg_File_Not_Writable = 1562;     // + path + ": " + reason
inline constexpr int Msg_Folder_Not_Created = 1563;    // + path
inline constexpr int Msg_EtherCAT_Editor_Length = 905; // follows Msg_EtherCAT_Row and the row
inline constexpr int Msg_EtherCAT_Init_Value = 906;    // follows Msg_EtherCAT_Row and the row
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
inline constexpr int Msg_Own_File_Not_Replaced = 950; // + path
inline constexpr int Msg_Updater_Exit_Code = 932;     // + the exit code
inline constexpr int Msg_Updater_Left_Running = 933;
inline constexpr int Msg_File_Set_Busy = 1585;                // + the bank folder
inline constexpr int Msg_Conf_Folder_Not_Writable = 1586;     // + path + ": " + reason
inline constexpr int Msg_No_Device_Address = 1587;            // + the address file
inline constexpr int Msg_Lock_File_Blocked = 1050;            // + path + ": " + reason
inline constexpr int Msg_File_Read_Only = 1486;               // + path
inline constexpr int Msg_File_Other_Letter_Case = 1487;       // + the name looked for
inline constexpr int Msg_File_Other_Letter_Case_Found = 1488; // + the name found
inline constexpr int Msg_Advice_File_Letter_Case = 1489;

// Messages of the integrator tools: the consistency check, its pre-build confirmation, the
// configuration report and the tables as CSV (see lang/added_messages.hpp).
inline constexpr int Msg_Conf_Folder_Missing = 1200; // + path
inline constexpr int Msg_Finding_Listener = 1201;    // + row and "(sentence, field)"
inline constexpr int Msg_Finding_Variable = 1202;    // + row and "(name, type)"
inline constexpr int Msg_Finding_Overlaps = 1203;    // between two listeners
inline constexpr int Msg_Finding_Bytes = 1204;       // + byte range
inline constexpr int Msg_Finding_Past_End = 1205;    // + byte range
inline constexpr int Msg_Finding_Uncovered = 1206;   // + byte range
inline constexpr int Msg_Finding_Partial = 1207;     // + listener
inline constexpr int Msg_Finding_Spans = 1208;       // + listener + Msg_Finding_And + listener
inline constexpr int Msg_Finding_And = 1209;
inline constexpr int Msg_Finding_Too_Small = 1210;     // + listener
inline constexpr int Msg_Finding_Build_Refuses = 1211; // + the build's message
inline constexpr int Msg_Finding_Port_Disabled = 1212;
inline constexpr int Msg_Finding_Unsupported = 1213;           // + sentence
inline constexpr int Msg_Finding_Other_Field = 1214;           // + data field
inline constexpr int Msg_Finding_Enable_Not_Y = 1215;          // + the Enable text
inline constexpr int Msg_Finding_Variable_Enable_Not_Y = 1216; // + the Enable text
inline constexpr int Msg_Root_Not_First = 1217;       // + path + Msg_Root_Not_First_Node + node
inline constexpr int Msg_Root_Not_First_Node = 1218;  // + the first node's markup
inline constexpr int Msg_Finding_Before_Start = 1219; // + byte range
inline constexpr int Msg_Advice_Overlap = 1220;
inline constexpr int Msg_Advice_Past_End = 1221;
inline constexpr int Msg_Advice_Uncovered = 1222;
inline constexpr int Msg_Advice_Partial = 1223;
inline constexpr int Msg_Advice_Spans = 1224;
inline constexpr int Msg_Advice_Too_Small = 1225;
inline constexpr int Msg_Advice_Build_Refuses = 1226;
inline constexpr int Msg_Advice_Port_Disabled = 1227;
inline constexpr int Msg_Advice_Unsupported = 1228;
inline constexpr int Msg_Advice_Other_Field = 1229;
inline constexpr int Msg_Advice_Enable_Not_Y = 1230;
inline constexpr int Msg_Finding_Variable_Past_End = 1231;  // + byte range
inline constexpr int Msg_Finding_Type_Not_Exact = 1232;     // + ESI data type and bit length
inline constexpr int Msg_Finding_Length_Not_Integer = 1233; // + ESI data type and bit length
inline constexpr int Msg_Finding_More_Rows = 1234;          // follows Msg_Finding_And + count
inline constexpr int Msg_Advice_Root_Not_First = 1235;
inline constexpr int Msg_Advice_Before_Start = 1236;
inline constexpr int Msg_Advice_Variable_Past_End = 1237;
inline constexpr int Msg_Advice_Type_Not_Exact = 1238;
inline constexpr int Msg_Advice_Length_Not_Integer = 1239;
// What else the check tells: the values the EtherCAT bank stores otherwise than written, what an
// import of a table's own export refuses, and what the ESI file refuses.
inline constexpr int Msg_Finding_Init_Value = 1060;        // + the Init Value, quoted
inline constexpr int Msg_Finding_Init_Value_Stored = 1061; // + what the bank stores
inline constexpr int Msg_Advice_Init_Value = 1062;
inline constexpr int Msg_Finding_String_Empty = 1063;
inline constexpr int Msg_Finding_Import_Refuses = 1064; // + attribute + ": " + the import's reason
inline constexpr int Msg_Advice_Import_Refuses = 1065;
inline constexpr int Msg_Finding_ESI_Refuses = 1066; // + the ESI file's message
inline constexpr int Msg_Advice_ESI_Refuses = 1067;
inline constexpr int Msg_EtherCAT_MtS_Row = 1068; // + row number + Msg_EtherCAT_String_Length
inline constexpr int Msg_Finding_Post_Ope = 1069; // + the PortOperation, quoted
inline constexpr int Msg_Finding_Post_Ope_Stored = 1070;
inline constexpr int Msg_Advice_Post_Ope = 1071;
inline constexpr int Msg_Finding_Number = 1072;        // + attribute + the text, quoted
inline constexpr int Msg_Finding_Number_Stored = 1073; //
inline constexpr int Msg_Advice_Number = 1074;
inline constexpr int Msg_Prebuild_Errors = 1240;
inline constexpr int Msg_Prebuild_More = 1241; // + count
inline constexpr int Msg_Prebuild_Build_Anyway = 1242;
inline constexpr int Msg_Severity_Error = 1243;
inline constexpr int Msg_Severity_Warning = 1244;
inline constexpr int Msg_Prebuild_Refused = 1245;
inline constexpr int Msg_Prebuild_Files_Not_Read = 1590; // heading when no error, only such files
inline constexpr int Msg_Report_Title = 1250;            // + configuration name
inline constexpr int Msg_Report_Settings = 1251;
inline constexpr int Msg_Report_Listeners = 1252;
inline constexpr int Msg_Report_Variables = 1253;
inline constexpr int Msg_Report_Findings = 1254;
inline constexpr int Msg_Report_Data_Array = 1255;
inline constexpr int Msg_Report_No_Findings = 1256;
inline constexpr int Msg_Report_Key = 1257;
inline constexpr int Msg_Report_Value = 1258;
inline constexpr int Msg_Report_Severity = 1259;
inline constexpr int Msg_Report_Finding = 1260;
inline constexpr int Msg_Report_Advice = 1261;
inline constexpr int Msg_Report_Byte_Offset = 1262;
inline constexpr int Msg_Map_Byte = 1263;    // + the byte
inline constexpr int Msg_Map_Bytes = 1264;   // + the first and last byte
inline constexpr int Msg_Map_Bit = 1265;     // + the bit of a Bool
inline constexpr int Msg_Map_Outside = 1266; // the band after the array
inline constexpr int Msg_Csv_Error = 1270;   // + row + Msg_Csv_Column + column + ": " + reason
inline constexpr int Msg_Csv_Column = 1271;
inline constexpr int Msg_Csv_Not_Csv = 1272;     // unterminated quote, text after a quote
inline constexpr int Msg_Csv_Header = 1273;      // + the expected header
inline constexpr int Msg_Csv_Field_Count = 1274; // + the expected count
inline constexpr int Msg_Csv_Not_Utf8 = 1275;
inline constexpr int Msg_Csv_Not_Listed = 1276;    // + the allowed values
inline constexpr int Msg_Csv_Too_Many_Rows = 1277; // + the limit
inline constexpr int Msg_Csv_Empty_Row_Inside = 1278;
inline constexpr int Msg_Csv_Not_Storable = 1279;
inline constexpr int Msg_Check_Fixed_Length = 1280; // + the type's length
inline constexpr int Msg_Csv_Not_Integer = 1281;
inline constexpr int Msg_Csv_Table_Emptied = 1282;           // + path
inline constexpr int Msg_Csv_Master_To_Slave_Dropped = 1284; // + the number of rows
inline constexpr int Msg_Check_Data_Field = 1283;
inline constexpr int Msg_Dump_Damaged = 1290;           // + path + ": " + reason
inline constexpr int Msg_Dump_Unknown_Bank = 1291;      // + path
inline constexpr int Msg_Language_Text_Too_Long = 1584; // + path + the lines

// The configurator's map of the internal data array: its button in the two table editors and
// in the main window, its window's texts and what it says of its findings and boxes.
inline constexpr int Msg_Map_Caption = 1475;
inline constexpr int Msg_Map_Editor_Hint = 1476;
inline constexpr int Msg_Map_Main_Hint = 1477;
inline constexpr int Msg_Map_Title = 1478;
inline constexpr int Msg_Map_Desc = 1479;
inline constexpr int Msg_Map_Legend = 1480;
inline constexpr int Msg_Map_Errors = 1481;   // + the number + Msg_Map_Warnings
inline constexpr int Msg_Map_Warnings = 1482; // + the number
inline constexpr int Msg_Map_Editing = 1483;
inline constexpr int Msg_Map_Saved = 1484;
inline constexpr int Msg_Map_Other_Table = 1485; // + the box's tooltip

// vellicor-cli in a pipeline: fleet files, settings stamped from the command line, and the gates
// before banks are written or a device is updated.
inline constexpr int Msg_Fleet_No_Folder = 951;
inline constexpr int Msg_Address_Repeated = 952; // + the first line + Msg_Address_Repeated_End
inline constexpr int Msg_Address_Repeated_End = 953;
inline constexpr int Msg_Unknown_Setting = 954;     // + the key
inline constexpr int Msg_Setting_Not_Offered = 955; // + KEY=VALUE + Msg_Setting_Takes + values
inline constexpr int Msg_Setting_Takes = 956;
inline constexpr int Msg_Banks_Not_Built = 957;  // + the missing bank file
inline constexpr int Msg_Banks_Older = 958;      // + the newer configuration file
inline constexpr int Msg_Firmware_Refused = 959; // + the image's path + Msg_Firmware_Refused_End
inline constexpr int Msg_Firmware_Refused_End = 960;
inline constexpr int Msg_Checked_Refused = 961; // + the configuration folder

// The table editors' question before Escape or the close box drops the changes since opening,
// and the listener editor's warning of rows whose texts it cannot show.
inline constexpr int Msg_Discard_Table_Changes = 907;
inline constexpr int Msg_Listener_Rows_Not_Shown = 1047; // + the row numbers, ", " between

// What stays bounded by what a table holds: a CSV record longer than a table's row may be, and
// the rows of a file that neither its editor shows nor its bank takes, which the check and the
// report leave out.
inline constexpr int Msg_Csv_Record_Too_Long = 1075; // + the most bytes a record may have
inline constexpr int Msg_Rows_Left_Out = 1076;       // + path + Msg_Rows_Left_Out_Count + count
inline constexpr int Msg_Rows_Left_Out_Count = 1077;
inline constexpr int Msg_Advice_Rows_Left_Out = 1078;

} // namespace vellicor

#pragma once

// The main window's texts by their index in the string table, named after the control that
// shows them.

namespace vellicor::main_window_text {

inline constexpr int L_Begin = 0;
inline constexpr int L_Step_1 = 1; // L_Step_2 to L_Step_6 follow
// The active-configuration line: with no configuration active, and with one.
inline constexpr int L_Name_Conf_None = 9;
inline constexpr int L_Name_Conf_L2_None = 10;
inline constexpr int L_Name_Conf_Opened = 11; // L_Name_Conf_L2 then shows the name
inline constexpr int Btn_Info_Hint = 12;
inline constexpr int Btn_Opz_Hint = 13;
inline constexpr int Btn_Close_Hint = 14;
inline constexpr int Btn_New = 15;
inline constexpr int Btn_Open = 16;
inline constexpr int Btn_CreateBin = 17;
inline constexpr int LL_Update = 19; // the link to the download page
inline constexpr int Btn_Prm_Gen = 20;
inline constexpr int Btn_NMEA0183_Access = 21;
inline constexpr int Btn_New_Hint = 22;
inline constexpr int Btn_Open_Hint = 23;
inline constexpr int Btn_Prm_Gen_Hint = 24;
inline constexpr int Btn_NMEA0183_Access_Hint = 25;
inline constexpr int Btn_CreateBin_Hint = 26;
inline constexpr int Btn_EtherCAT_Set_Access = 34;
inline constexpr int Btn_EtherCAT_Set_Access_Hint = 35;
inline constexpr int Btn_EtherCAT_ESI_File = 36; // also the title of the ESI file's save dialog
inline constexpr int Btn_EtherCAT_ESI_File_Hint = 37;

} // namespace vellicor::main_window_text

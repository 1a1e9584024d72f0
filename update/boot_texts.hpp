#pragma once

// The update dialog's texts by their index in the string table, named after the control that
// shows them.

namespace vellicor::boot_text {

inline constexpr int Caption = 802; // the window title
inline constexpr int L_SW_Desc = 803;
inline constexpr int L_IP_Address = 806;
inline constexpr int L_Update_Option = 814;
// The items of CB_Update_Options, in the order of the update options 0 to 2.
inline constexpr int Option_Firmware_And_Configuration = 815;
inline constexpr int Option_Firmware = 816;
inline constexpr int Option_Configuration = 817;
inline constexpr int CB_Update_Option_Read_Back = 818;
inline constexpr int Btn_Cancel = 819;
inline constexpr int Btn_Update = 820;
inline constexpr int E_IP1_Hint = 821; // E_IP2 to E_IP4 follow
inline constexpr int CB_Update_Options_Hint = 832;
inline constexpr int CB_Update_Option_Read_Back_Hint = 833;
inline constexpr int Btn_Cancel_Hint = 834;
inline constexpr int Btn_Update_Hint = 835;

} // namespace vellicor::boot_text

#pragma once

// The texts of the new configuration and open configuration dialogs by their index in the
// string table, named after the control that shows them.

namespace vellicor::new_project_text {

inline constexpr int Caption = 100; // the window title
inline constexpr int L_SW_Desc = 101;
inline constexpr int Label1 = 102;
inline constexpr int Btn_OK = 103;
inline constexpr int Btn_Cancel = 104;
inline constexpr int E_New_Proj_Hint = 108;
inline constexpr int Btn_OK_Hint = 109;
inline constexpr int Btn_Cancel_Hint = 110;

} // namespace vellicor::new_project_text

namespace vellicor::open_conf_text {

inline constexpr int Caption = 200; // the window title
inline constexpr int L_SW_Desc = 201;
inline constexpr int Label1 = 202;
inline constexpr int Btn_OK = 203;
inline constexpr int Btn_Cancel = 204;
inline constexpr int ListBox1_Hint = 205;
inline constexpr int Btn_OK_Hint = 206;
inline constexpr int Btn_Cancel_Hint = 207;

} // namespace vellicor::open_conf_text

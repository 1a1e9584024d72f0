#pragma once

// The software options dialog's texts by their index in the string table, named after the
// control that shows them.

namespace vellicor::soft_options_text {

inline constexpr int Caption = 300; // the window title
inline constexpr int L_SW_Desc = 301;
inline constexpr int TS_Language = 302;
inline constexpr int TS_Con_Options = 303;
inline constexpr int L_Sel_Lang = 304; // + the language in use
// L_Page_Lang: Page_Label + page + Page_Of + page count.
inline constexpr int Page_Label = 305;
inline constexpr int Page_Of = 306;
inline constexpr int Btn_Prev = 307;
inline constexpr int Btn_Next = 308;
inline constexpr int CB_En_Con = 309;
inline constexpr int CB_Update = 310;
inline constexpr int Btn_Check_Update = 311;
inline constexpr int Btn_OK = 312;
inline constexpr int Btn_Cancel = 313;
// LL_Check_Update after a check: the link when a newer version was found, else the plain text.
inline constexpr int Newer_Version_Link = 314;
inline constexpr int No_Update = 315;
// The question before a change of language: From + in use + To + chosen + End.
inline constexpr int Language_Change_From = 316;
inline constexpr int Language_Change_To = 317;
inline constexpr int Language_Change_End = 318;
inline constexpr int TS_Soft_Settings = 319;
inline constexpr int CB_Soft_Set_Jump_Table = 320;
inline constexpr int CB_DoubleClick_Auto_Size = 321;

} // namespace vellicor::soft_options_text

#pragma once

#include "lang/lang_strings.hpp"
#include "tables/row_clip.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// Constants of the build shown in the windows and named in the version query.
inline constexpr std::string_view Title_Text_Constant =
    "Tessaro - Configurator CX4512A - EtherCAT Slave / NMEA0183 ";
inline constexpr std::string_view SW_Code_Constant = "CX4512A";
inline constexpr std::string_view SW_Desc_Constant = "EtherCAT Slave / NMEA0183 - Converter";
inline constexpr std::string_view SW_Version_Text = "1.001";

// Defaults of the settings file's values (the language's is Default_Language_Name).
inline constexpr std::string_view Default_IP_Address = "192.168.2.205";

// Names of the workspace folders beside the program file and of the settings file.
inline constexpr std::string_view Master_Folder_Name = "MASTER";
inline constexpr std::string_view Projects_Folder_Name = "PROJECTS";
inline constexpr std::string_view Language_Folder_Name = "LANGUAGE";
inline constexpr std::string_view Settings_File_Name = "Vellicor.xml";

// The files of the device update beside the program file (the firmware image in the "MASTER"
// folder), which no file the user names may replace.
// The external updater; it reads its script from its own folder.
inline constexpr std::string_view Updater_Program_Name = "Ethernet_Update.exe";
// The script the external updater reads from its own folder.
inline constexpr std::string_view Update_Script_Name = "Ethernet_Update.xml";
// Locked by an update step from its start and by the updater it starts until that ends, and by
// every writer of a bank set or of the script, so that none of them writes while an updater
// reads.
inline constexpr std::string_view Updater_Lock_Name = "Ethernet_Update.lock";
// The firmware image the configurator only names; it is delivered into "MASTER".
inline constexpr std::string_view Firmware_Image_Name = "Img4512A.sim";

// The state of one run of the configurator. The program owns one instance and hands it by
// reference to whatever needs it. Texts are UTF-8; an empty text or path means "not set".
struct App_State {
    // Workspace folders: the program's folder (no trailing separator) and three folders in it.
    std::filesystem::path Exe_Dir;
    std::filesystem::path Master_Dir;
    std::filesystem::path Projects_Dir;
    std::filesystem::path Language_Dir;

    // The remembered or opened configuration; one is active exactly when Active_Conf_Dir is
    // not empty.
    std::string Active_Conf_Name;
    std::filesystem::path Active_Conf_Dir;

    std::string Title_Text;
    std::string SW_Code;
    std::string SW_Desc;

    std::string Last_IP_Address{Default_IP_Address};
    int Update_Option_Index = 0;
    bool Update_Read_Back = true;
    std::string Language_Name{Default_Language_Name};

    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Table = false;
    bool Double_Click_Auto_Size = false;

    // File set of the active configuration (Set_Files); all empty while none is active.
    std::filesystem::path File_ParGen;
    std::filesystem::path File_NMEA_Access;
    std::filesystem::path File_EtherCAT_Slave;
    std::filesystem::path Bin_Dir;

    vellicor::Lang_Strings Lang_Strings;

    // The copied table row, shared by every table editor.
    vellicor::Row_Clip Row_Clip;

    bool Conf_Active() const { return !Active_Conf_Dir.empty(); }
};

} // namespace vellicor

#pragma once

#include "app/app_state.hpp"
#include "base/failure.hpp"
#include "base/message_ids.hpp"
#include "image/image_build.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// Messages of the new-configuration check.

// Recomputes the file set from Active_Conf_Dir; every entry is empty while none is active.
void Set_Files(App_State& state);

// The file set that Set_Files last computed, as the image build and the check read it. Touches no
// file.
Image_Sources Active_Image_Sources(const App_State& state);

// Checks a typed name and creates Projects_Dir/name with its "bin" folder, then makes it the
// active configuration and runs Set_Files. Fails, creating nothing and leaving the state as it
// was, with 107 (empty name), 105 (not a plain folder name, one the listing would hide, or one
// Windows refuses: `< > : " | ? *`, a trailing dot or blank, CON, PRN, AUX, NUL, COM1-COM9,
// LPT1-LPT9 in any letter case; checked before any file access), 106 (the folder exists) or 105
// (the folder cannot be created). A missing Projects_Dir is created again first. A "bin" folder
// that cannot be created is not a failure.
Status Create_Configuration(App_State& state, std::string_view name);

// The names of the non-hidden folders in `projects_dir` that Open_Project accepts, in the order
// of a Windows listing (folded a to z, then by bytes); plain files, "." and ".." are never
// listed. An unreadable folder gives what could be read.
std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projects_dir);

// Position of the first entry of `names` equal to `snc` when the letters a to z are folded to
// upper case (other characters compare as they are); -1 when there is none.
int Search_Open_Conf(const std::vector<std::string>& names, std::string_view snc);

// Makes `name_conf` the active configuration, or none when it is empty, then runs Set_Files.
// A name that is not a plain folder name fails with 105 and changes nothing.
Status Open_Project(App_State& state, std::string_view name_conf);

// The one guard of every command and dialog that writes a file the user names (the ESI file,
// the report, a CSV export, the update script): refuses `file`, with Msg_Own_File_Not_Replaced
// and the path, when saving it would replace a file that the configuration in `conf_dir` or the
// device update beside the programs in `exe_dir` needs: "ParGen.xml", "NMEA_0183_Set_Access.xml",
// "EtherCAT_Slave.xml" in the configuration's folder, anything at or below its "bin" folder (the
// bank files, the set's journal), the set's lock (File_Set_Lock_Path), and beside the programs
// "Ethernet_Update.xml", "Ethernet_Update.lock", "Ethernet_Update.exe" and "MASTER/Img4512A.sim";
// letters a to z folded. Replacing a lock file would let a second writer take a new lock beside
// the held one. Links are followed as the save follows them (a link to nothing included), "." or
// ".." resolved first, and a link that stands at a guarded path is refused as well. An empty
// `conf_dir` (no configuration active) or `exe_dir` guards nothing of its own.
Status Refuse_Configuration_File(const std::filesystem::path& conf_dir,
                                 const std::filesystem::path& exe_dir,
                                 const std::filesystem::path& file);

// The ESI file the save dialog offers: "<name>.xml" in the active configuration's folder, or
// "<name>_ESI.xml" where the first is one of its own files (a configuration named "ParGen"), so
// that the offer is never refused.
std::filesystem::path Offered_ESI_File(const App_State& state);

// Start-up: the remembered Active_Conf_Name becomes active when it is a plain folder name whose
// folder exists in Projects_Dir; otherwise none is active. The name is kept in both cases.
void Restore_Last_Configuration(App_State& state);

} // namespace vellicor

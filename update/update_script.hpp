#pragma once

#include "app/app_state.hpp"
#include "base/failure.hpp"
#include "base/file_io.hpp"

#include <array>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace vellicor {

// The update dialog's choice of what to write into the device.
enum class Update_Option : int {
    Firmware_And_Configuration = 0,
    Firmware = 1,
    Configuration = 2,
};

// What the update dialog and the application state hand to the script writer.
struct Update_Script_Input {
    std::array<std::string, 4> IP_Texts; // E_IP1 to E_IP4, as typed
    int Option = static_cast<int>(Update_Option::Firmware_And_Configuration); // 0, 1 or 2
    bool Read_Back = true;
    std::filesystem::path Master_Dir;      // holds the firmware image
    std::filesystem::path Active_Conf_Dir; // its "bin" folder holds the bank files
};

// Builds the script document (the old content of `document` is discarded). Fails with
// Msg_Unknown_Update_Option, leaving the document empty, when the option is not 0, 1 or 2.
Status Build_Update_Script(const Update_Script_Input& input, pugi::xml_document& document);

// The text Compile_XML_Parameter_New_Boot writes to `script_path` (named in its messages only):
// the script built, the cut-off save of the bank files completed. Fails as it does before it
// writes.
Result<std::string> Update_Script_Text(const Update_Script_Input& input,
                                       const std::filesystem::path& script_path);

// Builds the script, completes a cut-off save of the configuration's bank files
// (Complete_File_Set) and replaces `script_path` with the script atomically. Fails as
// Build_Update_Script does, or as Save_Xml_File does when a text or folder would not read back
// unchanged (a control character, an ill-formed byte) or the file cannot be written; the old file
// then stays.
// `leftovers` as Write_File_Atomic takes it.
Status Compile_XML_Parameter_New_Boot(const Update_Script_Input& input,
                                      const std::filesystem::path& script_path,
                                      Leftovers leftovers = Leftovers::Remove);

} // namespace vellicor

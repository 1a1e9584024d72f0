#pragma once

#include "base/failure.hpp"

#include <filesystem>
#include <string>

namespace vellicor {

// Generates the EtherCAT Slave Information file of a configuration from its "ParGen.xml" and
// "EtherCAT_Slave.xml" (missing files give the defaults) and writes it to `esi_path`, replacing
// it atomically. Fails with the parser's message for a file that is not well-formed XML (nothing
// is written) or with Msg_File_Not_Writable.
Status Create_ESI_File(const std::filesystem::path& file_pargen,
                       const std::filesystem::path& file_ethercat_slave,
                       const std::filesystem::path& esi_path);

// The text Create_ESI_File writes to `esi_path` (named in its messages only). Fails as
// Create_ESI_File does before it writes.
Result<std::string> ESI_File_Text(const std::filesystem::path& file_pargen,
                                  const std::filesystem::path& file_ethercat_slave,
                                  const std::filesystem::path& esi_path);

// The filter of the save dialog for ESI files.
inline constexpr const char* ESI_File_Filter = "EtherCAT ESI File (*.xml)";

// The file to write for a name chosen in the save dialog: ".xml" is added to a name without an
// extension, since engineering tools look for ESI files by it.
std::filesystem::path ESI_File_Name(const std::filesystem::path& chosen);

} // namespace vellicor

#pragma once

#include "app/failure.hpp"

#include <filesystem>

namespace vellicor {

// Generates the EtherCAT Slave Information file of a configuration from its "ParGen.xml" and
// "EtherCAT_Slave.xml" (missing files give the defaults) and writes it to `esi_path`, replacing
// it atomically. Fails with the parser's message for a file that is not well-formed XML (nothing
// is written) or with Msg_File_Not_Writable.
Status Create_ESI_File(const std::filesystem::path& file_pargen,
                       const std::filesystem::path& file_ethercat_slave,
                       const std::filesystem::path& esi_path);

} // namespace vellicor

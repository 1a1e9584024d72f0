#pragma once

#include "base/failure.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vellicor {

// One XML writer of the system as the save-rule test drives it: it saves `text` as one value
// of its file in `folder` and reads that value back.
struct Writer {
    std::string what;
    std::string file;
    std::string value_name; // as the refusal names it
    std::function<Status(const std::filesystem::path& folder, const std::string& text)> save;
    std::function<std::optional<std::string>(const std::filesystem::path& folder)> read_back;
};

// The listener table's writer, in a unit of its own: its header and the application state's
// both define the listener file's name.
Writer NMEA_Listener_Writer();

} // namespace vellicor

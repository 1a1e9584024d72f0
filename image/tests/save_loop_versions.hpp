#pragma once

// The two versions the save loop alternates, shared by the loop and the test that checks it.

#include "image/image_build.hpp"

#include <cstddef>
#include <filesystem>
#include <string>

namespace vellicor::testing {

// A settings document of some hundred kilobytes, different in every part for the two versions.
inline std::string Settings_Version(std::size_t version) {
    std::string text = "<Conf_Settings>";
    const std::size_t count = version == 0 ? 4000 : 6000;
    for (std::size_t i = 0; i < count; ++i) {
        text += "<v" + std::to_string(version) + ">" + std::to_string(i) + "</v" +
                std::to_string(version) + ">";
    }
    return text + "</Conf_Settings>";
}

// Version 0 builds the "full" fixture configuration, version 1 the "small" one.
inline Image_Sources Bank_Version_Sources(const std::filesystem::path& fixtures,
                                          std::size_t version) {
    const std::filesystem::path conf = fixtures / (version == 0 ? "full" : "small");
    return {conf / "ParGen.xml", conf / "NMEA_0183_Set_Access.xml", conf / "EtherCAT_Slave.xml"};
}

} // namespace vellicor::testing

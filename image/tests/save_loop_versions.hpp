#pragma once

// The two versions the save loop alternates, shared by the loop and the test that checks it.

#include "base/file_io.hpp"
#include "image/image_build.hpp"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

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

// The two versions' bank sets as the save loop writes them, and the check of what a reader finds.
struct Bank_Set_Versions {
    std::array<Image_Build, 2> builds;
    std::array<std::vector<std::string>, 2> sets; // the bytes of each version's banks

    // Builds both versions from `fixtures`; false when one does not build.
    bool Build(const std::filesystem::path& fixtures) {
        for (std::size_t v = 0; v < 2; ++v) {
            if (!builds[v].Build_Banks(Bank_Version_Sources(fixtures, v), '.')) {
                return false;
            }
            for (std::size_t n = 1; n <= Bank_Count; ++n) {
                const auto bank = builds[v].Bank(n);
                sets[v].emplace_back(bank.begin(), bank.end());
            }
        }
        return true;
    }

    // True when the three files in `bin` are one version's set.
    bool Whole_Set(const std::filesystem::path& bin) const {
        std::vector<std::string> found;
        for (const std::string_view name : Bank_File_Names) {
            const Result<std::string> bytes = Read_File(bin / name);
            found.push_back(bytes ? bytes.value() : "<unreadable>");
        }
        return found == sets[0] || found == sets[1];
    }
};

} // namespace vellicor::testing

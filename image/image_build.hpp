#pragma once

#include "base/failure.hpp"
#include "image/bank_bytes.hpp"
#include "image/bank_files.hpp"
#include "image/ethercat_bank.hpp"
#include "image/nmea_bank.hpp"
#include "image/parameter_bank.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace vellicor {

// The three settings files a build reads (the configuration's file set); a missing file gives
// its bank's defaults.
struct Image_Sources {
    std::filesystem::path File_ParGen;
    std::filesystem::path File_NMEA_Access;
    std::filesystem::path File_EtherCAT_Slave;
};

// The three settings files of the configuration folder `conf_dir`; touches no file.
Image_Sources Image_Sources_Of(const std::filesystem::path& conf_dir);

// What a build compiles when the tables are not taken from their files: the settings file and
// the rows of the listener table and of the Slave To Master table, each with the number that
// messages give it. The rows point into their owner, which outlives the build.
struct Image_Rows {
    std::filesystem::path File_ParGen;
    std::vector<Numbered_Listener> Listeners;
    std::vector<Numbered_Variable> Variables;
};

// The bank working records and the three output buffers of one configurator run. Every build
// starts from cleared records, so nothing of an earlier build remains.
class Image_Build {
public:
    Image_Build();
    // One per owner for its whole life: the records are neither copied nor moved.
    Image_Build(const Image_Build&) = delete;
    Image_Build& operator=(const Image_Build&) = delete;

    // Compiles the three banks into the buffers. Fails with the first bank's message (a file
    // that is not well-formed XML, too many rows, a String length outside 0 to 255, an image
    // larger than a buffer); the buffers then hold no usable image and Write_Bank_Files
    // refuses until a build succeeds.
    Status Build_Banks(const Image_Sources& sources, char decimal_separator);

    // The same from the tables' rows instead of their files; fails as Build_Banks, a refused
    // row named by its Number.
    Status Build_Banks(const Image_Rows& rows, char decimal_separator);

    // Writes "bank1.bin" to "bank3.bin" into the configuration's "bin" folder `bin_dir` (created
    // when missing) as one set (Replace_File_Set, asking `under_lock` under the set's lock):
    // whenever a save is cut off, the folder holds either the old three files or the new three.
    // Fails with Msg_Folder_Not_Created (also for a "bin" that is a link to nothing or a link
    // loop), Msg_File_Not_Writable, the failure of `under_lock`, or when no build has succeeded;
    // the old files then stand.
    Status Write_Bank_Files(const std::filesystem::path& bin_dir,
                            const std::function<Status()>& under_lock = {}) const;

    // Bytes of bank `n` (1 to 3) from the last successful build; empty before one.
    std::span<const std::uint8_t> Bank(std::size_t n) const;

private:
    // Build_Banks with the two tables' compilers, which fill the NMEA bank (and its count in the
    // parameter bank) and the EtherCAT entries.
    template <class Compile_Listeners, class Fill_Variables>
    Status Build(const std::filesystem::path& file_pargen, Compile_Listeners compile_listeners,
                 Fill_Variables fill_variables);

    struct Records {
        Parameter_Bank parameters;
        NMEA_Bank nmea;
        EtherCAT_Bank ethercat;
        std::array<std::array<std::uint8_t, Bank_Buffer_Size>, Bank_Count> buffers{};
        std::array<std::size_t, Bank_Count> counts{};  // bytes of each bank after a build
        std::array<std::size_t, Bank_Count> written{}; // extent a build may have touched
    };
    // Large records live on the heap so that an Image_Build may sit anywhere.
    std::unique_ptr<Records> records_;
    bool built_ = false;
};

} // namespace vellicor

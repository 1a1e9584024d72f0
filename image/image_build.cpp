#include "image/image_build.hpp"

#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "comm/pargen_settings.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "nmea/nmea_listener.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace vellicor {

Image_Sources Image_Sources_Of(const std::filesystem::path& conf_dir) {
    // Matched to the members by position, so the order must stay that of Image_Sources.
    return {Join_Path(conf_dir, ParGen_File_Name), Join_Path(conf_dir, NMEA_Access_File_Name),
            Join_Path(conf_dir, EtherCAT_Slave_File_Name)};
}

Image_Build::Image_Build() : records_(std::make_unique<Records>()) {}

// The filling steps come before any buffer is touched: a refusal there leaves the buffers and
// `written` as they were, still in step for the next build.
template <class Compile_Listeners, class Fill_Variables>
Status Image_Build::Build(const std::filesystem::path& file_pargen,
                          Compile_Listeners compile_listeners, Fill_Variables fill_variables) {
    // Cleared first, so any early return also withdraws the banks of an earlier build.
    built_ = false;
    Records& r = *records_;

    Init_Parameter_Bank(r.parameters);
    Clear_NMEA_Bank(r.nmea);
    // Before the parameter bank: filling it writes the EtherCAT identity into this header.
    Init_EtherCAT_Bank(r.ethercat);
    if (Status filled = Fill_Parameter_Bank(file_pargen, r.parameters, r.ethercat.Identity);
        !filled) {
        return filled;
    }
    Put_U32(r.parameters.Bytes, Parameter_Field.EtherCAT_Bank_Start.Offset, EtherCAT_Bank_Address);
    // Needs the serial-port mask of the parameter bank and stores its count there.
    if (Status compiled = compile_listeners(r.nmea, r.parameters); !compiled) {
        return compiled;
    }
    if (Status filled = fill_variables(r.ethercat); !filled) {
        return filled;
    }

    // Only the part an earlier build may have written can hold anything but zero.
    for (std::size_t n = 0; n < Bank_Count; ++n) {
        std::fill_n(r.buffers[n].begin(), r.written[n], std::uint8_t{0});
    }
    r.counts.fill(0);
    // The checksum covers the NMEA count and the bank addresses, so this comes last of bank 1.
    r.counts[0] = Put_Parameter_Bank(r.parameters, 0, r.buffers[0]);
    r.counts[1] = Write_NMEA_Bank(r.nmea, 0, r.buffers[1]);
    Result<std::size_t> ethercat_end = Put_EtherCAT_Bank(r.ethercat, 0, r.buffers[2]);
    // Recorded before the error check, because banks 1 and 2 are already in their buffers and the
    // next build has to clear them. A refused bank 3 counts as a full buffer, which clears too
    // much rather than too little.
    r.written = {r.counts[0], r.counts[1], ethercat_end ? ethercat_end.value() : Bank_Buffer_Size};
    if (!ethercat_end) {
        r.counts.fill(0);
        return ethercat_end.error();
    }
    r.counts[2] = ethercat_end.value();
    built_ = true;
    return {};
}

Status Image_Build::Build_Banks(const Image_Sources& sources, char decimal_separator) {
    return Build(
        sources.File_ParGen,
        [&](NMEA_Bank& nmea, Parameter_Bank& parameters) {
            return Compile_NMEA_Bank(sources.File_NMEA_Access, nmea, parameters);
        },
        [&](EtherCAT_Bank& ethercat) {
            return Fill_EtherCAT_Bank(sources.File_EtherCAT_Slave, EtherCAT_Bank_Address,
                                      decimal_separator, ethercat);
        });
}

Status Image_Build::Build_Banks(const Image_Rows& rows, char decimal_separator) {
    return Build(
        rows.File_ParGen,
        [&](NMEA_Bank& nmea, Parameter_Bank& parameters) {
            return Compile_NMEA_Rows(rows.Listeners, nmea, parameters);
        },
        [&](EtherCAT_Bank& ethercat) {
            return Fill_EtherCAT_Rows(rows.Variables, EtherCAT_Bank_Address, decimal_separator,
                                      ethercat);
        });
}

// Banks count from 1, the arrays from 0. The view points into buffers that a later build
// overwrites, and it must not outlive the records.
std::span<const std::uint8_t> Image_Build::Bank(std::size_t n) const {
    if (!built_ || n < 1 || n > Bank_Count) {
        return {};
    }
    return std::span<const std::uint8_t>(records_->buffers[n - 1]).first(records_->counts[n - 1]);
}

Status Image_Build::Write_Bank_Files(const std::filesystem::path& bin,
                                     const std::function<Status()>& under_lock) const {
    if (!built_) {
        return Failure::Text(Msg_Image_Not_Built);
    }
    std::vector<Named_Content> files;
    for (std::size_t n = 1; n <= Bank_Count; ++n) {
        const std::span<const std::uint8_t> bytes = Bank(n);
        files.push_back({std::string(Bank_File_Names[n - 1]),
                         std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())});
    }
    // The device must never be flashed with banks of two different builds.
    return Replace_File_Set(bin, files, File_Set_Lock_Wait, under_lock);
}

} // namespace vellicor

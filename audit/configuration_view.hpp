#pragma once

#include "base/failure.hpp"
#include "comm/pargen_settings.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "image/image_build.hpp"
#include "nmea/nmea_listener.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vellicor {

// A configuration as the integrator tools look at it: every row as its file holds it, next to
// what the image build makes of it. Positions are byte offsets in the device's internal data
// array, which the listeners write and the Slave To Master variables read.

struct Listener_View {
    int Row = 0; // counted from 1 in file order, as the editor numbers it
    std::array<std::string, NMEA_Listener_Columns> Attributes; // by NMEA_Listener_Attributes
    bool Compiled = false; // the build gives the row a record in the NMEA bank
    int Sentence_No = -1;  // as the build looks it up (trimmed, upper-cased)
    int Field_No = -1;
    std::int64_t First_Byte = 0; // the Position as the build reads it
    int Dimension = 0;           // bytes of the field

    const std::string& Attribute(int column) const {
        return Attributes[static_cast<std::size_t>(column - 1)];
    }
    std::int64_t End_Byte() const { return First_Byte + Dimension; } // one past the last byte
};

struct Variable_View {
    int Row = 0; // counted from 1 in file order
    EtherCAT_Variable File;
    bool Taken = false;  // Enable exactly "Y": the EtherCAT bank and the ESI file take it
    bool Placed = false; // inside the table, so that Calc_Position_Bit gives it a place
    std::int64_t First_Byte = 0;
    int Start_Bit = 0;
    std::int64_t Size = 0; // bytes it reads; a Bool reads one bit of its byte
    bool Is_Bool() const { return File.Type == "Bool"; }
    std::int64_t End_Byte() const { return First_Byte + Size; }
};

struct Configuration_View {
    Image_Sources Files;
    bool Has_ParGen = false;
    TParGen_Settings Settings;
    std::vector<Listener_View> Listeners;
    std::vector<Variable_View> Variables; // the Slave To Master table, the only one in use
};

// The file set of the configuration folder `folder`. Touches no file.
Image_Sources Configuration_Files(const std::filesystem::path& folder);

// Reads the three files (a missing file gives its defaults and no rows). Fails with the
// parser's message for a file that is not well-formed XML, or Msg_File_Not_Readable.
Result<Configuration_View> Read_Configuration(const Image_Sources& files);

// "3 (GGA, Latitude, Minutes [floating point])": the row number and what it names.
std::string Listener_Label(const Listener_View& listener);

// "4 (Speed, Int32)": the row number, the name and the type.
std::string Variable_Label(const Variable_View& variable);

// "7" for one byte, "2-5" for several.
std::string Byte_Range_Text(std::int64_t first, std::int64_t end);

} // namespace vellicor

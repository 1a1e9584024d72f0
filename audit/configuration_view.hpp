#pragma once

#include "base/failure.hpp"
#include "comm/pargen_settings.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "image/ethercat_bank.hpp"
#include "image/image_build.hpp"
#include "image/nmea_bank.hpp"
#include "nmea/nmea_listener.hpp"
#include "tables/grid.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

// A configuration as the integrator tools look at it: every row as its file holds it, next to
// what the image build makes of it (the banks' own decoding of the row). Positions are byte
// offsets in the device's internal data array, which the listeners write and the Slave To Master
// variables read.

// Hand-edited positions and sizes are clamped to this many bytes on either side of the array's
// start before any arithmetic, so that no sum can overflow and a picture of the array stays
// small; every byte inside the array keeps its place (a field is at most 62 bytes, and a variable
// never starts before byte 0).
inline constexpr std::int64_t View_Byte_Bound = 2 * Internal_Data_Array_Size;

constexpr std::int64_t Clamped_To_View(std::int64_t value) {
    return std::clamp<std::int64_t>(value, -View_Byte_Bound, View_Byte_Bound);
}

struct Listener_View {
    int Row = 0;                    // the editor's row number: from 1 in file order
    NMEA_Listener_Texts Attributes; // by NMEA_Listener_Attributes
    NMEA_Listener_Decoded Decoded;  // what the NMEA bank compiler makes of the row
    int Dimension = 0;              // bytes of the field; 0 for a row that is not compiled

    const std::string& Attribute(int column) const {
        return Attributes[static_cast<std::size_t>(column - 1)];
    }
    bool Compiled() const { return Decoded.Compiled(); }
    // The Position as the build reads it, clamped to the view; one past the last byte.
    std::int64_t First_Byte() const { return Clamped_To_View(Decoded.Position); }
    std::int64_t End_Byte() const { return First_Byte() + Dimension; }
};

struct Variable_View {
    int Row = 0; // the editor's row number: from 1 in file order
    EtherCAT_Variable File;
    EtherCAT_Variable_Decoded Decoded; // what the EtherCAT bank and the ESI file take
    // Within the editor's 256 rows and of a Type that is not blank, so that Calc_Position_Bit
    // gives it a place: Position and Start_Bit are then the editor's, Size its Variable_Bytes.
    bool Placed = false;
    std::int64_t Position = 0;
    int Start_Bit = 0;
    std::int64_t Size = 0; // bytes it reads; a Bool reads one bit of its byte

    bool Taken() const { return Decoded.Taken; }
    bool Is_Bool() const { return File.Type == Bool_Type.Name; }
    // The bytes it reads, clamped to the view: a Bool its one byte.
    std::int64_t First_Byte() const { return Clamped_To_View(Position); }
    std::int64_t End_Byte() const {
        return First_Byte() + (Is_Bool() ? 1 : std::min(Size, View_Byte_Bound));
    }
};

struct Configuration_View {
    Image_Sources Files;
    bool Has_ParGen = false;
    TParGen_Settings Settings;
    std::uint8_t Serial_Port_Mask = 0; // as the parameter bank hands it to the NMEA bank
    std::vector<Listener_View> Listeners;
    std::vector<Variable_View> Variables; // the Slave To Master table, the only one in use
    // The Master To Slave rows, which only the ESI file reads (the editor saves them empty).
    std::vector<EtherCAT_Variable> Master_To_Slave;
    // Root_Not_First_Warning of "ParGen.xml" and of "EtherCAT_Slave.xml" when their readers see
    // nothing of them.
    std::optional<Failure> ParGen_Unread;
    std::optional<Failure> EtherCAT_Unread;
};

// Reads the three files (a missing file gives its defaults and no rows); `decimal_separator` is
// the user's, for the build's Float32 initial values. Fails with the parser's message for a file
// that is not well-formed XML, or Msg_File_Not_Readable.
Result<Configuration_View> Read_Configuration(const Image_Sources& files, char decimal_separator);

// Replaces the listeners of `view` by an editor's listener grid as its OK would save it: the
// rows that Save_NMEA_Listener keeps, with the attributes it writes, each numbered by its row in
// the grid (so that findings and the map name the rows the user sees). Cannot fail.
void Take_Listener_Grid(Configuration_View& view, const Grid& listeners);

// Replaces the Slave To Master variables of `view` by an editor's Slave To Master grid as its OK
// would save it (the rows whose Type is not blank, as Save_EtherCAT_Tables writes them), each
// numbered by its row in the grid; the saved file is then no longer the one that is read, so its
// EtherCAT_Unread goes, and so do its Master To Slave rows, which OK saves empty.
// `decimal_separator` as for Read_Configuration. Cannot fail.
void Take_Variable_Grid(Configuration_View& view, const Grid& slave_to_master,
                        char decimal_separator);

// The rows of `view` as the image build takes them, numbered by their rows; they point into
// `view`, which must outlive them.
Image_Rows Image_Rows_Of(const Configuration_View& view);

// "3 (GGA, Latitude, Minutes [floating point])": the row number and what it names.
std::string Listener_Label(const Listener_View& listener);

// "4 (Speed, Int32)": the row number, the name and the type.
std::string Variable_Label(const Variable_View& variable);

// Bytes First to Last, both included.
struct Byte_Range {
    std::int64_t First = 0;
    std::int64_t Last = 0;
    friend bool operator==(const Byte_Range&, const Byte_Range&) = default;
};

// The `size` bytes from `first` on (size at least 1); Last saturates at the largest 64-bit
// number rather than overflow.
Byte_Range Bytes_From(std::int64_t first, std::int64_t size);

// "7" for one byte, "2-5" for several, "-2 to 1" when the range starts before byte 0; several
// ranges joined by ", ".
std::string Byte_Range_Text(const Byte_Range& range);
std::string Byte_Ranges_Text(const std::vector<Byte_Range>& ranges);

} // namespace vellicor

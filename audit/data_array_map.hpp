#pragma once

#include "audit/configuration_view.hpp"
#include "audit/consistency_check.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

// The picture of the internal data array as data, without a toolkit, for the report's SVG and
// the configurator's map: the array in bands of bytes, one box per field a compiled listener
// writes (above the byte axis) and per variable the EtherCAT bank takes (below it), boxes that
// share bytes stacked in lanes, each box with what the check finds about its row.

enum class Map_Table { Listener, Variable };

struct Map_Box {
    Map_Table Table = Map_Table::Listener;
    int Row = 0;                 // as the editor numbers it
    std::string Name;            // "GGA, Latitude, Minutes [floating point]" or "Speed, Int32"
    std::int64_t First_Byte = 0; // as the file places it, also outside the array
    std::int64_t End_Byte = 0;   // one past the last byte, saturated at the 64-bit limit
    int Bit = -1;                // the bit a Bool reads, -1 for every other box
    std::vector<std::size_t> Findings; // indices of the findings that name the box's row
};

// The part of a box that one band shows, in a lane of its side of the axis.
struct Map_Piece {
    std::size_t Box = 0; // index into Data_Array_Map::Boxes
    std::size_t Band = 0;
    std::int64_t First_Byte = 0; // the bytes shown, within the band
    std::int64_t End_Byte = 0;
    int Lane = 0; // counted from the byte axis outward
};

struct Map_Band {
    std::int64_t First_Byte = 0;
    std::int64_t End_Byte = 0;
    int Listener_Lanes = 0;
    int Variable_Lanes = 0;
    bool Outside = false; // the band after the array, showing what lies outside it
    // A run of bands of the array without a box, folded into one thin line that names its bytes
    // (Map_Folded_Text), so that the user need not scroll past nothing.
    bool Folded = false;
};

struct Data_Array_Map {
    std::int64_t Array_End = 0; // the mark: the first byte past the array (2000)
    std::int64_t Band_Bytes = 0;
    std::vector<Map_Band> Bands;
    std::vector<Map_Box> Boxes;    // listeners in row order, then variables in row order
    std::vector<Map_Piece> Pieces; // band by band, each band's listeners before its variables
};

// Lays out the compiled listeners and the taken, placed variables of `view` with `findings`
// in bands of `band_bytes` bytes (at least 1) over the array; each run of bands of the array
// that no box reaches is one folded band over the run's bytes. A box whose bytes lie outside the
// array (past byte 1999, or before byte 0) also gets a piece of at least one byte in one more
// band after the array, clipped to it; its true range stays in the box. A Bool's box spans its
// byte, so the Bools of one byte stack in lanes. Time and size grow with the rows and the bands
// alone, whatever positions and lengths the files hold. Never fails.
Data_Array_Map Lay_Out_Data_Array(const Configuration_View& view,
                                  const std::vector<Finding>& findings,
                                  std::int64_t band_bytes = 50);

// What a folded band's line says: "bytes 100-1949: no field and no variable".
std::string Map_Folded_Text(const Map_Band& band, const Lang_Strings& strings);

// "bytes 2-5", "byte 7", "byte 3, bit 5": the box's true range in `strings`' words.
std::string Map_Box_Bytes(const Map_Box& box, const Lang_Strings& strings);

// What the box is, its bytes and, one line each, what `findings` (those the map was laid out
// with) say about its row: "NMEA 0183 listener row 3 (GGA, ...): bytes 2-5\nError: ...".
std::string Map_Box_Tooltip(const Map_Box& box, const std::vector<Finding>& findings,
                            const Lang_Strings& strings);

// The box of row `row` of `table`, or nothing when the row has none (not compiled, not taken,
// no bytes, or no such row).
std::optional<std::size_t> Box_Of_Row(const Data_Array_Map& map, Map_Table table, int row);

// "Errors: 2, warnings: 1": how many errors and warnings `findings` hold.
std::string Findings_Count_Text(const std::vector<Finding>& findings, const Lang_Strings& strings);

// The colours of every drawing of the map (the report's picture, the configurator's window), so
// that they read alike: a listener's and a variable's box, a box with findings, the band
// outside the array, and the mark at its end.
struct Map_Colour {
    std::uint8_t Red, Green, Blue;
};
struct Map_Pen {
    Map_Colour Fill;
    Map_Colour Stroke;
};
inline constexpr Map_Pen Map_Listener_Pen{{0xBF, 0xE6, 0xF5}, {0x33, 0x55, 0x77}};
inline constexpr Map_Pen Map_Variable_Pen{{0xC8, 0xEB, 0xC0}, {0x33, 0x77, 0x55}};
inline constexpr Map_Pen Map_Conflict_Pen{{0xF4, 0xA0, 0xA0}, {0xCC, 0x00, 0x00}};
inline constexpr Map_Colour Map_Outside_Fill{0xFB, 0xE4, 0xE4};
inline constexpr Map_Colour Map_Mark{0xCC, 0x00, 0x00};

// The sizes of a drawing of the map in its own units (pixels of a window, units of an SVG);
// the defaults are the report's. Every byte is Byte_Width wide, a lane Lane_Height high; the
// byte axis and its numbers take Axis_Height below the listeners' lanes, a folded band's line
// Fold_Height; bands lie Band_Gap apart from Top on, the bytes from Left_Margin on.
struct Map_Metrics {
    double Byte_Width = 20;
    double Lane_Height = 18;
    double Axis_Height = 16;
    double Fold_Height = 14;
    double Band_Gap = 10;
    double Left_Margin = 62;
    double Right_Margin = 12;
    double Top = 20;
};

struct Map_Rect {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
};

// Where everything of a map lies in a drawing of `Metrics`: each band's strip from the
// listeners' top lane down to the variables' bottom lane, its byte axis, and the rectangle of
// every piece (its bytes less a unit on each side, its lane less a unit towards the axis and two
// away from it, so that neighbours stay apart).
struct Map_Geometry {
    Map_Metrics Metrics;
    double Width = 0;
    double Height = 0;
    std::vector<double> Band_Top;      // by band
    std::vector<double> Band_Height;   // the lanes and the axis strip, without the gap
    std::vector<double> Axis_Y;        // by band
    std::vector<Map_Rect> Piece_Rects; // by piece of the map

    // Where `byte` lies on the axis of `band`.
    double X_Of(const Map_Band& band, std::int64_t byte) const {
        return Metrics.Left_Margin +
               static_cast<double>(byte - band.First_Byte) * Metrics.Byte_Width;
    }
};

// The geometry of `map` in a drawing of `metrics`. A band without boxes is its axis strip alone,
// a folded band its line (Axis_Y in its middle), so that a small configuration stays short.
// Never fails.
Map_Geometry Lay_Out_Map_Geometry(const Data_Array_Map& map, const Map_Metrics& metrics = {});

// The bytes of a band for a drawing `width` wide (its margins included) in
// `metrics`: the most bytes up to `band_bytes` that fit, in whole tens (so the axis numbers stay
// at the band's start), ten at least.
std::int64_t Band_Bytes_To_Fit(double width, const Map_Metrics& metrics,
                               std::int64_t band_bytes = 50);

// The box one of whose pieces covers the point (x, y) of the drawing, or nothing: the gaps
// between pieces, the axis and the margins belong to no box.
std::optional<std::size_t> Box_At(const Data_Array_Map& map, const Map_Geometry& geometry, double x,
                                  double y);

} // namespace vellicor

#pragma once

#include "base/failure.hpp"
#include "base/xml_io.hpp"
#include "tables/grid.hpp"
#include "tables/rows_dropped.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// The NMEA listener table (rows of "NMEA_0183_Set_Access.xml") held in a Grid, every value as
// text and the three boxes as check-box cells. The editor and the row operations drive the same
// grid; nothing here knows the widget that shows it.

inline constexpr std::string_view NMEA_Access_File_Name = "NMEA_0183_Set_Access.xml";
inline constexpr int NMEA_Listener_Rows = 100;

// Bytes of the device's internal data array, which the listeners write from their Position on
// and the EtherCAT Slave To Master variables read.
inline constexpr int Internal_Data_Array_Size = 2000;

// Data columns of the listener grid, in the editor's order.
inline constexpr int Col_Enable = 1;
inline constexpr int Col_Serial_Channel = 2;
inline constexpr int Col_Sentence = 3;
inline constexpr int Col_Index = 4;
inline constexpr int Col_DataField = 5;
inline constexpr int Col_PostOpe = 6;
inline constexpr int Col_SwapAll = 7;
inline constexpr int Col_Swap16 = 8;
inline constexpr int Col_Position = 9;
inline constexpr int Col_Mnemonic = 10;
inline constexpr int NMEA_Listener_Columns = 10;

// The attributes of a row of the file in the order the editor writes them; attribute k is
// held in data column k + 1.
inline constexpr std::array<std::string_view, NMEA_Listener_Columns> NMEA_Listener_Attributes{
    "Enable",        "Serial_Channel", "Sentence", "Index",    "DataField",
    "PortOperation", "SwapAll",        "Swap16",   "Position", "Mnemonic"};

// The post-operation names; the position in the list is the code the NMEA bank stores.
inline constexpr std::array<std::string_view, 9> PostOpe_Names{
    "None", ": 10", ": 100", ": 1000", ": 10000", "x 10", "x 100", "x 1000", "x 10000"};

// The serial channel names of the file format, by code.
inline constexpr std::array<std::string_view, 3> SerialChannel_Names{"RS232", "RS485 / RS422",
                                                                     "RS485 2"};

// The serial channels this model offers.
inline constexpr std::array<std::string_view, 1> Offered_SerialChannel_Names{"RS232"};

// The listener table of the editor and the file.
class Listener_Grid final : public Grid {
public:
    // A blank listener table: 100 rows of 10 columns, check boxes in Enable, Swap All and
    // Swap 16, reset as by Reset_NMEA_Listener_Grid.
    Listener_Grid();
};

// Empties every row of a listener grid: Enable checked, other boxes unchecked, texts empty,
// Index cells read-only. Cannot fail.
void Reset_NMEA_Listener_Grid(Listener_Grid& grid);

// The code (0 to 8) of the post-operation named exactly `PostOpe`; 0 ("None") when none is.
int GetIndexPostOperation(std::string_view PostOpe);

// `Ser_Chan` when it is exactly one of `offered`, else the empty text.
std::string Get_Serial_Channel(std::string_view Ser_Chan, std::span<const std::string> offered);

// `Sentence` when it is exactly the Name of a supported sentence, else the empty text.
std::string Get_Sentence(std::string_view Sentence);

// `DataField` when `Sentence` names a catalogue sentence and `DataField` equals one of its
// field texts exactly, else the empty text.
std::string Get_DataField(std::string_view DataField, std::string_view Sentence);

// `PostOpe` when it is exactly one of the nine post-operation names, else the empty text.
std::string Get_PostOperatin(std::string_view PostOpe);

// True when a row naming sentence number `Ind_Sent` lets the user type an Index: "GSV", "VDM",
// "XDR", "$PJELA" and "$VTHA0" to "$VTHS0".
bool Sentence_Takes_Index(int Ind_Sent);

// The Index editability rule: makes the Index cell of `row` editable exactly when its Sentence
// cell names a sentence that takes an Index; the cell keeps its text. Cannot fail.
void Apply_Index_Rule(Listener_Grid& grid, int row);

struct Index_Range {
    int Low = 0;
    int High = 0;
    int Message = 0; // the validation message for an Index outside Low to High
};

// The allowed Index of field `Ind_Field` of sentence `Ind_Sent`, or nothing when that field
// takes no Index (the Index is then neither validated nor compiled). "XDR", "$PJELA" and
// "$VTHA0" to "$VTHS0" give their range for any `Ind_Field`, -1 (no field) included.
std::optional<Index_Range> Index_Range_Of(int Ind_Sent, int Ind_Field);

// The first `row` element of the `NMEA_Listener` element of the document's root (its first
// top-level element), and the next `row` element after `row`; empty nodes when there is none.
pugi::xml_node First_NMEA_Listener_Row(const pugi::xml_document& document);
pugi::xml_node Next_NMEA_Listener_Row(pugi::xml_node row);

// The attribute values of one file row, attribute k of NMEA_Listener_Attributes at index k; an
// absent attribute is empty (every reader of the file treats it so). Cannot fail.
using NMEA_Listener_Texts = std::array<std::string, NMEA_Listener_Columns>;
NMEA_Listener_Texts Read_NMEA_Listener_Row(pugi::xml_node row);

// The rows of a listener file that a reader's tree holds, when it loads the file with the
// filter of NMEA_Row_Filter: the file row number (from 1) of each, in order, and the count of
// every row of the file.
struct NMEA_Row_Selection {
    std::vector<int> Kept;
    int Rows_In_File = 0;

    int Rows_Left_Out() const { return Rows_In_File - static_cast<int>(Kept.size()); }
};

// Whether a reader wants the row numbered `number` (from 1) with these attributes.
using NMEA_Row_Wanted = std::function<bool(int number, const NMEA_Listener_Texts& texts)>;

// The filter for Load_Xml_File that keeps of a listener file the rows of its listener that
// `wanted` accepts, filling `selection` (which must outlive the load), and leaves out what no
// reader of the file reads: the other rows, every other element of the listener, and every
// element of the root but the listener. So a file of a million rows costs a tree of the rows
// that are kept.
Xml_Element_Filter NMEA_Row_Filter(NMEA_Row_Wanted wanted, NMEA_Row_Selection& selection);

// The rows loaded, and the rows beyond 100 left out with Msg_Nmea_Rows_Dropped + path.
struct NMEA_Load_Result : Rows_Dropped_Report {
    int Rows_Loaded = 0;
};

// Resets `grid` and fills it from the listener file at `path` with the load's normalising
// rules, applying the Index rule to every row. A missing file leaves the table empty; a file
// with more than 100 rows fills the table and reports the dropped rows. Fails with the parser's
// message for a file that is not well-formed XML (or Msg_File_Not_Readable); the grid is then
// unchanged.
Result<NMEA_Load_Result> Load_NMEA_Listener(const std::filesystem::path& path, Listener_Grid& grid);

// The same from a text already in memory; `path` only names it in messages.
Result<NMEA_Load_Result> Load_NMEA_Listener_Text(std::string_view text,
                                                 const std::filesystem::path& path,
                                                 Listener_Grid& grid);

// True when saving keeps row `row` of the grid: its trimmed Sentence is not empty. An empty row
// is left out, never the end of the table, so a blank row from Insert Row drops no row below it.
bool NMEA_Row_Saved(const Listener_Grid& grid, int row);

// The attributes that saving writes for row `row`, attribute k at index k: Enable, Swap All and
// Swap 16 as "Y" or "N", the one serial channel this model offers, every other cell's text as it
// is. Cannot fail.
NMEA_Listener_Texts Saved_NMEA_Listener_Row(const Listener_Grid& grid, int row);

// Replaces the file at `path` atomically with every row of the grid whose trimmed Sentence is
// not empty, in order and without gaps, ten attributes each, then the version comment. Fails with
// Msg_File_Not_Writable; the old file then stays whole.
Status Save_NMEA_Listener(const Listener_Grid& grid, const std::filesystem::path& path);

// The base Position for `ARow`: 0 for row 1 (or less); otherwise the Position (as an integer
// text, 0 when not one) plus the field size of the nearest row above that is enabled and whose
// Sentence and upper-cased Data Field match the catalogue; 0 when no row above qualifies.
std::int64_t Get_Last_Position(const Listener_Grid& grid, int ARow);

// Writes into the Position cell of `ARow` the base of Get_Last_Position, plus 1 when `Sentence`
// and the upper-cased `DataField` name a catalogue field of 1 or 3 bytes. Cannot fail.
void Set_Position(Listener_Grid& grid, int ARow, std::string_view Sentence,
                  std::string_view DataField);

} // namespace vellicor

/*
 * Builds the view that the checks and reports work on, either from the three files or from an
 * editor's grid. Both ways send a row through the same two helpers, Listener_Of and Variable_Of,
 * so a row decodes alike wherever it came from. The serial-port mask has to be known before a
 * listener is decoded, and variables have to be taken in row order, because a packer carries the
 * place of one row over to the next. The rest turns the finished view into build rows, labels and
 * byte-range texts.
 */
#include "audit/configuration_view.hpp"

#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "image/parameter_bank.hpp"
#include "nmea/nmea_catalogue.hpp"

#include <limits>
#include <pugixml.hpp>

namespace vellicor {
namespace {

// The serial-port mask that the parameter bank hands to the NMEA bank, by the bank's own rule.
Result<std::uint8_t> Serial_Port_Mask_Of(const std::filesystem::path& file_pargen) {
    // The whole bank is filled just to get its mask; the bank and the identity are dropped on
    // return.
    Parameter_Bank parameters;
    EtherCAT_Identity identity;
    Init_Parameter_Bank(parameters);
    if (Status filled = Fill_Parameter_Bank(file_pargen, parameters, identity); !filled) {
        return filled.error();
    }
    return parameters.Serial_Port_Mask;
}

// Dimension stays 0 for a row that is not compiled, so its End_Byte equals its First_Byte and it
// covers no byte.
Listener_View Listener_Of(int row, NMEA_Listener_Texts attributes, std::uint8_t serial_port_mask) {
    Listener_View listener;
    listener.Row = row;
    listener.Attributes = std::move(attributes);
    listener.Decoded = Decode_NMEA_Listener(listener.Attributes, serial_port_mask);
    if (listener.Compiled()) {
        listener.Dimension =
            Field_Dimension(listener.Decoded.Sentence_No, listener.Decoded.Field_No);
    }
    return listener;
}

// A missing file is an empty table and succeeds; a file that is there but does not load is a
// failure.
Status Read_Listeners(const std::filesystem::path& path, std::uint8_t serial_port_mask,
                      std::vector<Listener_View>& listeners) {
    if (Path_Missing(path)) {
        return {};
    }
    pugi::xml_document document;
    if (Status loaded = Load_Xml_File(path, document); !loaded) {
        return loaded;
    }
    for (pugi::xml_node row = First_NMEA_Listener_Row(document); row;
         row = Next_NMEA_Listener_Row(row)) {
        // The number is the count of rows so far plus one. Rows that the build skips are stored
        // too, so the numbers keep following the file.
        listeners.push_back(Listener_Of(static_cast<int>(listeners.size()) + 1,
                                        Read_NMEA_Listener_Row(row), serial_port_mask));
    }
    return {};
}

// A Slave To Master row as the banks take it, placed after the rows `packer` has placed as the
// editor places them when it loads the file.
Variable_View Variable_Of(int row, EtherCAT_Variable file, char decimal_separator,
                          Bit_Packer& packer) {
    Variable_View variable;
    variable.Row = row;
    // Decoding has to come before the move in the next statement, which leaves `file` without its
    // texts.
    variable.Decoded = Decode_EtherCAT_Variable(file, decimal_separator);
    variable.File = std::move(file);
    const EtherCAT_Variable& f = variable.File;
    // A row of blank Type takes no place, and the rows below it keep theirs.
    variable.Placed = variable.Row <= EtherCAT_Table_Rows && !Is_Blank_Type(f.Type);
    // The editor shows every row enabled that is not "N".
    if (variable.Placed && f.Enable != "N") {
        // Placing a row moves the packer on, so this runs once per enabled row and in table order.
        // A row with Enable "N" does not move it and keeps Position 0 and Start_Bit 0.
        const Bit_Packer::Place place = Place_Variable(packer, f.Type, f.Length);
        variable.Position = place.Byte;
        variable.Start_Bit = place.Bit;
    }
    variable.Size = Variable_Bytes(f.Type, f.Length);
    return variable;
}

// One packer serves the whole table, since the place of a row depends on the rows above it.
Status Read_Variables(const std::filesystem::path& path, char decimal_separator,
                      Configuration_View& view) {
    Result<EtherCAT_File_Rows> rows = Read_EtherCAT_Slave_File(path);
    if (!rows) {
        return rows.error();
    }
    view.EtherCAT_Unread = rows.value().Unread_Warning;
    view.Master_To_Slave = std::move(rows.value().Master_To_Slave);
    Bit_Packer packer;
    for (EtherCAT_Variable& row : rows.value().Slave_To_Master) {
        view.Variables.push_back(Variable_Of(static_cast<int>(view.Variables.size()) + 1,
                                             std::move(row), decimal_separator, packer));
    }
    return {};
}

} // namespace

Result<Configuration_View> Read_Configuration(const Image_Sources& files, char decimal_separator) {
    Configuration_View view;
    view.Files = files;
    view.Has_ParGen = !Path_Missing(files.File_ParGen);
    Result<ParGen_Load> settings = Read_ParGen(files.File_ParGen);
    if (!settings) {
        return settings.error();
    }
    view.Settings = settings.value().Settings;
    view.ParGen_Unread = settings.value().Warning;
    // The file is read a second time here, through the parameter bank, so that the mask follows
    // the bank's rule and not a copy of it.
    const Result<std::uint8_t> mask = Serial_Port_Mask_Of(files.File_ParGen);
    if (!mask) {
        return mask.error();
    }
    view.Serial_Port_Mask = mask.value();
    if (Status read = Read_Listeners(files.File_NMEA_Access, view.Serial_Port_Mask, view.Listeners);
        !read) {
        return read.error();
    }
    if (Status read = Read_Variables(files.File_EtherCAT_Slave, decimal_separator, view); !read) {
        return read.error();
    }
    return view;
}

// Decodes with the mask already in `view`, so that has to be set first, as Read_Configuration
// does. Rows that would not be saved leave gaps: if grid row 2 is dropped, the listeners are
// numbered 1 and 3.
void Take_Listener_Grid(Configuration_View& view, const Grid& listeners) {
    view.Listeners.clear();
    for (int row = 1; row <= listeners.Data_Rows(); ++row) {
        if (NMEA_Row_Saved(listeners, row)) {
            view.Listeners.push_back(
                Listener_Of(row, Saved_NMEA_Listener_Row(listeners, row), view.Serial_Port_Mask));
        }
    }
}

void Take_Variable_Grid(Configuration_View& view, const Grid& slave_to_master,
                        char decimal_separator) {
    view.Variables.clear();
    view.EtherCAT_Unread.reset();
    view.Master_To_Slave.clear();
    // A fresh packer, because the grid replaces the whole table and its first variable starts
    // again at the beginning.
    Bit_Packer packer;
    for (int row = 1; row <= slave_to_master.Data_Rows(); ++row) {
        if (!Is_Blank_Type(slave_to_master.Text(Slave_To_Master_Columns.Type, row))) {
            view.Variables.push_back(Variable_Of(row, Saved_EtherCAT_Variable(slave_to_master, row),
                                                 decimal_separator, packer));
        }
    }
}

Image_Rows Image_Rows_Of(const Configuration_View& view) {
    Image_Rows rows;
    rows.File_ParGen = view.Files.File_ParGen;
    for (const Listener_View& l : view.Listeners) {
        // The address points into the vector of `view`, so a later Take_Listener_Grid or
        // Take_Variable_Grid on the same view leaves these rows dangling.
        rows.Listeners.push_back({static_cast<std::size_t>(l.Row), &l.Attributes});
    }
    for (const Variable_View& v : view.Variables) {
        rows.Variables.push_back({static_cast<std::size_t>(v.Row), &v.File});
    }
    return rows;
}

std::string Listener_Label(const Listener_View& listener) {
    return Decimal_Text(listener.Row) + " (" + listener.Attribute(Col_Sentence) + ", " +
           listener.Attribute(Col_DataField) + ")";
}

std::string Variable_Label(const Variable_View& variable) {
    return Decimal_Text(variable.Row) + " (" + variable.File.Name + ", " + variable.File.Type + ")";
}

Byte_Range Bytes_From(std::int64_t first, std::int64_t size) {
    // A size of 0 or less counts as one byte. For example, first 10 and size 4 give bytes 10 to
    // 13.
    const std::int64_t more = size > 1 ? size - 1 : 0;
    // Compares against the limit minus `more`, which cannot overflow as `more` is never negative;
    // adding first and testing afterwards could.
    const bool saturates = first > std::numeric_limits<std::int64_t>::max() - more;
    return {first, saturates ? std::numeric_limits<std::int64_t>::max() : first + more};
}

std::string Byte_Range_Text(const Byte_Range& range) {
    if (range.Last <= range.First) {
        return Decimal_Text(range.First);
    }
    // After a negative number a dash would be hard to read ("-2-1"), so the word is used there.
    return Decimal_Text(range.First) + (range.First < 0 ? " to " : "-") + Decimal_Text(range.Last);
}

std::string Byte_Ranges_Text(const std::vector<Byte_Range>& ranges) {
    std::string text;
    for (const Byte_Range& range : ranges) {
        text += (text.empty() ? "" : ", ") + Byte_Range_Text(range);
    }
    return text;
}

} // namespace vellicor

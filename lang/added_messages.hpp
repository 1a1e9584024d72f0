#pragma once

#include "base/message_ids.hpp"

#include <array>
#include <string_view>

namespace vellicor {

// The English texts of the messages that the configurator adds to the string table for failures
// of file handling and of the image build. They take indices that are otherwise blank, so that
// language files may translate them like any other entry. The README lists them.

struct Added_Message {
    int index;
    std::string_view text;
};

inline constexpr std::array<Added_Message, 23> Added_Messages{{
    {Msg_Insert_Row_Table_Full, "Error! The last row of the table is in use, so no row can be "
                                "inserted: delete a row first."},
    {Msg_EtherCAT_Editor_Length, "!! String Length must be between 1 and 255."},
    {Msg_EtherCAT_Init_Value,
     "!! Init Value is not a number of its Type or does not fit it (real numbers take \".\" "
     "or the decimal separator of the system)."},
    {Msg_Xml_Not_Well_Formed, "Error! The file is not a well-formed XML document: "},
    {Msg_File_Not_Readable, "Error! The file cannot be read: "},
    {Msg_File_Not_Writable, "Error! The file cannot be written: "},
    {Msg_Folder_Not_Created, "Error! The folder cannot be created: "},
    {Msg_Too_Many_Nmea_Listeners,
     "Error! More than 128 NMEA 0183 listener rows can be compiled, but the NMEA bank holds "
     "128. Nothing was written."},
    {Msg_Nmea_Rows_Dropped, "Warning! The file holds more than 100 rows: only the first 100 are "
                            "shown, and saving keeps only those. File: "},
    {Msg_Nmea_Row, "Error NMEA 0183 listener row "},
    {Msg_Nmea_Position_Range, "!! Position must be between 0 and 65535. Nothing was written."},
    {Msg_Nmea_Index_Range, "!! Index must be between 0 and 255. Nothing was written."},
    {Msg_Too_Many_EtherCAT_Variables,
     "Error! More than 512 EtherCAT Slave variables are enabled, but the EtherCAT bank holds "
     "512. Nothing was written."},
    {Msg_EtherCAT_Row, "Error EtherCAT Slave row "},
    {Msg_EtherCAT_String_Length,
     "!! String Length must be between 0 and 255. Nothing was written."},
    {Msg_EtherCAT_Bank_Too_Large, "Error! The EtherCAT bank exceeds 131072 bytes: shorten the "
                                  "variable names. Nothing was written."},
    {Msg_EtherCAT_Rows_Dropped, "Warning! A table of the file holds more than 256 rows: only the "
                                "first 256 are shown, and saving keeps only those. File: "},
    {Msg_Unknown_Update_Option, "Error! Unknown update option: "},
    {Msg_Script_Text_Not_Storable, "Error! The update script cannot hold this text: "},
    {Msg_Image_Not_Built, "Error! The configuration image has not been built."},
    {Msg_Program_Folder_Unknown, "Error! The folder of the program file cannot be found."},
    {Msg_Host_Name_Not_Ascii, "Error Ethernet Connection!! Device Name may hold only letters, "
                              "digits and the printable ASCII signs"},
    {Msg_Nmea_Field_Past_Array, "!! The Data Field must end within the data array: Position "
                                "plus its size must not exceed "},
}};

} // namespace vellicor

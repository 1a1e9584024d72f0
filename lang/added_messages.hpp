/*
 * Pairs message indices with English texts in a table fixed at compile time. Code elsewhere names
 * a message by its Msg_ constant, and a message may consist of several pieces, each one an index
 * into the string table or literal text. Many entries are therefore fragments to be joined with
 * values and other fragments, not whole sentences. The table's length follows from its entries,
 * but nothing here checks that an index occurs only once or that each added constant has a text.
 */
#pragma once

#include "base/message_ids.hpp"

#include <array>
#include <string_view>

namespace vellicor {

// The English texts of the messages that the configurator adds to the string table for failures
// of file handling and of the image build. They take indices that are otherwise blank, so that
// language files may translate them like any other entry. The README lists them.

struct Added_Message {
    // One of the Msg_ constants of base/message_ids.hpp. A new message needs its constant there
    // and its entry here. The entries are grouped loosely by subject, so their order here says
    // nothing about the order of the indices; a lookup must compare this member and not rely on
    // the position in the array.
    int index;
    // Refers to a string literal, which lives as long as the program, so the view never dangles; a
    // text made at run time must not be put here. Blanks and punctuation at the ends matter:
    // "Error in CSV row " and ", column " are made to have a number follow each of them. Where a
    // text is split over source lines, the compiler joins the parts without a blank, so the blank
    // must stand inside one of them. Limits such as 128 rows, 31 characters or byte 1999 are typed
    // out and don't follow the code's constants: change both together.
    std::string_view text;
};

// Sized by its entries, so that adding one is a change of one place.
inline constexpr auto Added_Messages = std::to_array<Added_Message>({
    {Msg_Insert_Row_Table_Full, "Error! The last row of the table is in use, so no row can be "
                                "inserted: delete a row first."},
    {Msg_Updater_Still_Running, "Error! The updater started before is still running: wait until "
                                "it ends before a new update or a new build of the banks."},
    {Msg_Program_Not_Started, "Error! The program cannot be started: "},
    {Msg_Program_Output_Too_Large,
     "Error! The program gave more output than is taken from it, and was stopped: "},
    {Msg_Program_Too_Slow, "Error! The program did not end in time, and was stopped: "},
    {Msg_Revision_Option_Like,
     "Error! A revision must not start with \"-\" (git would take it for an option): "},
    {Msg_Revision_Not_Shown, "Error! git cannot show the configuration "},
    {Msg_EtherCAT_Editor_Length, "!! String Length must be between 1 and 255."},
    {Msg_EtherCAT_Init_Value,
     "!! Init Value is not a number of its Type or does not fit it (real numbers take \".\" "
     "or the decimal separator of the system)."},
    {Msg_Xml_Not_Well_Formed, "Error! The file is not a well-formed XML document: "},
    {Msg_Xml_Too_Deep, "Error! The file nests its elements deeper than this system reads (100 "
                       "levels; its own files nest at most 4): "},
    {Msg_Xml_Too_Many_Nodes,
     "Error! The file holds more than 1000000 elements, attributes and comments, more than this "
     "system reads (its own files hold some thousand): "},
    {Msg_File_Not_Readable, "Error! The file cannot be read: "},
    {Msg_File_Not_Writable, "Error! The file cannot be written: "},
    {Msg_File_Read_Only, "Error! The file is marked read-only, so it is not replaced: "},
    {Msg_File_Other_Letter_Case,
     "Warning! This file system tells letter case apart, and the configuration has no file "},
    {Msg_File_Other_Letter_Case_Found, ", but a file of another letter case: "},
    {Msg_Advice_File_Letter_Case,
     "Rename the file to the name the configuration reads; until then it is not read."},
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
    {Msg_Image_Not_Built, "Error! The configuration image has not been built."},
    {Msg_Program_Folder_Unknown, "Error! The folder of the program file cannot be found."},
    {Msg_Host_Name_Not_Ascii, "Error Ethernet Connection!! Device Name may hold only letters, "
                              "digits and the printable ASCII signs"},
    {Msg_Nmea_Field_Past_Array, "!! The Data Field must end within the data array: Position "
                                "plus its size must not exceed "},
    {Msg_Host_Name_Too_Long,
     "Error Ethernet Connection!! Device Name may hold at most 31 characters"},
    {Msg_Slave_Name_Too_Long, "Error EtherCAT Slave!! Slave Name may hold at most 15 characters"},
    {Msg_Echo_Not_Permitted_Lead,
     "Error!!! The system does not let this user send ICMP echo requests (ping), so the device "
     "cannot be checked"},
    {Msg_Echo_Not_Permitted,
     ". Add the user to the group vellicor (sudo usermod -aG vellicor NAME, then log in again): "
     "the drop-in /etc/sysctl.d/10-vellicor-ping.conf admits that group to "
     "net.ipv4.ping_group_range; where another setting of that range wins over it, add the "
     "group's id to that range. Then start the update again."},
    {Msg_Discard_Option_Changes,
     "The options have changes that are not saved. Close the options and discard them?"},
    {Msg_Version_Check_Running, "Checking for a newer version..."},
    {Msg_Map_Nothing_Placed, ": no field and no variable"},
    {Msg_Firmware_Missing, "Warning! The firmware image to write into the device is missing: "},
    {Msg_Firmware_Missing_Choice,
     ". Update anyway? Answer No to put the image there first, or choose the update option \""},
    {Msg_Firmware_Missing_End, "\" to write only the configuration."},
    {Msg_Own_File_Not_Replaced,
     "Error! This file belongs to the configuration or to the device update and cannot be "
     "replaced: "},
    {Msg_Updater_Exit_Code, "Error! The updater ended with exit code "},
    {Msg_Updater_Left_Running,
     "Error! The updater still runs after the time limit; it is left running."},
    {Msg_File_Set_Busy, "Error! Another build is still writing the bank files: try again when it "
                        "has ended. Folder: "},
    {Msg_Conf_Folder_Not_Writable,
     "Error! The configuration folder must be writable, so that the three bank files can be "
     "replaced together: "},
    {Msg_No_Device_Address, "Error! The address file holds no device address: "},
    {Msg_Lock_File_Blocked,
     "Error! The lock file cannot be used, since something other than a file stands at its "
     "place: remove it, then try again. "},
    {Msg_Conf_Folder_Missing, "Error! The configuration folder does not exist: "},
    {Msg_Finding_Listener, "NMEA 0183 listener row "},
    {Msg_Finding_Variable, "EtherCAT Slave row "},
    {Msg_Finding_Overlaps, " overlaps "},
    {Msg_Finding_Bytes, " in bytes "},
    {Msg_Finding_Past_End, " runs past byte 1999 of the internal data array: bytes "},
    {Msg_Finding_Uncovered, " reads bytes that no enabled NMEA 0183 listener writes: bytes "},
    {Msg_Finding_Partial, " reads only part of the field of "},
    {Msg_Finding_Spans, " spans the fields of "},
    {Msg_Finding_And, " and "},
    {Msg_Finding_Too_Small, " is too small for the field it reads, of "},
    {Msg_Finding_Build_Refuses, "The image build refuses the configuration: "},
    {Msg_Finding_Port_Disabled,
     " is skipped by the build: no serial port is enabled (the configuration has no ParGen.xml)"},
    {Msg_Finding_Unsupported, " is skipped by the build: the sentence is not supported: "},
    {Msg_Finding_Other_Field,
     " is skipped by the build: the data field is not one of the sentence's fields: "},
    {Msg_Finding_Enable_Not_Y, " is skipped by the build: Enable is not exactly \"Y\" but "},
    {Msg_Finding_Variable_Enable_Not_Y,
     " is left out of the image and the ESI file: Enable is not exactly \"Y\" but "},
    {Msg_Root_Not_First,
     "Nothing of this file is read: its first node is not its root element, so the image build, "
     "the ESI file and the editors find no rows and only default settings in it, and saving from "
     "an editor replaces it. File: "},
    {Msg_Root_Not_First_Node, ", first node: "},
    {Msg_Csv_Record_Too_Long, "the row is longer than a row of the table may be, in bytes: "},
    {Msg_Rows_Left_Out,
     "The file holds rows beyond those its editor shows that the image build does not take "
     "either (or that follow more rows than the bank holds): the check and the report leave "
     "them out. File: "},
    {Msg_Rows_Left_Out_Count, ", rows left out: "},
    {Msg_Advice_Rows_Left_Out,
     "Remove the rows that are not wanted: the editor shows and saves only its first rows."},
    {Msg_Finding_Before_Start, " starts before byte 0 of the internal data array: bytes "},
    {Msg_Finding_Variable_Past_End, " reads past byte 1999 of the internal data array: bytes "},
    {Msg_Finding_Type_Not_Exact,
     " has a Type that is not written exactly as one of the nine types: the EtherCAT bank stores "
     "type code 0 for it, while the ESI file declares the data type and bit length "},
    {Msg_Finding_Length_Not_Integer,
     " has a Length that is not a whole number: the EtherCAT bank stores 1 byte for it, while the "
     "ESI file declares the data type and bit length "},
    {Msg_Finding_More_Rows, " more rows"},
    {Msg_Advice_Overlap, "Move one of the listeners so that their bytes do not overlap."},
    {Msg_Advice_Past_End, "Lower the Position so that the field ends at byte 1999 or before."},
    {Msg_Advice_Uncovered,
     "Add a listener that writes these bytes, or move the variable onto a listener's field."},
    {Msg_Advice_Partial, "Make the variable start and end where the listener's field does."},
    {Msg_Advice_Spans, "Make the variable read the field of one listener only."},
    {Msg_Advice_Too_Small, "Choose a type as large as the field, or a field as small as the type."},
    {Msg_Advice_Build_Refuses,
     "Correct the file as the message says; no bank file is written until then."},
    {Msg_Advice_Port_Disabled,
     "Save the communication settings once, so that the RS232 port is enabled."},
    {Msg_Advice_Unsupported, "Pick a supported sentence in the NMEA 0183 editor."},
    {Msg_Advice_Other_Field, "Pick one of the sentence's data fields in the NMEA 0183 editor."},
    {Msg_Advice_Enable_Not_Y, "Set Enable to \"Y\", or to \"N\" to leave the row out on purpose."},
    {Msg_Advice_Root_Not_First,
     "Remove what stands before the root element (an XML declaration or a comment), so that the "
     "file begins with it."},
    {Msg_Advice_Before_Start, "Set a Position of 0 or more, so that the field lies within bytes 0 "
                              "to 1999."},
    {Msg_Advice_Variable_Past_End,
     "Shorten or remove variables above it, so that it ends at byte 1999 or before."},
    {Msg_Advice_Type_Not_Exact,
     "Choose the Type from the EtherCAT editor's list, or write it exactly as the list does: "
     "Bool, Int8, Int16, Int32, UInt8, UInt16, UInt32, Float32 or String."},
    {Msg_Advice_Length_Not_Integer, "Give the String a Length from 1 to 255."},
    {Msg_Finding_Init_Value, ": the Init Value "},
    {Msg_Finding_Init_Value_Stored, " does not fit its Type, so the EtherCAT bank stores "},
    {Msg_Advice_Init_Value,
     "Write an Init Value that fits the Type (a real number with \".\" or the decimal separator "
     "of this system), as the editor requires."},
    {Msg_Finding_String_Empty, " is a String of Length 0: the EtherCAT bank gives it no byte and "
                               "the ESI file declares BitLen 0"},
    {Msg_Finding_Import_Refuses,
     " is refused by the editor's OK and by an import of the table's CSV, in "},
    {Msg_Advice_Import_Refuses,
     "Correct the cell as the message says, so that the editor and an import can save the row."},
    {Msg_Finding_ESI_Refuses, "The ESI file refuses the configuration: "},
    {Msg_Advice_ESI_Refuses,
     "Correct the file as the message says; no ESI file is written until then."},
    {Msg_EtherCAT_MtS_Row, "Error EtherCAT Master To Slave row "},
    {Msg_Finding_Post_Ope, ": the PortOperation "},
    {Msg_Finding_Post_Ope_Stored,
     " is none of the nine post-operations, so the NMEA bank stores code 0 (None)"},
    {Msg_Advice_Post_Ope, "Pick the post-operation from the list of the NMEA 0183 editor."},
    {Msg_Finding_Number, ": the "},
    {Msg_Finding_Number_Stored, " is no decimal number, so the NMEA bank stores 0"},
    {Msg_Advice_Number, "Write a decimal number, as the editor requires."},
    {Msg_Prebuild_Errors, "The consistency check found errors in the configuration:"},
    {Msg_Prebuild_More, "Further errors: "},
    {Msg_Prebuild_Build_Anyway, "Build the configuration image anyway?"},
    {Msg_Prebuild_Files_Not_Read,
     "The consistency check found files of the configuration that the build would not read:"},
    {Msg_Severity_Error, "Error"},
    {Msg_Severity_Warning, "Warning"},
    {Msg_Prebuild_Refused,
     "The image build refuses this configuration: nothing is built until these errors are "
     "corrected."},
    {Msg_Report_Title, "Configuration report: "},
    {Msg_Report_Settings, "Communication settings"},
    {Msg_Report_Listeners, "NMEA 0183 listeners"},
    {Msg_Report_Variables, "EtherCAT Slave To Master variables"},
    {Msg_Report_Findings, "Consistency check"},
    {Msg_Report_Data_Array, "Internal data array"},
    {Msg_Report_No_Findings, "No findings."},
    {Msg_Report_Key, "Key"},
    {Msg_Report_Value, "Value"},
    {Msg_Report_Severity, "Severity"},
    {Msg_Report_Finding, "Finding"},
    {Msg_Report_Advice, "Advice"},
    {Msg_Report_Byte_Offset, "Byte offset"},
    {Msg_Map_Byte, "byte "},
    {Msg_Map_Bytes, "bytes "},
    {Msg_Map_Bit, ", bit "},
    {Msg_Map_Outside, "outside the array"},
    {Msg_Map_Caption, "Data Array Map"},
    {Msg_Map_Editor_Hint, "Show where the NMEA 0183 listeners and the EtherCAT Slave variables "
                          "lie in the internal data array, as the table now stands"},
    {Msg_Map_Main_Hint, "Show where the NMEA 0183 listeners and the EtherCAT Slave variables of "
                        "the saved configuration lie in the internal data array"},
    {Msg_Map_Title, "Map of the Internal Data Array"},
    {Msg_Map_Desc, "Internal Data Array: NMEA 0183 Listeners and EtherCAT Slave Variables"},
    {Msg_Map_Legend, "Above each byte axis the NMEA 0183 listeners, below it the EtherCAT Slave "
                     "variables. Red: overlaps and findings of the check. Red line: byte 2000, "
                     "the end of the array."},
    {Msg_Map_Errors, "Errors: "},
    {Msg_Map_Warnings, ", warnings: "},
    {Msg_Map_Editing, "The table as it now stands, the other table as last saved. A click on a "
                      "box selects its row."},
    {Msg_Map_Saved, "The configuration as last saved, read-only. A click on a box opens the "
                    "editor of its table at its row."},
    {Msg_Map_Other_Table, "In the other table, whose editor is not open: "},
    {Msg_Csv_Error, "Error in CSV row "},
    {Msg_Csv_Column, ", column "},
    {Msg_Csv_Not_Csv,
     "the text is not CSV: a quote is not closed, or text follows a closing quote"},
    {Msg_Csv_Header, "the header row must be: "},
    {Msg_Csv_Field_Count, "the row must have this number of fields: "},
    {Msg_Csv_Not_Utf8, "the text is not UTF-8"},
    {Msg_Csv_Not_Listed, "the value must be one of: "},
    {Msg_Csv_Too_Many_Rows, "the table holds at most this number of rows: "},
    {Msg_Csv_Empty_Row_Inside,
     "!! Sentence Must be Selected: the table ends at the first row without one"},
    {Msg_Csv_Not_Storable, "the value holds a character that the file cannot hold"},
    {Msg_Check_Fixed_Length, "!! The Length of this Type must be "},
    {Msg_Check_Data_Field, "!! Data Field Must be One of the Fields of the Sentence"},
    {Msg_Csv_Not_Integer, "the value is not an integer"},
    {Msg_Csv_Table_Emptied,
     "Warning! The CSV file holds no rows, so the table is now empty. File: "},
    {Msg_Csv_Master_To_Slave_Dropped,
     "Warning! The Master To Slave table is not used by this device: the editor saves it empty, "
     "and so did the import. Rows dropped: "},
    {Msg_Dump_Damaged, "Error! The bank file is damaged: "},
    {Msg_Dump_Unknown_Bank, "Error! The file is none of the three bank files: "},
    {Msg_Language_Text_Too_Long,
     "Warning! Texts longer than 65536 bytes were skipped, their entries left as they were. "
     "Language file: "},
    {Msg_Discard_Table_Changes,
     "The table has changes that are not saved. Close the editor and discard them?"},
    {Msg_Listener_Rows_Not_Shown,
     "Warning! The editor cannot show the Sentence, Data Field or Post Ope of these rows of the "
     "file (they differ from the lists in letter case or blanks): OK saves them empty, and "
     "leaves out a row without a Sentence. Rows: "},
    {Msg_Fleet_No_Folder, "Error! A fleet line names a device address and then its "
                          "configuration folder, but the folder is missing."},
    {Msg_Address_Repeated, "Warning! This device address was given before, on line "},
    {Msg_Address_Repeated_End, ": the device is updated once, as that line says."},
    {Msg_Unknown_Setting, "Error! ParGen.xml has no setting of this name: "},
    {Msg_Setting_Not_Offered, "Error! The communication settings do not offer this value: "},
    {Msg_Setting_Takes, ". The setting takes: "},
    {Msg_Banks_Not_Built, "Warning! The bank files have not been built, so the updater would "
                          "find none: build the configuration first. Missing: "},
    {Msg_Banks_Older, "Warning! The bank files are older than the configuration's files, so the "
                      "updater would write the configuration as it was: build it again. Newer: "},
    {Msg_Firmware_Refused, "Error! The firmware image to write into the device is missing, so no "
                           "firmware is sent: "},
    {Msg_Firmware_Refused_End,
     ". Put the image there, or choose the update option 2 to write only the configuration."},
    {Msg_Checked_Refused, "Error! The consistency check found errors, so the configuration is "
                          "refused: no bank file is written and nothing is sent. Folder: "},
});

} // namespace vellicor

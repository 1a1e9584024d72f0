#include "update/update_script.hpp"

#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "image/bank_files.hpp"

namespace vellicor {
namespace {

// Fixed values of the device's boot protocol, chosen when the program is built.
constexpr std::string_view Address_Protection_Text = VELLICOR_ADDRESS_PROTECTION;
constexpr std::string_view Protection_Text = VELLICOR_PROTECTION;

// The header and each operation take the ports from these two constants, so the two places cannot
// disagree.
constexpr std::string_view Boot_Port = "2008";
constexpr std::string_view Boot_Port_Sec = "2007";

// One file that the updater writes into the device.
struct Operation {
    std::string file_name;
    std::string start_address;
    // The views do not own their text: they must point to something that outlives the operation,
    // such as the literals used below. The name and the start address are strings because they can
    // be put together at run time.
    std::string_view bank_type;
    std::string_view write_css;
    bool go_to_app_after = false;
};

// Operations differ only in file name, start address, bank type, CSS flag, final start flag and
// read-back; the other elements are the same for firmware and banks. The operation's own IP
// address stays empty, as the device's address is given once in the header.
void Append_Operation(pugi::xml_node operations, const Operation& operation, bool read_back) {
    pugi::xml_node node = operations.append_child("Operation");
    Append_Text_Element(node, "Ope_Protection_Enabled", "");
    Append_Text_Element(node, "Ope_GoToBoot_Before", "0");
    Append_Text_Element(node, "Ope_GoToApp_Before", "0");
    Append_Text_Element(node, "Ope_IP_Address", "");
    Append_Text_Element(node, "Ope_Port", Boot_Port);
    Append_Text_Element(node, "Ope_Port_Sec", Boot_Port_Sec);
    Append_Text_Element(node, "Ope_Erase_Memory", "0");
    Append_Text_Element(node, "Ope_FileName", operation.file_name);
    Append_Text_Element(node, "Ope_Start_Address", operation.start_address);
    Append_Text_Element(node, "Ope_Memory_Type", "0");
    Append_Text_Element(node, "Ope_Bank_Type", operation.bank_type);
    Append_Text_Element(node, "Ope_Read_Back", read_back ? "1" : "0");
    Append_Text_Element(node, "Ope_Write_CSS", operation.write_css);
    Append_Text_Element(node, "Ope_Address_CSS", "0x07A00");
    Append_Text_Element(node, "Ope_Command_CSS", "0x02");
    Append_Text_Element(node, "Ope_Write_Internal_Data", "0");
    Append_Text_Element(node, "Ope_WID_Address", "0x07810");
    Append_Text_Element(node, "Ope_WID_Command", "0x02");
    Append_Text_Element(node, "Ope_WID_Data", "0x00, 0x00, 0x00, 0x01");
    Append_Text_Element(node, "Ope_GoToApp_After", operation.go_to_app_after ? "1" : "0");
}

// A file's full path as the updater reads it: `folder` and `name` joined, every separator the
// platform's own (a folder given as "C:/x" on Windows is named "C:\x").
std::string File_Path_Text(const std::filesystem::path& folder, std::string_view name) {
    std::filesystem::path path = Join_Path(folder, name);
    return Path_Utf8(path.make_preferred());
}

// `bank` indexes Bank_File_Names without a check, so it must stay below Bank_Count, as the loop in
// Build_Update_Script ensures.
std::string Bank_File_Path(const std::filesystem::path& active_conf_dir, std::size_t bank) {
    return File_Path_Text(Join_Path(active_conf_dir, Bin_Folder_Name), Bank_File_Names[bank]);
}

// A device address as the updater reads it: "0x" and five digits.
std::string Address_Text(std::uint32_t address) {
    // Padding gives every bank address the same width: 0x8000 would come out as "0x08000".
    return "0x" + Hex_Text(address, 5);
}

} // namespace

Status Build_Update_Script(const Update_Script_Input& input, pugi::xml_document& document) {
    document.reset();
    // The option arrives as a plain int, so its range is checked before the cast. The document has
    // already been reset, which is why a refusal leaves it empty.
    if (input.Option < 0 || input.Option > 2) {
        return Failure::Text(Msg_Unknown_Update_Option).literal(Decimal_Text(input.Option));
    }
    const auto option = static_cast<Update_Option>(input.Option);
    // Option 0 makes both flags true, 1 only the firmware flag and 2 only the bank flag.
    const bool with_firmware = option != Update_Option::Configuration;
    const bool with_banks = option != Update_Option::Firmware;

    pugi::xml_node root = document.append_child("Ethernet_Update");
    Append_Text_Element(root, "Version", "1000");
    Append_Text_Element(root, "Title", "Tessaro - CX4512A Ethernet Update");
    // The four parts are joined exactly as typed, so a part entered as "007" keeps its zeros.
    Append_Text_Element(root, "IP_Address_Dev",
                        input.IP_Texts[0] + "." + input.IP_Texts[1] + "." + input.IP_Texts[2] +
                            "." + input.IP_Texts[3]);
    Append_Text_Element(root, "Application_Port", "10000");
    Append_Text_Element(root, "Boot_Port", Boot_Port);
    Append_Text_Element(root, "Boot_Port_Sec", Boot_Port_Sec);
    Append_Text_Element(root, "Address_Protection", Address_Protection_Text);
    Append_Text_Element(root.append_child("Protections"), "Protection", Protection_Text);
    pugi::xml_node operations = root.append_child("Operations");

    if (with_firmware) {
        // The firmware operation starts the application only when no bank follows: option 1 writes
        // "1" here, option 0 writes "0" and leaves the start to the last bank. Starting earlier
        // would launch the application with banks still to be written.
        Append_Operation(operations,
                         {File_Path_Text(input.Master_Dir, Firmware_Image_Name), "0x8000", "1", "1",
                          !with_banks},
                         input.Read_Back);
    }
    if (with_banks) {
        for (std::size_t bank = 0; bank < Bank_Count; ++bank) {
            // The device starts the application after the last bank.
            Append_Operation(operations,
                             {Bank_File_Path(input.Active_Conf_Dir, bank),
                              Address_Text(Bank_Addresses[bank]), "2", "0", bank + 1 == Bank_Count},
                             input.Read_Back);
        }
    }
    return {};
}

Result<std::string> Update_Script_Text(const Update_Script_Input& input,
                                       const std::filesystem::path& script_path) {
    pugi::xml_document document;
    if (Status built = Build_Update_Script(input, document); !built) {
        return built.error();
    }
    // The updater reads the bank files the script names: a set save cut off must be finished.
    if (Status completed = Complete_File_Set(Join_Path(input.Active_Conf_Dir, "bin")); !completed) {
        return completed.error();
    }
    return Storable_Xml_Text(document, script_path);
}

Status Compile_XML_Parameter_New_Boot(const Update_Script_Input& input,
                                      const std::filesystem::path& script_path,
                                      Leftovers leftovers) {
    const Result<std::string> text = Update_Script_Text(input, script_path);
    return text ? Write_File_Atomic(script_path, text.value(), leftovers) : Status(text.error());
}

} // namespace vellicor

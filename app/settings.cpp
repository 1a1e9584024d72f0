/*
 * Keeps the user's choices between runs by copying part of App_State to and from a small XML tree
 * of groups that hold text elements. Loading resets those fields first and then overlays what the
 * file supplies, while saving builds a fresh tree from the state alone, so elements this code
 * doesn't know are dropped at the next save. Both directions share the same name constants and the
 * same path under Exe_Dir, so Exe_Dir must be set before either runs.
 */
#include "app/settings.hpp"

#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace vellicor {
namespace {

// Written on save but not compared on load, unlike the group and key names below: changing one of
// those makes values in existing files fall back to their defaults.
constexpr std::string_view Root_Name = "Conf_Settings";
constexpr std::string_view Group_Project = "lastproj";
constexpr std::string_view Key_Project = "projectname";
constexpr std::string_view Group_Address = "lastipadd";
constexpr std::string_view Key_Address = "ipaddress";
constexpr std::string_view Group_Language = "lastlang";
constexpr std::string_view Key_Language = "language";
constexpr std::string_view Group_Flags = "lastinternet";
constexpr std::string_view Key_Internet = "enable_internet";
constexpr std::string_view Key_Update = "enable_update";
constexpr std::string_view Key_Jump_Table = "enable_jump_field_tables";
constexpr std::string_view Key_Auto_Size = "Double_Click_Auto_Size";

// The fallback replaces only a value that Read_Key does not return; the text itself is not checked
// here, so an address arrives as the file has it.
std::string Text_Or(pugi::xml_node root, std::string_view group, std::string_view key,
                    std::string_view fallback) {
    std::optional<std::string> value = Read_Key(Child_Named(root, group), key);
    return value ? *value : std::string(fallback);
}

// Only the exact text "1" switches a flag on; "true", "01" or a missing key reads as off.
bool Flag(pugi::xml_node group, std::string_view key) {
    std::optional<std::string> value = Read_Key(group, key);
    return value && *value == "1";
}

void Set_Defaults(App_State& state) {
    state.Active_Conf_Name.clear();
    state.Active_Conf_Dir.clear();
    state.Last_IP_Address = Default_IP_Address;
    state.Language_Name = Default_Language_Name;
    state.Enable_Internet = false;
    state.Enable_Update = false;
    state.Enable_Jump_Table = false;
    state.Double_Click_Auto_Size = false;
}

} // namespace

std::filesystem::path Settings_Path(const App_State& state) {
    return Join_Path(state.Exe_Dir, Settings_File_Name);
}

Status Load_Setting(App_State& state) {
    // Runs before both early returns, so neither leaves values from an earlier load behind.
    Set_Defaults(state);
    const std::filesystem::path path = Settings_Path(state);
    if (Path_Missing(path)) {
        return {};
    }
    pugi::xml_document document;
    if (Status loaded = Load_Xml_File(path, document); !loaded) {
        return loaded;
    }
    // The root is the first element whatever its name; a declaration or comment before it is
    // passed over.
    const pugi::xml_node root = First_Top_Level_Element(document);
    // Only the name is restored. Active_Conf_Dir stays empty, and so no configuration is active,
    // until Restore_Last_Configuration checks the folder.
    state.Active_Conf_Name = Text_Or(root, Group_Project, Key_Project, "");
    state.Last_IP_Address = Text_Or(root, Group_Address, Key_Address, Default_IP_Address);
    state.Language_Name = Text_Or(root, Group_Language, Key_Language, Default_Language_Name);
    const pugi::xml_node flags = Child_Named(root, Group_Flags);
    state.Enable_Internet = Flag(flags, Key_Internet);
    state.Enable_Update = Flag(flags, Key_Update);
    state.Enable_Jump_Table = Flag(flags, Key_Jump_Table);
    state.Double_Click_Auto_Size = Flag(flags, Key_Auto_Size);
    return {};
}

Status Save_Setting(const App_State& state) {
    pugi::xml_document document;
    // append_child needs a null-terminated name, which a string_view does not promise, hence the
    // temporary string.
    pugi::xml_node root = document.append_child(std::string(Root_Name).c_str());
    Append_Text_Element(root.append_child(std::string(Group_Project).c_str()), Key_Project,
                        state.Active_Conf_Name);
    Append_Text_Element(root.append_child(std::string(Group_Address).c_str()), Key_Address,
                        state.Last_IP_Address);
    Append_Text_Element(root.append_child(std::string(Group_Language).c_str()), Key_Language,
                        state.Language_Name);
    pugi::xml_node flags = root.append_child(std::string(Group_Flags).c_str());
    // Must produce the "1" that Flag looks for.
    const auto flag_text = [](bool flag) { return flag ? "1" : "0"; };
    Append_Text_Element(flags, Key_Internet, flag_text(state.Enable_Internet));
    Append_Text_Element(flags, Key_Update, flag_text(state.Enable_Update));
    Append_Text_Element(flags, Key_Jump_Table, flag_text(state.Enable_Jump_Table));
    Append_Text_Element(flags, Key_Auto_Size, flag_text(state.Double_Click_Auto_Size));
    return Save_Xml_File(document, Settings_Path(state));
}

} // namespace vellicor

#include "app/configurations.hpp"

#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "nmea/nmea_listener.hpp"

#include <algorithm>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vellicor {
namespace {

// Where the name itself hides a folder (a leading "." outside Windows).
bool Name_Hides(std::string_view name) {
#if defined(_WIN32)
    (void)name;
    return false;
#else
    return !name.empty() && name.front() == '.';
#endif
}

bool Is_Hidden(const std::filesystem::directory_entry& entry) {
#if defined(_WIN32)
    const DWORD attributes = ::GetFileAttributesW(entry.path().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
#else
    return Name_Hides(Path_Utf8(entry.path().filename()));
#endif
}

// The order in which the Windows file system delivers names: letters folded, then bytes.
bool Listing_Before(const std::string& a, const std::string& b) {
    const std::string fa = Upper_Ascii(a);
    const std::string fb = Upper_Ascii(b);
    return fa != fb ? fa < fb : a < b;
}

} // namespace

void Set_Files(App_State& state) {
    if (!state.Conf_Active()) {
        state.File_ParGen.clear();
        state.File_NMEA_Access.clear();
        state.File_EtherCAT_Slave.clear();
        state.Bin_Dir.clear();
        return;
    }
    state.File_ParGen = Join_Path(state.Active_Conf_Dir, ParGen_File_Name);
    state.File_NMEA_Access = Join_Path(state.Active_Conf_Dir, NMEA_Access_File_Name);
    state.File_EtherCAT_Slave = Join_Path(state.Active_Conf_Dir, EtherCAT_Slave_File_Name);
    state.Bin_Dir = Join_Path(state.Active_Conf_Dir, Bin_Folder_Name);
}

Status Create_Configuration(App_State& state, std::string_view name) {
    if (name.empty()) {
        return Failure::Text(Msg_Name_Empty);
    }
    // A folder the open dialog would hide could never be opened again.
    if (!Is_Plain_Folder_Name(name) || Name_Hides(name)) {
        return Failure::Text(Msg_Name_Not_Valid);
    }
    const std::filesystem::path folder = Join_Path(state.Projects_Dir, name);
    if (Folder_Exists(folder)) {
        return Failure::Text(Msg_Name_Folder_Exists);
    }
    std::error_code ec;
    // One level only: a missing Projects_Dir is a failure, not something to create here.
    if (!std::filesystem::create_directory(folder, ec) || ec) {
        return Failure::Text(Msg_Name_Not_Valid);
    }
    std::filesystem::create_directory(Join_Path(folder, Bin_Folder_Name), ec);
    state.Active_Conf_Name = std::string(name);
    state.Active_Conf_Dir = folder;
    Set_Files(state);
    return {};
}

std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projects_dir) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(projects_dir, ec);
    const std::filesystem::directory_iterator end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_directory(type_ec) || Is_Hidden(*it)) {
            continue;
        }
        // Only names that Open_Project accepts; "." and ".." never are.
        std::string name = Path_Utf8(it->path().filename());
        if (Is_Plain_Folder_Name(name)) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end(), Listing_Before);
    return names;
}

int Search_Open_Conf(const std::vector<std::string>& names, std::string_view snc) {
    const std::string wanted = Upper_Ascii(snc);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (Upper_Ascii(names[i]) == wanted) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Status Open_Project(App_State& state, std::string_view name_conf) {
    if (name_conf.empty()) {
        state.Active_Conf_Name.clear();
        state.Active_Conf_Dir.clear();
    } else {
        if (!Is_Plain_Folder_Name(name_conf)) {
            return Failure::Text(Msg_Name_Not_Valid);
        }
        state.Active_Conf_Name = std::string(name_conf);
        state.Active_Conf_Dir = Join_Path(state.Projects_Dir, name_conf);
    }
    Set_Files(state);
    return {};
}

void Restore_Last_Configuration(App_State& state) {
    const std::string& name = state.Active_Conf_Name;
    if (!name.empty() && Is_Plain_Folder_Name(name) &&
        Folder_Exists(Join_Path(state.Projects_Dir, name))) {
        state.Active_Conf_Dir = Join_Path(state.Projects_Dir, name);
    } else {
        state.Active_Conf_Dir.clear();
    }
}

} // namespace vellicor

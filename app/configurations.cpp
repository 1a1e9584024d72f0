#include "app/configurations.hpp"

#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "comm/pargen_settings.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "image/bank_files.hpp"
#include "image/image_build.hpp"
#include "nmea/nmea_listener.hpp"

#include <algorithm>
#include <array>
#include <system_error>

namespace vellicor {
namespace {

// Windows refuses these characters, a trailing dot or blank and its device names (with or
// without an extension) in every folder name; a configuration must be able to move there.
bool Is_Portable_Folder_Name(std::string_view name) {
    if (name.find_first_of("<>:\"|?*") != std::string_view::npos || name.back() == '.' ||
        name.back() == ' ') {
        return false;
    }
    const std::string stem = Upper_Ascii(name.substr(0, name.find('.')));
    for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
        if (stem == device) {
            return false;
        }
    }
    const bool numbered_device = stem.size() == 4 &&
                                 (stem.starts_with("COM") || stem.starts_with("LPT")) &&
                                 stem[3] >= '1' && stem[3] <= '9';
    return !numbered_device;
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
    Image_Sources files = Image_Sources_Of(state.Active_Conf_Dir);
    state.File_ParGen = std::move(files.File_ParGen);
    state.File_NMEA_Access = std::move(files.File_NMEA_Access);
    state.File_EtherCAT_Slave = std::move(files.File_EtherCAT_Slave);
    state.Bin_Dir = Join_Path(state.Active_Conf_Dir, Bin_Folder_Name);
}

Image_Sources Active_Image_Sources(const App_State& state) {
    return {state.File_ParGen, state.File_NMEA_Access, state.File_EtherCAT_Slave};
}

Status Create_Configuration(App_State& state, std::string_view name) {
    if (name.empty()) {
        return Failure::Text(Msg_Name_Empty);
    }
    // A folder the open dialog would hide could never be opened again.
    if (!Is_Plain_Folder_Name(name) || Name_Hides_Folder(name) || !Is_Portable_Folder_Name(name)) {
        return Failure::Text(Msg_Name_Not_Valid);
    }
    const std::filesystem::path folder = Join_Path(state.Projects_Dir, name);
    if (Folder_Exists(folder)) {
        return Failure::Text(Msg_Name_Folder_Exists);
    }
    // A "PROJECTS" folder removed while the program runs is made again (one level, as at
    // start-up), so that the name is not blamed for it.
    if (!Folder_Exists(state.Projects_Dir)) {
        static_cast<void>(Create_Folder(state.Projects_Dir));
    }
    if (!Create_Folder(folder)) {
        return Failure::Text(Msg_Name_Not_Valid);
    }
    static_cast<void>(Create_Folder(Join_Path(folder, Bin_Folder_Name)));
    state.Active_Conf_Name = std::string(name);
    state.Active_Conf_Dir = folder;
    Set_Files(state);
    return {};
}

std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projects_dir) {
    std::vector<std::string> names;
    for (std::string& name : List_Visible_Folders(projects_dir)) {
        // Only names that Open_Project accepts.
        if (Is_Plain_Folder_Name(name)) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end(), Folded_Before);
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

namespace {

namespace fs = std::filesystem;

// `path` made absolute with "." and ".." and the links of existing folders resolved; a folder on
// the way that cannot be examined leaves the names as they stand.
fs::path Resolved(const fs::path& path) {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(path, ec);
    if (ec) {
        full = fs::absolute(path, ec).lexically_normal();
    }
    return full.has_filename() || !full.has_parent_path() ? full : full.parent_path();
}

// The entries a save to `path` concerns: the one its name gives (its folder resolved, a link at
// its end kept) and the one the save replaces (the end of its chain of links, even of one to
// nothing).
std::array<fs::path, 2> Save_Entries(const fs::path& path) {
    const fs::path name = path.filename();
    const bool plain = !name.empty() && name != "." && name != "..";
    const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    return {plain ? Resolved(parent) / name : Resolved(path), Resolved(Write_Target(path))};
}

// Whether a save to `file` replaces `guarded` or, with `below`, anything at or below it. Entries
// are the same when their folders are and their names are, letters a to z folded (as Windows
// has them). The guard's one comparison of two paths.
bool Save_Replaces(const fs::path& file, const fs::path& guarded, bool below) {
    const std::array<fs::path, 2> guarded_entries = Save_Entries(guarded);
    for (const fs::path& entry : Save_Entries(file)) {
        for (fs::path up = entry;; up = up.parent_path()) {
            for (const fs::path& other : guarded_entries) {
                if (up.parent_path() == other.parent_path() &&
                    Upper_Ascii(Path_Utf8(up.filename())) ==
                        Upper_Ascii(Path_Utf8(other.filename()))) {
                    return true;
                }
            }
            if (!below || !up.has_parent_path() || up == up.parent_path()) {
                break;
            }
        }
    }
    return false;
}

} // namespace

Status Refuse_Configuration_File(const std::filesystem::path& conf_dir,
                                 const std::filesystem::path& exe_dir,
                                 const std::filesystem::path& file) {
    struct Guarded {
        fs::path path;
        bool below = false;
    };
    std::vector<Guarded> guarded;
    if (!conf_dir.empty()) {
        for (const std::string_view own :
             {ParGen_File_Name, NMEA_Access_File_Name, EtherCAT_Slave_File_Name}) {
            guarded.push_back({Join_Path(conf_dir, own)});
        }
        // The bank files, the set's journal and whatever else the set's folder holds.
        const fs::path bin = Join_Path(conf_dir, Bin_Folder_Name);
        guarded.push_back({bin, true});
        guarded.push_back({File_Set_Lock_Path(bin)});
    }
    if (!exe_dir.empty()) {
        for (const std::string_view update_file :
             {Update_Script_Name, Updater_Lock_Name, Updater_Program_Name}) {
            guarded.push_back({Join_Path(exe_dir, update_file)});
        }
        guarded.push_back({Join_Path(Join_Path(exe_dir, Master_Folder_Name), Firmware_Image_Name)});
    }
    for (const Guarded& g : guarded) {
        if (Save_Replaces(file, g.path, g.below)) {
            return Failure::Text(Msg_Own_File_Not_Replaced).literal(Path_Utf8(file));
        }
    }
    return {};
}

std::filesystem::path Offered_ESI_File(const App_State& state) {
    const std::filesystem::path plain =
        Join_Path(state.Active_Conf_Dir, state.Active_Conf_Name + ".xml");
    if (Refuse_Configuration_File(state.Active_Conf_Dir, state.Exe_Dir, plain)) {
        return plain;
    }
    return Join_Path(state.Active_Conf_Dir, state.Active_Conf_Name + "_ESI.xml");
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

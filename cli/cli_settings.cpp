/*
 * Sets and reads single keys of a configuration's ParGen settings. Setting loads them into memory,
 * applies the assignments, checks the result and only then saves, either to the same configuration
 * or to a new folder copied from a template. A refused key or value therefore leaves the files as
 * they were.
 */
#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "cli/cli_command.hpp"
#include "comm/pargen_settings.hpp"
#include "comm/pargen_validation.hpp"
#include "image/image_build.hpp"

#include <utility>

namespace vellicor {
namespace {

// The settings of the configuration in `folder`, its load warning written on `err`.
Result<TParGen_Settings> Settings_Of(const std::filesystem::path& folder, Cli_Io& io) {
    Result<ParGen_Load> load = Read_ParGen(Image_Sources_Of(folder).File_ParGen);
    if (!load) {
        return load.error();
    }
    // A warning does not stop the load; it goes to `err`, so the output of get holds nothing but
    // the value.
    if (load.value().Warning) {
        io.err << Error_Line(*load.value().Warning, io) << "\n";
    }
    return load.value().Settings;
}

// Makes `target`, which must not exist, a copy of the settings files of the configuration in
// `from` with `settings` saved into it as the dialog saves them; nothing is left of it when a
// step fails.
Status Stamp_Configuration(const std::filesystem::path& from, const std::filesystem::path& target,
                           const TParGen_Settings& settings) {
    // Returns before the clean-up below can be reached, so a folder that could not be made here is
    // not removed.
    if (Status made = Create_Folder(target); !made) {
        return made;
    }
    const Image_Sources old_files = Image_Sources_Of(from);
    const Image_Sources new_files = Image_Sources_Of(target);
    Status status;
    for (const auto& [old_file, new_file] :
         {std::pair{old_files.File_ParGen, new_files.File_ParGen},
          std::pair{old_files.File_NMEA_Access, new_files.File_NMEA_Access},
          std::pair{old_files.File_EtherCAT_Slave, new_files.File_EtherCAT_Slave}}) {
        // After a failed copy the remaining files are skipped, so `status` keeps the first
        // failure. A file missing from the template is passed over.
        if (status && !Path_Missing(old_file)) {
            const Result<std::string> content = Read_File(old_file);
            status = content ? Write_File_Atomic(new_file, content.value()) : content.error();
        }
    }
    if (status) {
        // Has to follow the copies: copying the template's file later would overwrite the new
        // values.
        status = Save_ParGen_Keeping_Other_Keys(new_files.File_ParGen, settings);
    }
    if (!status) {
        // Taking an error code keeps a failed removal from throwing; it is then ignored, so the
        // caller gets the failure that stopped the stamping.
        std::error_code error;
        std::filesystem::remove_all(target, error);
    }
    return status;
}

} // namespace

// set CONFIG_DIR KEY=VALUE... or set --from TEMPLATE --to NEW KEY=VALUE...: every value through
// the communication dialog's rules, all of them or none.
int Run_Set(const Cli_Invocation& invocation, Cli_Io& io) {
    const bool stamping = invocation.Has("--from") || invocation.Has("--to");
    if (stamping && !(invocation.Has("--from") && invocation.Has("--to"))) {
        return Usage_Error("set takes --from TEMPLATE_DIR and --to NEW_DIR together", io);
    }
    // When stamping, the template comes from --from and the first positional is already an
    // assignment; otherwise it is CONFIG_DIR. The size check below also ensures that
    // positionals[0] exists where it is read as the folder.
    const std::size_t first_assignment = stamping ? 0 : 1;
    if (invocation.positionals.size() <= first_assignment) {
        return Usage_Error("set takes at least one KEY=VALUE", io);
    }
    std::vector<std::pair<std::string, std::string>> assignments;
    for (std::size_t i = first_assignment; i < invocation.positionals.size(); ++i) {
        const std::string& text = invocation.positionals[i];
        // Splits at the first '=': "KEY=a=b" gives the value "a=b" and "KEY=" an empty one, while
        // "=x" and "KEY" are usage errors.
        const std::size_t equals = text.find('=');
        if (equals == 0 || equals == std::string::npos) {
            return Usage_Error("set takes KEY=VALUE, not '" + text + "'", io);
        }
        assignments.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    }
    const Result<std::filesystem::path> folder =
        Config_Folder(stamping ? invocation.Value("--from") : invocation.positionals[0]);
    if (!folder) {
        return Report_Failure(folder.error(), io);
    }
    Result<TParGen_Settings> settings = Settings_Of(folder.value(), io);
    if (!settings) {
        return Report_Failure(settings.error(), io);
    }
    // Changes only the settings in memory, so returning at a refused assignment drops the earlier
    // ones too.
    for (const auto& [key, value] : assignments) {
        if (Status set = Set_ParGen_Key(settings.value(), key, value); !set) {
            return Report_Failure(set.error(), io);
        }
    }
    // Checked once all assignments are in, so the settings are judged together and not in a
    // half-changed state.
    if (const std::optional<int> refused = Controllo_Dati(settings.value())) {
        return Report_Failure(Failure::Text(*refused), io);
    }
    const Status saved =
        stamping ? Stamp_Configuration(folder.value(), Utf8_Path(invocation.Value("--to")),
                                       settings.value())
                 : Save_ParGen_Keeping_Other_Keys(Image_Sources_Of(folder.value()).File_ParGen,
                                                  settings.value());
    return saved ? Cli_Success : Report_Failure(saved.error(), io);
}

int Run_Get(const Cli_Invocation& invocation, Cli_Io& io) {
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Report_Failure(folder.error(), io);
    }
    const Result<TParGen_Settings> settings = Settings_Of(folder.value(), io);
    if (!settings) {
        return Report_Failure(settings.error(), io);
    }
    const Result<std::string> text = ParGen_Key_Value(settings.value(), invocation.positionals[1]);
    if (!text) {
        return Report_Failure(text.error(), io);
    }
    io.out << text.value() << "\n";
    return Cli_Success;
}

} // namespace vellicor

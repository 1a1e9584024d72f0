#include "update/device_update.hpp"

#include "app/configurations.hpp"
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "update/boot_texts.hpp"
#include "update/update_script.hpp"

namespace vellicor {
namespace {

// One short try at the updater's lock in `exe_dir`: Updater_Ran when the step may go on (the lock
// held by `lock`, or none to be had), Updater_Busy, or Lock_Blocked with `blocked` set.
Update_Result Lock_Updater(File_Lock& lock, const std::filesystem::path& exe_dir,
                           Failure& blocked) {
    const std::filesystem::path path = Join_Path(exe_dir, Updater_Lock_Name);
    std::string reason;
    switch (lock.Take(path, Updater_Lock_Try, reason)) {
    case File_Lock::Outcome::Busy:
        return Update_Result::Updater_Busy;
    case File_Lock::Outcome::Blocked:
        blocked = Lock_File_Blocked(path, reason);
        return Update_Result::Lock_Blocked;
    case File_Lock::Outcome::Taken:
    case File_Lock::Outcome::Not_Opened: // no lock to be had: the in-process guard is left
    case File_Lock::Outcome::Unsupported:
        break;
    }
    return Update_Result::Updater_Ran;
}

} // namespace

Status Device_Updater::Updater_Free(const std::filesystem::path& exe_dir) {
    if (updater_.Running()) {
        return Failure::Text(Msg_Updater_Still_Running);
    }
    if (exe_dir.empty()) {
        return Failure::Text(Msg_Program_Folder_Unknown);
    }
    File_Lock probe;
    Failure blocked;
    switch (Lock_Updater(probe, exe_dir, blocked)) {
    case Update_Result::Updater_Busy:
        return Failure::Text(Msg_Updater_Still_Running);
    case Update_Result::Lock_Blocked:
        return blocked;
    default:
        return {};
    }
}

Status Device_Updater::Build_Update_Banks(Image_Build& image, const App_State& state) {
    if (Status built = image.Build_Banks(Active_Image_Sources(state), User_Decimal_Separator());
        !built) {
        return built;
    }
    return image.Write_Bank_Files(state.Bin_Dir, [&] { return Updater_Free(state.Exe_Dir); });
}

Update_Outcome Device_Updater::Execute_Update(App_State& state, const Update_Choice& choice,
                                              Echo_Client& echo,
                                              const std::function<void()>& process_events,
                                              const Update_Settings& settings) {
    // Held from here to the updater's start, then by the updater alone once this step ends.
    File_Lock lock;
    if (updater_.Running()) {
        return {Update_Result::Updater_Busy, {}, {}, false, {}};
    }
    Failure blocked;
    if (const Update_Result locked = Lock_Updater(lock, state.Exe_Dir, blocked);
        locked != Update_Result::Updater_Ran) {
        return {locked, blocked, {}, false, {}};
    }
    const Ping_Outcome ping = Send_Ping(choice.IP_Fields, echo, process_events, settings.Timing);
    if (ping.Result == Ping_Result::Not_Found) {
        return {Update_Result::Device_Not_Found, {}, {}, false, {}};
    }
    if (ping.Result == Ping_Result::Address_Error) {
        return {Update_Result::Address_Error, {}, ping.Reason, ping.Not_Permitted, {}};
    }
    // Answered, so the fields form an address; every later step uses its canonical text.
    const Ipv4_Address address = *Parse_Ipv4_Fields(choice.IP_Fields);
    state.Last_IP_Address = address.Text();
    state.Update_Option_Index = choice.Option;
    state.Update_Read_Back = choice.Read_Back;

    Update_Script_Input script;
    script.IP_Texts = address.Field_Texts();
    script.Option = choice.Option;
    script.Read_Back = choice.Read_Back;
    script.Master_Dir = state.Master_Dir;
    script.Active_Conf_Dir = state.Active_Conf_Dir;
    // The program's folder is swept of dead writers' leftovers once per folder, not once per
    // device: its listing grows with what an updater leaves there.
    const Leftovers leftovers = swept_dir_ == state.Exe_Dir ? Leftovers::Keep : Leftovers::Remove;
    if (Status written = Compile_XML_Parameter_New_Boot(
            script, Join_Path(state.Exe_Dir, Update_Script_Name), leftovers);
        !written) {
        return {Update_Result::Script_Not_Written, written.error(), {}, false, {}};
    }
    swept_dir_ = state.Exe_Dir;
    Result<Program_Run> run =
        Start_Program(Join_Path(state.Exe_Dir, Updater_Program_Name), {}, 0, state.Exe_Dir,
                      settings.Updater_Limit, settings.Updater_Output, &lock);
    if (!run) {
        return {Update_Result::Updater_Not_Started, run.error(), {}, false, {}};
    }
    updater_ = std::move(run.value());
    return {Update_Result::Updater_Ran, {}, {}, false, updater_.Exit_Code()};
}

bool Option_Writes_Firmware(int option) {
    return option == static_cast<int>(Update_Option::Firmware_And_Configuration) ||
           option == static_cast<int>(Update_Option::Firmware);
}

std::optional<Failure> Missing_Firmware_Question(const std::filesystem::path& master_dir,
                                                 int option) {
    const std::filesystem::path image = Join_Path(master_dir, Firmware_Image_Name);
    // The option is tested first, so an update that leaves the firmware alone never looks for the
    // image.
    if (!Option_Writes_Firmware(option) || File_Exists(image)) {
        return std::nullopt;
    }
    return Failure::Text(Msg_Firmware_Missing)
        .literal(Path_Utf8(image))
        .text(Msg_Firmware_Missing_Choice)
        .text(boot_text::Option_Configuration)
        .text(Msg_Firmware_Missing_End);
}

} // namespace vellicor

#pragma once

#include "app/app_state.hpp"
#include "app/start_program.hpp"
#include "base/failure.hpp"
#include "image/image_build.hpp"
#include "update/send_ping.hpp"

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// How long an update step tries the updater's lock before it counts as held: long enough to
// pass over another program's momentary look at it, far shorter than any updater's run.
inline constexpr std::chrono::milliseconds Updater_Lock_Try{50};

// What the user chose for one update.
struct Update_Choice {
    std::array<std::string, 4> IP_Fields; // E_IP1 to E_IP4, as typed
    int Option = 0;                       // 0, 1 or 2, as Update_Option
    bool Read_Back = true;
};

enum class Update_Result {
    Updater_Ran,         // the updater was started; see Exit_Code
    Updater_Busy,        // an updater started before still runs: nothing was done
    Lock_Blocked,        // a link or a folder stands at the updater's lock (see Failure): the
                         // same
    Device_Not_Found,    // no answer to the echo (message 836)
    Address_Error,       // not an address, or the echo failed (message 837)
    Script_Not_Written,  // see Failure; the updater was not started
    Updater_Not_Started, // see Failure
};

struct Update_Outcome {
    Update_Result Result = Update_Result::Updater_Ran;
    vellicor::Failure Failure;       // for Lock_Blocked, Script_Not_Written, Updater_Not_Started
    std::string Echo_Reason;         // the echo's failure for Address_Error when it had one
    bool Echo_Not_Permitted = false; // that failure says this user may send no echo at all
    std::optional<int> Exit_Code;    // the updater's code when it ended within the limit
};

// Whether `option` writes the firmware image (0 and 1).
bool Option_Writes_Firmware(int option);

// The question before an update with `option` that writes the firmware while "Img4512A.sim" is
// no file in `master_dir` (the updater would be handed a script naming nothing):
// Msg_Firmware_Missing, the image's path, Msg_Firmware_Missing_Choice, the option text
// "Configuration", Msg_Firmware_Missing_End. Nothing when the image is there or not written.
std::optional<Failure> Missing_Firmware_Question(const std::filesystem::path& master_dir,
                                                 int option);

// How an update step waits and where its updater writes; tests shorten the times.
struct Update_Settings {
    Ping_Timing Timing;
    std::chrono::milliseconds Updater_Limit = Start_Program_Limit;
    Program_Output Updater_Output = Program_Output::Inherited;
};

// Runs device updates one at a time, across processes by the lock Updater_Lock_Name beside the
// updater (which the updater holds until it ends, however this process ends), so that no second
// update and no new build of the banks starts while an updater runs. Where that lock cannot be
// had (no lock file can be made in a read-only folder, a file system without locks) the update
// goes on, guarded only by the last updater's process that this object keeps.
class Device_Updater {
public:
    // Whether an update step, a build of the banks or a script may start beside the updater in
    // `exe_dir` now, by one short try at its lock (released again). Fails with
    // Msg_Updater_Still_Running while an updater started from there still runs (by this object
    // or by another process; it may outlive the wait) or an update step there is under way, with
    // Msg_Lock_File_Blocked when a link or a folder stands at the lock's path, and with
    // Msg_Program_Folder_Unknown for an empty `exe_dir`. Succeeds where no lock file can be made
    // (a folder that cannot be written, a file system without locks).
    Status Updater_Free(const std::filesystem::path& exe_dir);

    // The update step's build: compiles the active configuration's file set with `image` and
    // writes the three bank files into its "bin" folder, asking Updater_Free(state.Exe_Dir)
    // under the set's lock: an update step that took the updater's lock before is refused here,
    // and one that takes it after waits for the set's lock before its updater starts, so that no
    // updater reads a set while it is replaced. Fails with that refusal or the build's or the
    // writer's message; no bank file changes then.
    Status Build_Update_Banks(Image_Build& image, const App_State& state);

    // The update step: refuses while an updater runs (Updater_Busy: nothing sent, written or
    // started) or while the lock's path is blocked (Lock_Blocked); checks that the device answers
    // (Send_Ping through `echo` with `process_events` and the settings' Timing); then remembers the
    // canonical address, the option and the read-back choice in `state`; writes the script into
    // state.Exe_Dir; runs the updater from state.Exe_Dir in that folder, handing it the lock, and
    // waits for it up to Updater_Limit. Stops at the first step that fails, as the outcome says;
    // `state` changes only when the device answered.
    Update_Outcome Execute_Update(App_State& state, const Update_Choice& choice, Echo_Client& echo,
                                  const std::function<void()>& process_events,
                                  const Update_Settings& settings = {});

private:
    Program_Run updater_;
    std::filesystem::path swept_dir_; // where a script was written, the leftovers removed
};

} // namespace vellicor

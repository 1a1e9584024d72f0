#pragma once

#include "base/failure.hpp"
#include "update/device_update.hpp"

#include <optional>

namespace vellicor {

// What the user is told about the outcome of one update step, in both programs.
struct Update_Message {
    bool Warning = false; // a warning box (836: no answer), otherwise an error
    vellicor::Failure Text;
};

// The message for `outcome`: nothing for an updater that ended with 0; 930 while the updater
// started before still runs; 836 for no answer; 837 with the echo's reason when it gave one;
// the failure of the script or the start; 932 with the code for an updater that ended with
// another code, 933 for one that outlived the wait. The configurator does not read the
// updater's end, so it shows nothing for Updater_Ran.
std::optional<Update_Message> Update_Outcome_Message(const Update_Outcome& outcome);

} // namespace vellicor

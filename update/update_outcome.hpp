#pragma once

#include "base/failure.hpp"
#include "update/device_update.hpp"

#include <optional>

namespace vellicor {

// What the user is told about the outcome of one update step: a warning or an error box.
struct Update_Message {
    bool Warning = false; // a warning box (836: no answer), otherwise an error
    vellicor::Failure Text;
};

// Who is told. The configurator leaves the updater's end to the updater, which reports to the
// user itself, and keeps 837 plain unless the echo's reason tells the user what to change; the
// command line, run by scripts, also reports the updater's end and every echo's reason.
enum class Update_Audience { Configurator, Command_Line };

// The message for `outcome`: 930 while the updater started before still runs; 836 as a warning
// for no answer; 837 for an address or echo failure, followed by ": ", the echo's reason and
// Msg_Echo_Not_Permitted when the system lets this user send no echo (for the command line
// also ": " and any other reason); the failure of the lock, of the script or of the start. For an
// updater that ran: nothing for the configurator; for the command line 932 with a code other than
// 0, 933 for one that outlived the wait, nothing for 0.
std::optional<Update_Message> Update_Outcome_Message(const Update_Outcome& outcome,
                                                     Update_Audience audience);

} // namespace vellicor

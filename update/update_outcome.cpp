#include "update/update_outcome.hpp"

#include "base/message_ids.hpp"
#include "base/text_rules.hpp"

namespace vellicor {

std::optional<Update_Message> Update_Outcome_Message(const Update_Outcome& outcome,
                                                     Update_Audience audience) {
    const bool command_line = audience == Update_Audience::Command_Line;
    switch (outcome.Result) {
    case Update_Result::Updater_Ran:
        if (!command_line) {
            return std::nullopt;
        }
        if (!outcome.Exit_Code) {
            return Update_Message{false, Failure::Text(Msg_Updater_Left_Running)};
        }
        if (*outcome.Exit_Code != 0) {
            return Update_Message{
                false,
                Failure::Text(Msg_Updater_Exit_Code).literal(Decimal_Text(*outcome.Exit_Code))};
        }
        return std::nullopt;
    case Update_Result::Updater_Busy:
        return Update_Message{false, Failure::Text(Msg_Updater_Still_Running)};
    case Update_Result::Device_Not_Found:
        return Update_Message{true, Failure::Text(Msg_Device_Not_Found)};
    case Update_Result::Address_Error: {
        Failure text = Failure::Text(Msg_Check_Ip_Address);
        if (outcome.Echo_Not_Permitted) {
            text.literal(": " + outcome.Echo_Reason).text(Msg_Echo_Not_Permitted);
        } else if (command_line && !outcome.Echo_Reason.empty()) {
            text.literal(": " + outcome.Echo_Reason);
        }
        return Update_Message{false, std::move(text)};
    }
    case Update_Result::Lock_Blocked:
    case Update_Result::Script_Not_Written:
    case Update_Result::Updater_Not_Started:
        return Update_Message{false, outcome.Failure};
    }
    return std::nullopt;
}

} // namespace vellicor

#include "update/device_update.hpp"

#include "base/text_rules.hpp"
#include "update/update_script.hpp"

namespace vellicor {

Status Build_Update_Banks(Image_Build& image, const App_State& state) {
    if (Status built = image.Build_Banks(
            {state.File_ParGen, state.File_NMEA_Access, state.File_EtherCAT_Slave},
            User_Decimal_Separator());
        !built) {
        return built;
    }
    return image.Write_Bank_Files(state.Bin_Dir);
}

Update_Outcome Device_Updater::Execute_Update(App_State& state, const Update_Choice& choice,
                                              Echo_Client& echo,
                                              const std::function<void()>& process_events,
                                              const Update_Settings& settings) {
    if (Updater_Running()) {
        return {Update_Result::Updater_Busy, {}, {}, {}};
    }
    const Ping_Outcome ping = Send_Ping(choice.IP_Fields, echo, process_events, settings.Timing);
    if (ping.Result == Ping_Result::Not_Found) {
        return {Update_Result::Device_Not_Found, {}, {}, {}};
    }
    if (ping.Result == Ping_Result::Address_Error) {
        return {Update_Result::Address_Error, {}, ping.Reason, {}};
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
    if (Status written =
            Compile_XML_Parameter_New_Boot(script, Join_Path(state.Exe_Dir, Update_Script_Name));
        !written) {
        return {Update_Result::Script_Not_Written, written.error(), {}, {}};
    }
    Result<Program_Run> run =
        Start_Program(Join_Path(state.Exe_Dir, Updater_Program_Name), {}, 0, state.Exe_Dir,
                      settings.Updater_Limit, settings.Updater_Output);
    if (!run) {
        return {Update_Result::Updater_Not_Started, run.error(), {}, {}};
    }
    updater_ = std::move(run.value());
    return {Update_Result::Updater_Ran, {}, {}, updater_.Exit_Code()};
}

} // namespace vellicor

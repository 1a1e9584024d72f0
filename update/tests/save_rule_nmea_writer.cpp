/*
 * Builds the Writer for the NMEA listener file: it saves a text as the mnemonic of row 1, beside
 * the sentence GGA, and reads the same cell back. A load that fails gives nothing, which keeps it
 * apart from an empty mnemonic.
 */
#include "nmea/nmea_listener.hpp"
#include "update/tests/save_rule_writer.hpp"

namespace vellicor {

Writer NMEA_Listener_Writer() {
    return {"Save_NMEA_Listener", std::string(NMEA_Access_File_Name), "Mnemonic",
            [](const std::filesystem::path& folder, const std::string& text) {
                Grid grid = Make_NMEA_Listener_Grid();
                grid.Set_Text(Col_Sentence, 1, "GGA");
                grid.Set_Text(Col_Mnemonic, 1, text);
                return Save_NMEA_Listener(grid, folder / NMEA_Access_File_Name);
            },
            [](const std::filesystem::path& folder) -> std::optional<std::string> {
                // A new grid, so the text returned can come only from the file.
                Grid grid = Make_NMEA_Listener_Grid();
                if (!Load_NMEA_Listener(folder / NMEA_Access_File_Name, grid)) {
                    return std::nullopt;
                }
                return grid.Text(Col_Mnemonic, 1);
            }};
}

} // namespace vellicor

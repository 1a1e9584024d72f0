#pragma once

// Small configurations written into a temporary folder, one listener or variable per line of
// the test, so that each fixture shows what it is about at a glance.

#include "base/tests/temp_folder.hpp"
#include "nmea/nmea_catalogue.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace vellicor::testing {

struct Listener_Row {
    std::string Sentence;
    std::string DataField;
    std::string Position;
    std::string Enable = "Y";
    std::string Index = "";
    std::string PortOperation = "None";
};

struct Variable_Row {
    std::string Type;
    std::string Name;
    std::string Length = "";
    std::string InitValue = "";
    std::string Enable = "Y";
};

inline std::string Xml_Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c == '&'   ? std::string("&amp;")
               : c == '"' ? std::string("&quot;")
               : c == '<' ? std::string("&lt;")
                          : std::string(1, c);
    }
    return out;
}

// Writes "ParGen.xml" (when `with_pargen`; its keys take their defaults), the listener file and
// the EtherCAT file into `folder`, creating it.
inline void Write_Configuration(const std::filesystem::path& folder,
                                const std::vector<Listener_Row>& listeners,
                                const std::vector<Variable_Row>& variables,
                                bool with_pargen = true) {
    std::filesystem::create_directories(folder);
    if (with_pargen) {
        Write_Text(folder / "ParGen.xml", "<Par_Gen><EtherCAT_Slave_Name>Line</EtherCAT_Slave_Name>"
                                          "</Par_Gen>");
    }
    std::string nmea = "<NMEA_0183><NMEA_Listener>";
    for (const Listener_Row& l : listeners) {
        nmea += "<row Enable=\"" + l.Enable + "\" Serial_Channel=\"RS232\" Sentence=\"" +
                l.Sentence + "\" Index=\"" + l.Index + "\" DataField=\"" +
                Xml_Escaped(l.DataField) + "\" PortOperation=\"" + l.PortOperation +
                "\" SwapAll=\"N\" Swap16=\"N\" "
                "Position=\"" +
                l.Position + "\" Mnemonic=\"\"/>";
    }
    Write_Text(folder / "NMEA_0183_Set_Access.xml", nmea + "</NMEA_Listener></NMEA_0183>");
    std::string ethercat = "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>";
    for (const Variable_Row& v : variables) {
        const std::string length = !v.Length.empty()                         ? v.Length
                                   : v.Type == "Int16" || v.Type == "UInt16" ? "2"
                                   : v.Type == "Int32" || v.Type == "UInt32" || v.Type == "Float32"
                                       ? "4"
                                       : "1";
        ethercat += "<row Enable=\"" + v.Enable + "\" Type=\"" + v.Type + "\" Length=\"" + length +
                    "\" Name=\"" + Xml_Escaped(v.Name) + "\" InitValue=\"" + v.InitValue +
                    "\" Position=\"\" BitStart=\"\" Mnemonic=\"\"/>";
    }
    Write_Text(folder / "EtherCAT_Slave.xml",
               ethercat + "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave/>"
                          "</EtherCAT_Slave_Variables></EtherCAT_Slave>");
}

// Catalogue fields the fixtures use, with their sizes in bytes.
inline const std::string Lat_Minutes = "Latitude, Minutes [floating point]";         // GGA, 4
inline const std::string Lon_Minutes = "Longitude, Minutes [floating point]";        // GGA, 4
inline const std::string Station_Id = "Differential reference station ID [decimal]"; // GGA, 2
inline const std::string Utc_Hours = "UTC of position, Hours [decimal]";             // GGA, 1

// The clean line: three listeners and the three variables that read exactly their fields.
inline const std::vector<Listener_Row> Clean_Listeners = {
    {"GGA", Lat_Minutes, "0"}, {"GGA", Lon_Minutes, "4"}, {"GGA", Station_Id, "8"}};
inline const std::vector<Variable_Row> Clean_Variables = {
    {"Float32", "Lat", "", "1.5"}, {"Float32", "Lon"}, {"UInt16", "Station", "", "7"}};

// A full configuration as the editors would make it: 100 listeners on the catalogue's fields of
// every size, packed by the position rule, and 256 variables that read them (a UInt8 over each
// byte the rule leaves free, so that some warn), then Bools up to the editor's 256 rows.
struct Full_Configuration {
    std::vector<Listener_Row> Listeners;
    std::vector<Variable_Row> Variables;
};

inline Full_Configuration Make_Full_Configuration() {
    Full_Configuration full;
    std::int64_t end = 0;
    for (int sentence = 1; sentence <= 67 && full.Listeners.size() < 100; ++sentence) {
        for (const TFieldSentence& field : Sentence_Fields(sentence)) {
            const bool odd = field.Dimension == 1 || field.Dimension == 3;
            if (full.Listeners.size() == 100 || end + odd + field.Dimension > 2000) {
                break;
            }
            if (odd) {
                full.Variables.push_back({"UInt8", "gap " + std::to_string(end)});
                ++end;
            }
            const std::string name(
                NMEA_Sentence_Table[static_cast<std::size_t>(sentence - 1)].Name);
            full.Listeners.push_back({name, field.Field, std::to_string(end), "Y", "1"});
            const int d = field.Dimension;
            full.Variables.push_back({d == 1   ? "UInt8"
                                      : d == 2 ? "Int16"
                                      : d == 4 ? "Float32"
                                               : "String",
                                      name + " " + std::to_string(full.Listeners.size()),
                                      d == 1 || d == 2 || d == 4 ? "" : std::to_string(d)});
            end += d;
        }
    }
    while (full.Variables.size() < 256) {
        full.Variables.push_back({"Bool", "flag " + std::to_string(full.Variables.size())});
    }
    return full;
}

} // namespace vellicor::testing

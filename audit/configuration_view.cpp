#include "audit/configuration_view.hpp"

#include "app/app_state.hpp"
#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "image/nmea_bank.hpp"
#include "nmea/nmea_catalogue.hpp"

#include <pugixml.hpp>

namespace vellicor {
namespace {

// The serial-port mask the parameter bank hands to the NMEA bank: RS232 whenever "ParGen.xml"
// exists, no port otherwise.
constexpr std::uint8_t Mask_With_ParGen = 0x01;

// The listener rows with what the NMEA bank compiler makes of each (the same lookups, in the
// same order: Enable, port, sentence, field).
Status Read_Listeners(const std::filesystem::path& path, bool has_pargen,
                      std::vector<Listener_View>& listeners) {
    if (Path_Missing(path)) {
        return {};
    }
    pugi::xml_document document;
    if (Status loaded = Load_Xml_File(path, document); !loaded) {
        return loaded;
    }
    const std::uint8_t mask = has_pargen ? Mask_With_ParGen : 0;
    for (pugi::xml_node row = First_NMEA_Listener_Row(document); row;
         row = Next_NMEA_Listener_Row(row)) {
        Listener_View listener;
        listener.Row = static_cast<int>(listeners.size()) + 1;
        for (std::size_t k = 0; k < NMEA_Listener_Attributes.size(); ++k) {
            listener.Attributes[k] =
                Read_Attribute(row, NMEA_Listener_Attributes[k]).value_or(std::string{});
        }
        listener.Sentence_No = GetIndexSentence(
            Upper_Ascii(Trim_Blanks_And_Controls(listener.Attribute(Col_Sentence))));
        listener.Field_No = GetIndexDataField(
            listener.Sentence_No,
            Upper_Ascii(Trim_Blanks_And_Controls(listener.Attribute(Col_DataField))));
        listener.Compiled = Read_Attribute(row, "Enable") == std::optional<std::string>("Y") &&
                            Serial_Name_To_Code(SerialChannel_Names[0], mask) >= 0 &&
                            Sentence_Supported(listener.Sentence_No) && listener.Field_No >= 0;
        listener.Dimension = Field_Dimension(listener.Sentence_No, listener.Field_No);
        listener.First_Byte =
            Text_To_Int64(Trim_Blanks_And_Controls(listener.Attribute(Col_Position)), 0);
        listeners.push_back(std::move(listener));
    }
    return {};
}

// The Slave To Master rows, placed as the editor places them when it loads the file.
Status Read_Variables(const std::filesystem::path& path, std::vector<Variable_View>& variables) {
    Result<EtherCAT_File_Rows> rows = Read_EtherCAT_Slave_File(path);
    if (!rows) {
        return rows.error();
    }
    EtherCAT_Tables tables;
    if (Result<EtherCAT_Load_Report> loaded = Load_EtherCAT_Tables(path, tables); !loaded) {
        return loaded.error();
    }
    const Grid& table = tables.Slave_To_Master;
    const EtherCAT_Columns& c = Slave_To_Master_Columns;
    for (EtherCAT_Variable& row : rows.value().Slave_To_Master) {
        Variable_View variable;
        variable.Row = static_cast<int>(variables.size()) + 1;
        variable.File = std::move(row);
        variable.Taken = variable.File.Enable == "Y";
        // A row of blank Type takes no place, and the rows below it keep theirs.
        variable.Placed =
            variable.Row <= table.Data_Rows() && !Is_Blank_Type(table.Text(c.Type, variable.Row));
        if (variable.Placed) {
            variable.First_Byte = Text_To_Int64(table.Text(c.Position, variable.Row), 0);
            variable.Start_Bit = Text_To_Int32(table.Text(c.Start_Bit, variable.Row), 0);
        }
        const EtherCAT_Type type = EtherCAT_Type_Code(variable.File.Type);
        const std::int64_t length = Text_To_Int64(variable.File.Length, 0);
        variable.Size = type.fixed_length > 0 ? type.fixed_length : (length > 0 ? length : 0);
        variables.push_back(std::move(variable));
    }
    return {};
}

} // namespace

Image_Sources Configuration_Files(const std::filesystem::path& folder) {
    return {Join_Path(folder, ParGen_File_Name), Join_Path(folder, NMEA_Access_File_Name),
            Join_Path(folder, EtherCAT_Slave_File_Name)};
}

Result<Configuration_View> Read_Configuration(const Image_Sources& files) {
    Configuration_View view;
    view.Files = files;
    view.Has_ParGen = !Path_Missing(files.File_ParGen);
    Result<TParGen_Settings> settings = Load_ParGen(files.File_ParGen);
    if (!settings) {
        return settings.error();
    }
    view.Settings = settings.value();
    if (Status read = Read_Listeners(files.File_NMEA_Access, view.Has_ParGen, view.Listeners);
        !read) {
        return read.error();
    }
    if (Status read = Read_Variables(files.File_EtherCAT_Slave, view.Variables); !read) {
        return read.error();
    }
    return view;
}

std::string Listener_Label(const Listener_View& listener) {
    return Decimal_Text(listener.Row) + " (" + listener.Attribute(Col_Sentence) + ", " +
           listener.Attribute(Col_DataField) + ")";
}

std::string Variable_Label(const Variable_View& variable) {
    return Decimal_Text(variable.Row) + " (" + variable.File.Name + ", " + variable.File.Type + ")";
}

std::string Byte_Range_Text(std::int64_t first, std::int64_t end) {
    return end - first <= 1 ? Decimal_Text(first)
                            : Decimal_Text(first) + "-" + Decimal_Text(end - 1);
}

} // namespace vellicor

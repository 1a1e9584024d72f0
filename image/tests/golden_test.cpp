// Whole-file comparisons of the build's outputs for two full configurations. The expected files
// were checked field by field against the bank and ESI layouts; any changed byte fails here and
// shows in a diff of the expected files.
#include "base/file_io.hpp"
#include "base/tests/temp_folder.hpp"
#include "ethercat/esi_file.hpp"
#include "ethercat/esi_text.hpp"
#include "image/image_build.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace vellicor {
namespace {

const std::filesystem::path Golden = std::filesystem::path(VELLICOR_TEST_DATA_DIR) / "golden";

constexpr const char* Configurations[] = {"line_a", "line_b"};

struct Field {
    std::size_t offset;
    std::size_t size;
    std::string_view name;
};

// The parameter bank's fields; the gaps between them are reserved zero bytes.
constexpr Field Parameter_Fields[] = {
    {0x000, 4, "fixed 250000"},
    {0x004, 4, "fixed 250000"},
    {0x00C, 4, "fixed 9600"},
    {0x028, 4, "IPv4 address"},
    {0x02C, 4, "subnet mask"},
    {0x030, 4, "default gateway"},
    {0x034, 2, "application port"},
    {0x036, 4, "fixed ports"},
    {0x190, 4, "RS232 baud rate"},
    {0x1A8, 1, "RS232 parity"},
    {0x1AE, 1, "RS232 stop bits"},
    {0x1B4, 8, "fixed eights"},
    {0x4E8, 2, "DHCP flags"},
    {0x514, 32, "host name"},
    {0x53C, 4, "secondary DNS"},
    {0x58C, 4, "primary DNS"},
    {0x6F0, 4, "EtherCAT bank address"},
    {0x6F4, 4, "NMEA bank address"},
    {0x6F8, 4, "NMEA record count"},
    {0x6FC, 1, "serial port mask"},
    {0x7FC, 4, "checksum"},
};

constexpr Field NMEA_Record_Fields[] = {
    {0, 2, "Sentence_No"}, {2, 2, "Position"},   {4, 1, "Serial_Code"}, {5, 1, "Field_No"},
    {6, 1, "Post_Ope"},    {7, 1, "Swap_Flags"}, {8, 1, "Index"},       {9, 3, "reserved"},
};

constexpr Field EtherCAT_Header_Fields[] = {
    {0, 14, "configuration bytes"}, {14, 2, "node address"},       {16, 4, "vendor identifier"},
    {20, 4, "product code"},        {24, 4, "revision number"},    {28, 4, "serial number"},
    {32, 4, "number of entries"},   {36, 4, "address of entry 0"},
};

constexpr Field EtherCAT_Entry_Fields[] = {
    {0, 1, "Data_Type"},    {1, 1, "length"},           {2, 1, "access"},
    {3, 1, "bit_address"},  {4, 4, "position"},         {8, 4, "subindex"},
    {12, 4, "entry_index"}, {16, 4, "ethercat_offset"}, {20, 8, "init_value"},
    {28, 4, "name_length"}, {32, 4, "name_add"},
};

template <std::size_t N>
std::string Field_In(const Field (&fields)[N], std::size_t offset, std::string_view gap) {
    for (const Field& field : fields) {
        if (offset >= field.offset && offset < field.offset + field.size) {
            return std::string(field.name);
        }
    }
    return std::string(gap);
}

// The field of bank `bank` (1 to 3) that holds byte `offset`.
std::string Field_At(std::size_t bank, std::size_t offset) {
    if (bank == 1) {
        return Field_In(Parameter_Fields, offset, "reserved zero");
    }
    if (bank == 2) {
        return "record " + std::to_string(offset / 12) + " " +
               Field_In(NMEA_Record_Fields, offset % 12, "");
    }
    if (offset < EtherCAT_Header_Size) {
        return "header " + Field_In(EtherCAT_Header_Fields, offset, "");
    }
    if (offset < EtherCAT_Empty_Name_Offset) {
        const std::size_t in_entries = offset - EtherCAT_Header_Size;
        return "entry " + std::to_string(in_entries / EtherCAT_Entry_Size) + " " +
               Field_In(EtherCAT_Entry_Fields, in_entries % EtherCAT_Entry_Size, "");
    }
    if (offset == EtherCAT_Empty_Name_Offset) {
        return "empty name";
    }
    return "name area byte " + std::to_string(offset - EtherCAT_Empty_Name_Offset - 1);
}

std::string Read(const std::filesystem::path& path) {
    Result<std::string> content = Read_File(path);
    EXPECT_TRUE(content.ok()) << path;
    return content ? content.value() : std::string{};
}

// Empty when equal; else the first differing offset, the field there and both bytes.
std::string Bank_Difference(std::size_t bank, std::string_view actual, std::string_view expected) {
    if (actual == expected) {
        return {};
    }
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    const auto byte = [](std::string_view bytes, std::size_t i) {
        return i < bytes.size() ? std::to_string(static_cast<unsigned char>(bytes[i])) : "end";
    };
    return "bank" + std::to_string(bank) + ".bin differs first at offset " + std::to_string(at) +
           " (" + Field_At(bank, at) + "): " + byte(actual, at) + " instead of " +
           byte(expected, at) + "; sizes " + std::to_string(actual.size()) + " and " +
           std::to_string(expected.size());
}

// Empty when equal; else the first differing line (counted from 1) in both texts.
std::string Text_Difference(std::string_view actual, std::string_view expected) {
    if (actual == expected) {
        return {};
    }
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    const std::size_t line_start = actual.substr(0, at).rfind('\n') + 1; // npos + 1 is 0
    const auto line = [line_start](std::string_view text) {
        const std::string_view rest = text.substr(std::min(line_start, text.size()));
        return std::string(rest.substr(0, rest.find("\r\n")));
    };
    const std::size_t number = static_cast<std::size_t>(std::count(
                                   actual.begin(), actual.begin() + static_cast<long>(at), '\n')) +
                               1;
    return "ESI text differs first in line " + std::to_string(number) +
           ":\n  got:      " + line(actual) + "\n  expected: " + line(expected);
}

TEST(Golden, BankFilesEqualTheExpectedFiles) {
    for (const char* name : Configurations) {
        SCOPED_TRACE(name);
        const std::filesystem::path folder = Golden / name;
        Image_Build image;
        ASSERT_TRUE(image.Build_Banks(Image_Sources_Of(folder), '.').ok());
        testing::Temp_Folder temp;
        ASSERT_TRUE(image.Write_Bank_Files(temp.path() / "bin").ok());
        for (std::size_t n = 1; n <= Bank_Count; ++n) {
            const std::string_view file = Bank_File_Names[n - 1];
            EXPECT_EQ(Bank_Difference(n, Read(temp.path() / "bin" / file),
                                      Read(folder / "expected" / file)),
                      "");
        }
    }
}

TEST(Golden, EsiFileEqualsTheExpectedFile) {
    for (const char* name : Configurations) {
        SCOPED_TRACE(name);
        const std::filesystem::path folder = Golden / name;
        testing::Temp_Folder temp;
        const std::filesystem::path esi = temp.path() / "ESI.xml";
        const Image_Sources sources = Image_Sources_Of(folder);
        ASSERT_TRUE(Create_ESI_File(sources.File_ParGen, sources.File_EtherCAT_Slave, esi).ok());
        // The expected files carry the default vendor identifier; a maker's build has its own.
        std::string expected = Read(folder / "expected" / "ESI.xml");
        const std::string default_id = "<Id>#x00000A55</Id>";
        ASSERT_NE(expected.find(default_id), std::string::npos);
        expected.replace(expected.find(default_id), default_id.size(),
                         "<Id>#x" + std::string(ESI_Vendor_Id()) + "</Id>");
        EXPECT_EQ(Text_Difference(Read(esi), expected), "");
    }
}

} // namespace
} // namespace vellicor

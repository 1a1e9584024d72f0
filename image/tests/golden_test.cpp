// Whole-file comparisons of the build's outputs for two full configurations. The expected files
// were checked field by field against the bank and ESI layouts; any changed byte fails here and
// shows in a diff of the expected files.
#include "base/file_io.hpp"
#include "base/tests/temp_folder.hpp"
#include "ethercat/esi_file.hpp"
#include "ethercat/esi_text.hpp"
#include "image/bank_layout.hpp"
#include "image/image_build.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace vellicor {
namespace {

// Holds one folder per configuration, with the settings files in it and the outputs to compare
// with under "expected".
const std::filesystem::path Golden = std::filesystem::path(VELLICOR_TEST_DATA_DIR) / "golden";

constexpr const char* Configurations[] = {"line_a", "line_b"};

// An unreadable file records a failure and reads as empty, so the comparison that follows still
// runs and reports the sizes.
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
    // Stops at the end of the shorter text. If one file is the beginning of the other, `at` is the
    // shorter size and the missing byte is shown as "end".
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    // The cast to unsigned char prints bytes above 127 as 128 to 255 and not as negative numbers
    // where char is signed.
    const auto byte = [](std::string_view bytes, std::size_t i) {
        return i < bytes.size() ? std::to_string(static_cast<unsigned char>(bytes[i])) : "end";
    };
    return "bank" + std::to_string(bank) + ".bin differs first at offset " + std::to_string(at) +
           " (" + Bank_Byte_Field(static_cast<int>(bank), at) + "): " + byte(actual, at) +
           " instead of " + byte(expected, at) + "; sizes " + std::to_string(actual.size()) +
           " and " + std::to_string(expected.size());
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
    // Both texts are equal before `at`, so the start of the line found in `actual` holds for
    // `expected` too.
    const std::size_t line_start = actual.substr(0, at).rfind('\n') + 1; // npos + 1 is 0
    const auto line = [line_start](std::string_view text) {
        const std::string_view rest = text.substr(std::min(line_start, text.size()));
        // Prints up to the CR LF that ends the line, or to the end of the text if none follows.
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
        // The separator is passed in as '.', so the result does not hang on the number format of
        // the machine.
        ASSERT_TRUE(image.Build_Banks(Image_Sources_Of(folder), '.').ok());
        testing::Temp_Folder temp;
        ASSERT_TRUE(image.Write_Bank_Files(temp.path() / "bin").ok());
        for (std::size_t n = 1; n <= Bank_Count; ++n) {
            // Banks are numbered from 1, the array of their file names from 0.
            const std::string_view file = Bank_File_Names[n - 1];
            // Comparing with an empty string makes a failure print where the files differ and not
            // their whole content.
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
        // Must come before the replacement: std::string::replace throws when given npos as its
        // position.
        ASSERT_NE(expected.find(default_id), std::string::npos);
        // Swaps the identifier in the expected text, so the output of the build is compared as it
        // was written.
        expected.replace(expected.find(default_id), default_id.size(),
                         "<Id>#x" + std::string(ESI_Vendor_Id()) + "</Id>");
        EXPECT_EQ(Text_Difference(Read(esi), expected), "");
    }
}

// Changes a single byte in an otherwise equal image, so the first difference is at a known offset.
// Records and entries count from 0: record 3 of bank 2 starts at 3 * 12 = 36, and entry 2 of bank
// 3 at 40 + 2 * 36 = 112, which makes offset 145 the second byte of its name address.
TEST(Golden, ADifferenceNamesTheFieldOfItsFirstByte) {
    // Must be longer than the largest offset in the table, 18480.
    const std::string expected(20000, '\0');
    const struct {
        std::size_t bank;
        std::size_t offset;
        std::string_view says;
    } cases[] = {
        {1, 0x515, "offset 1301 (host name)"},
        {1, 0x010, "offset 16 (reserved zero)"},
        {2, 3 * 12 + 3, "offset 39 (record 3 position)"},
        {3, 17, "offset 17 (vendor identifier)"},
        {3, 40 + 2 * 36 + 33, "offset 145 (entry 2 name address)"},
        {3, 18480, "offset 18480 (name area)"},
    };
    for (const auto& c : cases) {
        std::string actual = expected;
        actual[c.offset] = 1;
        const std::string difference = Bank_Difference(c.bank, actual, expected);
        EXPECT_NE(difference.find(c.says), std::string::npos) << difference;
    }
}

} // namespace
} // namespace vellicor

/*
 * Builds the three banks from one small configuration in a temporary folder, then checks that
 * decoding them gives back what the configuration said and that altered copies are refused with
 * the expected reason. The fixture makes the banks before each test and hands out copies, which go
 * through Dump_Bank; its result is reduced either to a map of field names to values or to a
 * refusal message. Copies of bank 1 that are altered need their checksum recomputed before the
 * dump, or the checksum refusal hides whatever else is under test.
 */
#include "audit/bank_dump.hpp"
#include "audit/configuration_view.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "image/bank_bytes.hpp"
#include "image/image_build.hpp"
#include "image/parameter_bank.hpp"
#include "lang/lang_strings.hpp"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace vellicor {
namespace {

using namespace vellicor::testing;

// The expected values and byte offsets in the tests follow from the rows written in SetUp, so
// changing, adding or reordering a row shifts them.
class BankDump : public ::testing::Test {
protected:
    void SetUp() override {
        // Each row serves a case: the GSV listener carries an Index, the disabled listener must
        // leave no record, the Bool has an empty name and an initial value wider than one bit, and
        // "Ünit" has a character outside ASCII.
        Write_Configuration(temp_.path(),
                            {{"GGA", Lat_Minutes, "0"},
                             {"GSV", "Satellite ID number [decimal]", "6", "Y", "5"},
                             {"GGA", Station_Id, "8", "N"}},
                            {{"Float32", "Lat", "", "1.5"},
                             {"Int16", "T", "", "-2"},
                             {"Bool", "", "", "3"},
                             {"String", "Ünit", "20", "x"}});
        // A fatal failure in SetUp keeps the test body from running, so no test reads banks that
        // were not built.
        ASSERT_TRUE(build_.Build_Banks(Image_Sources_Of(temp_.path()), '.').ok());
    }

    // Returns a copy, so a test can overwrite bytes without touching the banks in build_.
    std::vector<std::uint8_t> Bank(int n) const {
        const auto bytes = build_.Bank(static_cast<std::size_t>(n));
        return {bytes.begin(), bytes.end()};
    }

    // Field name to value of a dump that must succeed.
    static std::map<std::string, std::string> Values(const std::vector<std::uint8_t>& bytes,
                                                     int bank = 0) {
        // With `bank` left at 0 the bank is recognised from the bytes themselves; another number
        // says which bank they must be.
        const Result<Bank_Dump> dump = Dump_Bank(bytes, bank, "bank.bin");
        // Not an ASSERT, which needs a function returning void: after a refusal the test goes on
        // with an empty map.
        EXPECT_TRUE(dump.ok()) << (dump ? "" : Compose_Message(dump.error(), Lang_Strings{}));
        std::map<std::string, std::string> values;
        if (dump) {
            for (const Dump_Field& f : dump.value().Fields) {
                values[f.Name] = f.Value;
            }
        }
        return values;
    }

    // The reason a damaged image is refused; empty when it is not.
    static std::string Refusal(const std::vector<std::uint8_t>& bytes, int bank = 0) {
        const Result<Bank_Dump> dump = Dump_Bank(bytes, bank, "bank.bin");
        return dump ? std::string{} : Compose_Message(dump.error(), Lang_Strings{});
    }

    Temp_Folder temp_;
    Image_Build build_;
};

TEST_F(BankDump, RoundTrip_DecodesWhatTheConfigurationSays) {
    EXPECT_EQ(Recognise_Bank(Bank(1)), 1);
    EXPECT_EQ(Recognise_Bank(Bank(2)), 2);
    EXPECT_EQ(Recognise_Bank(Bank(3)), 3);

    // Held as non-const maps because operator[] inserts an empty string for a name that is not
    // there.
    auto p = Values(Bank(1));
    EXPECT_EQ(p["Ethernet IPv4 address"], "192.168.0.10"); // the defaults of "ParGen.xml"
    EXPECT_EQ(p["subnet mask"], "255.255.255.0");
    EXPECT_EQ(p["default gateway"], "none (255.255.255.255)");
    EXPECT_EQ(p["RS232 baud rate"], "4800");
    EXPECT_EQ(p["RS232 parity"], "NONE");
    EXPECT_EQ(p["RS232 stop bits"], "1");
    EXPECT_EQ(p["NMEA listener records"], "2") << "the disabled row takes no record";
    EXPECT_EQ(p["NMEA bank address"], "0x80000");
    EXPECT_EQ(p["serial port mask"], "0x01");

    auto n = Values(Bank(2));
    // A sentence or data field is shown as its catalogue number followed by its name.
    EXPECT_EQ(n["record 0 sentence"], "7 GGA");
    EXPECT_EQ(n["record 0 data field"], "6 " + Lat_Minutes);
    EXPECT_EQ(n["record 0 position"], "0");
    EXPECT_EQ(n["record 0 post-operation"], "None");
    EXPECT_EQ(n["record 1 sentence"], "10 GSV");
    EXPECT_EQ(n["record 1 index"], "5");
    EXPECT_EQ(n["record 1 position"], "6");
    // Asked with contains, since operator[] would create the very entry whose absence is checked.
    EXPECT_FALSE(n.contains("record 2 sentence"));

    auto e = Values(Bank(3));
    EXPECT_EQ(e["entries in use"], "4");
    EXPECT_EQ(e["node address"], "1");
    EXPECT_EQ(e["entry 0 type"], "Float32");
    EXPECT_EQ(e["entry 0 initial value"], "1.5");
    EXPECT_EQ(e["entry 0 name"], "Lat");
    EXPECT_EQ(e["entry 1 type"], "Int16");
    EXPECT_EQ(e["entry 1 initial value"], "-2");
    // Offsets run on from the lengths before them: the Float32 of entry 0 takes bytes 0 to 3, so
    // the Int16 starts at 4.
    EXPECT_EQ(e["entry 1 offset"], "4");
    EXPECT_EQ(e["entry 2 initial value"], "1") << "a Bool keeps the lowest bit of 3";
    EXPECT_EQ(e["entry 2 name"], "");
    EXPECT_EQ(e["entry 3 type"], "String");
    EXPECT_EQ(e["entry 3 length"], "20");
    EXPECT_EQ(e["entry 3 name"], "Ünit");
}

TEST_F(BankDump, DamagedImagesAreRefusedWithTheirReason) {
    // One case: `bytes` are overwritten in a fresh copy of `bank`, and `reason` is a part of the
    // message that must result, not the whole of it.
    struct Damage {
        std::string name;
        int bank;
        std::vector<std::pair<std::size_t, std::uint8_t>> bytes; // offset, new value
        std::string reason;
    };
    // A record of bank 2 takes 12 bytes, with no header before record 0.
    const std::size_t record_1 = 12;
    // Bank 3 has a 40-byte header with the entry count at byte 32, low byte first (0x58, 0x02 is
    // 600), then entries of 36 bytes. The table has room for 512 of them, so the names start at 40
    // + 512 * 36 = 18472 with the shared empty name.
    const std::size_t entry_1 = 40 + 36;
    const std::size_t entry_2 = entry_1 + 36;
    std::vector<std::pair<std::size_t, std::uint8_t>> record_0_cleared;
    for (std::size_t i = 0; i < 12; ++i) {
        record_0_cleared.emplace_back(i, 0);
    }
    // A changed byte of bank 1 is first refused by its checksum; the other cases of bank 1 have
    // the checksum made right again, so that the check after it is the one that speaks.
    const std::vector<Damage> damages = {
        {"a byte of bank 1 changed", 1, {{0x100, 0x01}}, "the checksum at 0x7FC is"},
        {"parity out of its list", 1, {{0x1A8, 3}}, "the RS232 parity 3 is none of 0, 1 and 2"},
        {"host name without its zero byte", 1, {{0x533, 'x'}}, "has no terminating zero byte"},
        {"too many NMEA records", 1, {{0x6F8, 129}}, "records exceeds 128"},
        {"bank address moved", 1, {{0x6F6, 0x09}}, "the bank addresses at 0x6F0 and 0x6F4"},
        {"sentence number out of the catalogue", 2, {{0, 99}}, "names sentence 99"},
        {"field number past the sentence's fields", 2, {{5, 40}}, "names field 40"},
        {"an unused record with bytes", 2, {{0, 0}, {1, 0}}, "record 0 is unused (sentence 0)"},
        {"a gap between records", 2, record_0_cleared, "record 1 follows an unused record"},
        {"serial code out of its list", 2, {{record_1 + 4, 7}}, "record 1 holds a serial code"},
        {"reserved byte set", 2, {{record_1 + 10, 1}}, "record 1 holds a serial code"},
        {"an Index where the field takes none", 2, {{8, 3}}, "record 0 holds an Index"},
        {"address of entry 0 moved", 3, {{36, 0x29}}, "the address of entry 0 is not 0xA0028"},
        {"entry count beyond the bank", 3, {{32, 0x58}, {33, 0x02}}, "claims 600 entries"},
        {"empty name not empty", 3, {{18472, 1}}, "the empty name at byte 18472 is not"},
        {"entry count below the entries", 3, {{32, 3}}, "entry 3 lies beyond"},
        {"entry count above the entries", 3, {{32, 5}}, "entry 4 is in use, but its access"},
        {"name address outside its place", 3, {{entry_1 + 32, 0x00}}, "entry 1's name"},
        {"empty name pointing elsewhere", 3, {{entry_2 + 32, 0x00}}, "entry 2 has no name, but"},
        {"running offset broken", 3, {{entry_1 + 16, 9}}, "entry 1 has the offset 9"},
        {"fixed length changed", 3, {{entry_1 + 1, 4}}, "entry 1 has type code 3 with length 4"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::vector<std::uint8_t> bytes = Bank(damage.bank);
        for (const auto& [offset, value] : damage.bytes) {
            bytes[offset] = value;
        }
        // The first case must stay the one with the stale checksum: it is picked out by its place
        // in the list, and its name must differ from the others.
        if (damage.bank == 1 && damage.name != damages[0].name) {
            Put_U32(bytes, 0x7FC, Parameter_Bank_Checksum(bytes));
        }
        const std::string refusal = Refusal(bytes);
        EXPECT_TRUE(refusal.starts_with("Error! The bank file is damaged: bank.bin: ")) << refusal;
        EXPECT_NE(refusal.find(damage.reason), std::string::npos) << refusal;
    }

    std::vector<std::uint8_t> cut = Bank(3);
    // Takes away the zero byte that ends the last name.
    cut.pop_back();
    EXPECT_NE(Refusal(cut).find("names before it end, or runs past the end"), std::string::npos)
        << Refusal(cut);
    cut = Bank(3);
    cut.push_back(0);
    EXPECT_NE(Refusal(cut).find("but its names end at byte"), std::string::npos) << Refusal(cut);

    cut = Bank(3);
    // The last byte is the terminating zero, so this hits the "t" of "Ünit". 0xFF occurs nowhere
    // in UTF-8, and the size stays right, so the name itself is what gets refused.
    cut[cut.size() - 2] = 0xFF; // inside the last name
    EXPECT_NE(Refusal(cut).find("entry 3's name is not text"), std::string::npos) << Refusal(cut);

    EXPECT_EQ(Refusal(std::vector<std::uint8_t>(0x20001)),
              "Error! The file is none of the three bank files: bank.bin");
    EXPECT_EQ(Refusal(std::vector<std::uint8_t>(100)),
              "Error! The file is none of the three bank files: bank.bin");
    // The bytes are a sound bank 1, refused only because the caller asks for bank 2.
    EXPECT_NE(Refusal(Bank(1), 2).find("2048 bytes is not the size of the NMEA bank"),
              std::string::npos);
}

// The two DNS servers lie in the bank secondary first; each is named for what it is.
TEST_F(BankDump, TheDnsServersAreToldApart) {
    // The two addresses differ, so a dump that swapped the servers would fail both checks.
    std::vector<std::uint8_t> bank = Bank(1);
    const std::uint8_t primary[] = {8, 8, 8, 8};
    const std::uint8_t secondary[] = {1, 0, 0, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        bank[0x58C + i] = primary[i];
        bank[0x53C + i] = secondary[i];
    }
    // Must come after both addresses are written, as the checksum covers them.
    Put_U32(bank, 0x7FC, Parameter_Bank_Checksum(bank));
    auto p = Values(bank);
    EXPECT_EQ(p["primary DNS server"], "8.8.8.8");
    EXPECT_EQ(p["secondary DNS server"], "1.0.0.1");
}

// The same offset appears in hexadecimal in the text and in decimal in the JSON: 0x0028 is 40. The
// newlines in the searched text make it match a whole line.
TEST_F(BankDump, TextAndJsonShowEveryFieldWithItsOffset) {
    const Result<Bank_Dump> dump = Dump_Bank(Bank(1), 1, "bank1.bin");
    ASSERT_TRUE(dump.ok());
    const std::string text = Dump_Text(dump.value());
    EXPECT_TRUE(text.starts_with("bank1.bin: parameter bank, 2048 bytes\n")) << text;
    EXPECT_NE(text.find("\n0x0028  Ethernet IPv4 address: 192.168.0.10\n"), std::string::npos);
    const std::string json = Dump_Json(dump.value());
    EXPECT_NE(json.find("{\"offset\": 40, \"field\": \"Ethernet IPv4 address\", \"value\": "
                        "\"192.168.0.10\"}"),
              std::string::npos)
        << json;
}

} // namespace
} // namespace vellicor

/*
 * Builds the three bank images from settings files in a temporary folder and checks them byte by
 * byte, both in memory and as written to "bin". A test places fixture or hand-made XML in the
 * folder, Build_Banks turns it into an image held by Image_Build, and Write_Bank_Files puts that
 * image on the disk, where it is read back as plain bytes. Other tests build from rows in memory,
 * reuse one Image_Build for several builds, or provoke refusals and write failures. In those
 * failure tests the bank files written earlier have to survive, and a refused build must leave no
 * image to write.
 */
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/not_well_formed.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/xml_io.hpp"
#include "image/image_build.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vellicor {
namespace {

using testing::Temp_Folder;

using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path Fixtures =
    std::filesystem::path(VELLICOR_TEST_DATA_DIR) / "image_build";

// A failed read is recorded as a test failure and yields no bytes, so the caller goes on and its
// comparison fails too. The copy turns char into unsigned bytes: a stored 0x94 compares as 148
// even where char is signed.
Bytes File_Bytes(const std::filesystem::path& path) {
    const Result<std::string> content = Read_File(path);
    EXPECT_TRUE(content.ok()) << path;
    if (!content) {
        return {};
    }
    return Bytes(content.value().begin(), content.value().end());
}

// A range that passes the end gives an empty result, so a bank that is too short fails the
// comparison instead of being read out of bounds. Offset 0x7FC with size 4 ends at 2048 and still
// fits a bank of 2048 bytes.
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t size) {
    if (offset + size > bytes.size()) {
        return {};
    }
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

// Returns -2 for a success and for an error without pieces. The test for ok() comes first because
// error() may only be asked of a failed status and front() needs at least one piece.
int First_Text_Index(const Status& status) {
    return status.ok() || status.error().pieces.empty() ? -2
                                                        : status.error().pieces.front().text_index;
}

class ImageBuild : public ::testing::Test {
protected:
    // Places the settings files of a fixture configuration into the test's folder.
    void Use_Fixture(const std::string& name) {
        // Tests switch from one fixture to another in the same folder, and copy_file without
        // overwrite_existing reports an error when the target exists.
        for (const char* file : {"ParGen.xml", "NMEA_0183_Set_Access.xml", "EtherCAT_Slave.xml"}) {
            std::filesystem::copy_file(Fixtures / name / file, conf_ / file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    // The fatal assertion leaves only this method, which must return void for it; the calling test
    // carries on after a failed write.
    void Put(const std::string& file, const std::string& content) {
        ASSERT_TRUE(Write_File_Atomic(conf_ / file, content).ok());
    }

    // The configuration's file set, as the application derives it.
    Image_Sources Sources() const {
        return {conf_ / "ParGen.xml", conf_ / "NMEA_0183_Set_Access.xml",
                conf_ / "EtherCAT_Slave.xml"};
    }
    std::filesystem::path Bin() const { return conf_ / "bin"; }

    // A refused build returns its own error before anything is written, so the status tells of the
    // first step that failed and the bin folder is not touched.
    Status Build_And_Write(Image_Build& image) {
        if (Status built = image.Build_Banks(Sources(), '.'); !built) {
            return built;
        }
        return image.Write_Bank_Files(Bin());
    }

    // Reads what is on the disk, not the image in memory. The result counts from 0 while banks
    // count from 1, so bank 3 is at index 2.
    std::vector<Bytes> Bank_Files() {
        std::vector<Bytes> banks;
        for (const auto name : Bank_File_Names) {
            banks.push_back(File_Bytes(conf_ / "bin" / name));
        }
        return banks;
    }

    // Must stay declared before conf_, whose initializer calls temp_.path(): members are
    // initialized in the order of their declaration.
    Temp_Folder temp_;
    const std::filesystem::path conf_ = temp_.path();
};

TEST_F(ImageBuild, NoSettingsFiles_GiveDefaultBanksInNewBinFolder) {
    Image_Build image;
    ASSERT_TRUE(Build_And_Write(image).ok());
    const std::vector<Bytes> banks = Bank_Files();

    ASSERT_EQ(banks[0].size(), 2048u);
    // Numbers are stored with the lowest byte first: 0x94, 0x0D is 0x0D94 = 13 * 256 + 148 = 3476.
    EXPECT_EQ(Slice(banks[0], 0x7FC, 4), (Bytes{0x94, 0x0D, 0x00, 0x00})) << "checksum 3476";
    EXPECT_EQ(Slice(banks[0], 0x6F0, 4), (Bytes{0x00, 0x00, 0x0A, 0x00})) << "EtherCAT bank";
    EXPECT_EQ(Slice(banks[0], 0x6F4, 4), (Bytes{0x00, 0x00, 0x08, 0x00})) << "NMEA bank";
    EXPECT_EQ(Slice(banks[0], 0x6F8, 4), (Bytes{0, 0, 0, 0})) << "NMEA count";

    EXPECT_EQ(banks[1], Bytes(1536, 0));

    ASSERT_EQ(banks[2].size(), 18473u);
    // The address is 0x000A0028: the EtherCAT bank's address 0x000A0000 from bank 1 plus 40, the
    // offset right behind this four-byte field (36 + 4).
    EXPECT_EQ(Slice(banks[2], 36, 4), (Bytes{0x28, 0x00, 0x0A, 0x00})) << "entry 0 address";
    Bytes others = banks[2];
    // Cutting out the four address bytes leaves 18473 - 4 = 18469, so one comparison covers the
    // whole rest of the bank.
    others.erase(others.begin() + 36, others.begin() + 40);
    EXPECT_EQ(others, Bytes(18469, 0)) << "everything but the entry 0 address is zero";

    // The image in memory must equal the files; Bank() counts from 1, the vector from 0.
    for (std::size_t n = 1; n <= Bank_Count; ++n) {
        EXPECT_EQ(Bytes(image.Bank(n).begin(), image.Bank(n).end()), banks[n - 1]);
    }
}

TEST_F(ImageBuild, Bank1_RecordsNmeaCountAndEtherCATAddressUnderChecksum) {
    Use_Fixture("full");
    Image_Build image;
    ASSERT_TRUE(Build_And_Write(image).ok());
    const Bytes bank1 = Bank_Files()[0];
    ASSERT_EQ(bank1.size(), 2048u);
    EXPECT_EQ(Slice(bank1, 0x6F8, 4), (Bytes{3, 0, 0, 0})) << "three enabled listener rows";
    EXPECT_EQ(Slice(bank1, 0x6F0, 4), (Bytes{0x00, 0x00, 0x0A, 0x00}));
    EXPECT_EQ(bank1[0x6FC], 0x01) << "serial-port mask";
    // Recomputes the checksum independently over bytes 0 to 0x7FB. The field at 0x7FC is left out,
    // since it can't be part of its own sum. The count and the address checked above lie inside
    // the range, so a checksum taken before they were set would not match.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 0x7FC; ++i) {
        sum += bank1[i];
    }
    EXPECT_EQ(Get_U32(bank1, 0x7FC), sum) << "the checksum covers the fields set last";

    const Bytes bank2 = Bank_Files()[1];
    ASSERT_EQ(bank2.size(), 1536u);
    // A listener slot takes 12 bytes, so slot 1 starts at offset 12.
    EXPECT_EQ(Slice(bank2, 12, 12),
              (Bytes{0x07, 0x00, 0x02, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}))
        << "second listener in slot 1";

    const Bytes bank3 = Bank_Files()[2];
    EXPECT_EQ(Slice(bank3, 32, 4), (Bytes{4, 0, 0, 0})) << "four enabled variables";
    // The header's parts add up to 14 + 2 + 4 * 4 = 32 bytes, which puts the variable count at
    // offset 32 and the address of entry 0 at 36. The product code shows the byte order: 0xA0,
    // 0x11 is 0x11A0 = 4512.
    EXPECT_EQ(Slice(bank3, 0, 32),
              (Bytes{0x01, 0x02, 0x03, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // configuration bytes
                     0x02, 0x00,                                           // node address
                     0x55, 0x0A, 0x00, 0x00,                               // vendor identifier
                     0xA0, 0x11, 0x00, 0x00,                               // product code 4512
                     0x03, 0x00, 0x00, 0x00,                               // revision number
                     0xFF, 0xFF, 0xFF, 0xFF}))                             // serial number -1
        << "the identity of ParGen.xml reaches the header";
    // A name adds its length plus one byte to the fixed 18473: A 2, Temperature 12, C 2, Label 6,
    // in all 18495.
    EXPECT_EQ(bank3.size(), 18473u + 2 + 12 + 2 + 6) << "names A, Temperature, C, Label";
}

// Both builds use the same object, so anything the first one left behind in it would show as a
// difference in the second set of files.
TEST_F(ImageBuild, TwoBuildsInARow_WriteIdenticalFiles) {
    Use_Fixture("full");
    Image_Build image;
    ASSERT_TRUE(Build_And_Write(image).ok());
    const std::vector<Bytes> first = Bank_Files();
    ASSERT_TRUE(Build_And_Write(image).ok());
    EXPECT_EQ(Bank_Files(), first);
}

// Wraps the rows in an otherwise minimal document whose opposite table is empty, so the given rows
// are the only variables in it.
std::string EtherCAT_File(const std::string& rows) {
    return "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>" + rows +
           "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave/></EtherCAT_Slave_Variables>"
           "</EtherCAT_Slave>";
}

std::string Repeated_Rows(std::size_t count, const std::string& name) {
    std::string rows;
    for (std::size_t i = 0; i < count; ++i) {
        rows += "<row Enable=\"Y\" Type=\"UInt8\" Length=\"1\" Name=\"" + name + "\"/>";
    }
    return rows;
}

// One object goes through a large build, a refused one and a small one, and must then write what a
// new object writes. Stale names, counts or identity fields from the earlier builds would break
// the equality.
TEST_F(ImageBuild, SmallerBuildAfterFullAndRefusedOnes_EqualsFreshBuild) {
    Image_Build reused;
    Use_Fixture("full");
    ASSERT_TRUE(Build_And_Write(reused).ok());
    // 512 rows is the highest count that gets past the row limit (513 is refused for its number),
    // so the refusal comes from size: the names alone need 512 * 251 = 128512 bytes.
    Put("EtherCAT_Slave.xml", EtherCAT_File(Repeated_Rows(512, std::string(250, 'n'))));
    ASSERT_FALSE(reused.Build_Banks(Sources(), '.').ok()) << "too large for its buffer";
    Use_Fixture("small");
    ASSERT_TRUE(Build_And_Write(reused).ok());
    const std::vector<Bytes> after_full = Bank_Files();

    // Removes the reused object's files, so that the second reading can only find what the fresh
    // build wrote.
    std::filesystem::remove_all(conf_ / "bin");
    Image_Build fresh;
    ASSERT_TRUE(Build_And_Write(fresh).ok());
    const std::vector<Bytes> fresh_files = Bank_Files();
    EXPECT_EQ(after_full[0], fresh_files[0]);
    EXPECT_EQ(after_full[1], fresh_files[1]);
    EXPECT_EQ(after_full[2], fresh_files[2]);
    EXPECT_EQ(after_full[2].size(), 18475u) << "only the name T remains";
    EXPECT_EQ(Slice(after_full[2], 0, 16),
              (Bytes{0x80, 0x0F, 0x00, 0xCC, 0x88, 0x13, 0xFF, 0, 0, 0, 0, 0x80, 0, 0, 0x01, 0}))
        << "the default identity, nothing of the full one";

    // And a configuration that has lost all its settings files gives the bare defaults.
    Use_Fixture("full");
    ASSERT_TRUE(Build_And_Write(reused).ok());
    for (const char* file : {"ParGen.xml", "NMEA_0183_Set_Access.xml", "EtherCAT_Slave.xml"}) {
        std::filesystem::remove(conf_ / file);
    }
    ASSERT_TRUE(Build_And_Write(reused).ok());
    const std::vector<Bytes> emptied = Bank_Files();
    Image_Build bare;
    ASSERT_TRUE(bare.Build_Banks(Sources(), '.').ok());
    for (std::size_t n = 1; n <= Bank_Count; ++n) {
        EXPECT_EQ(emptied[n - 1], Bytes(bare.Bank(n).begin(), bare.Bank(n).end())) << "bank " << n;
    }
}

// The rows of the fixture's tables as an editor would hand them over.
struct Table_Rows {
    std::vector<NMEA_Listener_Texts> listeners;
    std::vector<EtherCAT_Variable> variables;
};

// Reads the tables with the same row readers an editor would use. Only the slave-to-master rows
// are taken, so a fixture with enabled rows in the other table would not build the same image from
// these rows.
Table_Rows Rows_Of(const Image_Sources& sources) {
    Table_Rows rows;
    pugi::xml_document document;
    EXPECT_TRUE(Load_Xml_File(sources.File_NMEA_Access, document).ok());
    for (pugi::xml_node row = First_NMEA_Listener_Row(document); row;
         row = Next_NMEA_Listener_Row(row)) {
        rows.listeners.push_back(Read_NMEA_Listener_Row(row));
    }
    const Result<EtherCAT_File_Rows> file = Read_EtherCAT_Slave_File(sources.File_EtherCAT_Slave);
    EXPECT_TRUE(file.ok());
    if (file) {
        rows.variables = file.value().Slave_To_Master.Rows;
    }
    return rows;
}

// Every row numbered `first` + its index, as an editor with rows above them would number them.
Image_Rows Numbered(const Image_Sources& sources, const Table_Rows& rows, std::size_t first) {
    // The entries point into `rows` rather than copying them, so `rows` must outlive the result
    // and its vectors must not grow or shrink while it is in use. The ParGen settings still come
    // from their file.
    Image_Rows numbered{sources.File_ParGen, {}, {}};
    for (std::size_t i = 0; i < rows.listeners.size(); ++i) {
        numbered.Listeners.push_back({first + i, &rows.listeners[i]});
    }
    for (std::size_t i = 0; i < rows.variables.size(); ++i) {
        numbered.Variables.push_back({first + i, &rows.variables[i]});
    }
    return numbered;
}

TEST_F(ImageBuild, RowsBuildAsTheirFilesAndARefusalNamesTheRowsNumber) {
    Use_Fixture("full");
    Image_Build from_files;
    ASSERT_TRUE(from_files.Build_Banks(Sources(), '.').ok());
    Table_Rows rows = Rows_Of(Sources());
    ASSERT_FALSE(rows.listeners.empty());
    ASSERT_FALSE(rows.variables.empty());
    Image_Build from_rows;
    ASSERT_TRUE(from_rows.Build_Banks(Numbered(Sources(), rows, 1), '.').ok());
    for (std::size_t n = 1; n <= Bank_Count; ++n) {
        const auto a = from_files.Bank(n);
        const auto b = from_rows.Bank(n);
        EXPECT_EQ(Bytes(a.begin(), a.end()), Bytes(b.begin(), b.end())) << "bank " << n;
    }

    // The first row refused, named as the editor numbers it rather than by its file row.
    rows.listeners[0][static_cast<std::size_t>(Col_Position - 1)] = "70000";
    // Numbering starts at 7, so the changed row at index 0 is number 7 + 0 = 7; its file row would
    // be 1. The literal "7" below therefore proves that the caller's number reaches the message.
    const Status refused = from_rows.Build_Banks(Numbered(Sources(), rows, 7), '.');
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(First_Text_Index(refused), Msg_Nmea_Row);
    EXPECT_EQ(refused.error().pieces.at(1).literal, "7");
    EXPECT_TRUE(from_rows.Bank(1).empty()) << "a refused build leaves no usable image";
}

struct Refusal_Case {
    std::string file;
    std::string content;
    int message;
};

// The refusals cover broken XML in each of the three files, and then well-formed EtherCAT rows
// that break a limit: one row too many, a String of length 256, and names too large in total.
TEST_F(ImageBuild, RefusedBuild_LeavesOldBankFilesUntouched) {
    const std::vector<Refusal_Case> cases = {
        {"EtherCAT_Slave.xml", "<EtherCAT_Slave><EtherCAT_Slave_Variables>",
         Msg_Xml_Not_Well_Formed},
        {"ParGen.xml", "<Par_Gen><Ethernet_IP1>10</Ethernet_IP2></Par_Gen>",
         Msg_Xml_Not_Well_Formed},
        {"NMEA_0183_Set_Access.xml", "<NMEA_0183><NMEA_Listener><row Enable=\"Y\"",
         Msg_Xml_Not_Well_Formed},
        {"EtherCAT_Slave.xml", EtherCAT_File(Repeated_Rows(513, "v")),
         Msg_Too_Many_EtherCAT_Variables},
        {"EtherCAT_Slave.xml",
         EtherCAT_File("<row Enable=\"Y\" Type=\"String\" Length=\"256\" Name=\"S\"/>"),
         Msg_EtherCAT_Row},
        {"EtherCAT_Slave.xml", EtherCAT_File(Repeated_Rows(512, std::string(250, 'n'))),
         Msg_EtherCAT_Bank_Too_Large},
    };
    for (const Refusal_Case& c : cases) {
        SCOPED_TRACE(c.file + " refused with message " + std::to_string(c.message));
        // conf_ is the temporary folder itself, so it has to be created again before the fixture
        // can be copied. Each case thus starts without files of the one before.
        std::filesystem::remove_all(conf_);
        std::filesystem::create_directories(conf_);
        Use_Fixture("small");
        Image_Build image;
        ASSERT_TRUE(Build_And_Write(image).ok());
        const std::vector<Bytes> old_files = Bank_Files();

        Put(c.file, c.content);
        const Status built = image.Build_Banks(Sources(), '.');
        EXPECT_EQ(First_Text_Index(built), c.message);
        // The object held a good image from the "small" build; the refusal must discard it, or
        // this call would write outdated banks as if they were new.
        EXPECT_FALSE(image.Write_Bank_Files(Bin()).ok()) << "no image after a refused build";
        EXPECT_TRUE(image.Bank(3).empty());
        EXPECT_EQ(Bank_Files(), old_files);
    }
}

TEST_F(ImageBuild, NotWellFormedFile_IsRefusedAndOldBanksKept) {
    Use_Fixture("small");
    Image_Build image;
    ASSERT_TRUE(Build_And_Write(image).ok());
    const std::vector<Bytes> old_files = Bank_Files();
    for (const char* file : {"ParGen.xml", "NMEA_0183_Set_Access.xml", "EtherCAT_Slave.xml"}) {
        const std::string fixture = Read_File(conf_ / file).value();
        // The well-formed twin must build in the place of each file. This shows that the refusals
        // below come from the broken form and not from unfamiliar content. Its image is never
        // written, so old_files stays the right comparison.
        Put(file, testing::Well_Formed_Twin);
        EXPECT_TRUE(image.Build_Banks(Sources(), '.').ok()) << file << ": the twin builds";
        for (const auto& bad : testing::Not_Well_Formed_Documents()) {
            SCOPED_TRACE(std::string(file) + ": " + bad.what);
            Put(file, bad.text);
            EXPECT_EQ(First_Text_Index(image.Build_Banks(Sources(), '.')), Msg_Xml_Not_Well_Formed);
            EXPECT_FALSE(image.Write_Bank_Files(Bin()).ok()) << "no image after a refused build";
            EXPECT_EQ(Bank_Files(), old_files);
        }
        // Puts the good file back, so that in the next round only one file is broken.
        Put(file, fixture);
    }
}

TEST_F(ImageBuild, MalformedFileWithoutOldFiles_WritesNoBankFile) {
    Put("EtherCAT_Slave.xml", "<EtherCAT_Slave");
    Image_Build image;
    EXPECT_EQ(First_Text_Index(Build_And_Write(image)), Msg_Xml_Not_Well_Formed);
    EXPECT_FALSE(std::filesystem::exists(conf_ / "bin"));
}

TEST_F(ImageBuild, UnwritableBankFile_KeepsAllOldFiles) {
    Use_Fixture("full");
    Image_Build image;
    ASSERT_TRUE(Build_And_Write(image).ok());
    const std::vector<Bytes> old_files = Bank_Files();

    // A folder in the place of bank 2 makes that one file unwritable, whatever the user's rights.
    std::filesystem::remove(conf_ / "bin" / "bank2.bin");
    // Bank 2 can no longer be read as a file, so the checks below compare bank 1 and bank 3 one by
    // one, the neighbours on both sides of the blocked one.
    std::filesystem::create_directory(conf_ / "bin" / "bank2.bin");
    Use_Fixture("small");
    ASSERT_TRUE(image.Build_Banks(Sources(), '.').ok());
    EXPECT_EQ(First_Text_Index(image.Write_Bank_Files(Bin())), Msg_File_Not_Writable);
    EXPECT_EQ(File_Bytes(conf_ / "bin" / "bank1.bin"), old_files[0]);
    EXPECT_EQ(File_Bytes(conf_ / "bin" / "bank3.bin"), old_files[2]);
    for (const auto& entry : std::filesystem::directory_iterator(conf_ / "bin")) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << "no temporary file remains: " << entry.path();
    }
}

TEST_F(ImageBuild, UnusableBinFolder_IsReported) {
    Image_Build image;
    ASSERT_TRUE(image.Build_Banks(Sources(), '.').ok());
    Put("bin", "a file where the folder belongs");
    EXPECT_EQ(First_Text_Index(image.Write_Bank_Files(Bin())), Msg_Folder_Not_Created);
    // The parent folder is missing here as well: writing creates "bin" itself but not the folders
    // above it.
    EXPECT_EQ(First_Text_Index(image.Write_Bank_Files(conf_ / "missing" / "bin")),
              Msg_Folder_Not_Created);
    if (testing::Write_Right_Binds_The_Owner()) {
        std::filesystem::remove(conf_ / "bin");
        std::filesystem::create_directory(conf_ / "bin");
        // Without the write right the folder can be entered and listed but takes no new files, so
        // the error moves from the folder to the file. Permission bits don't hold back a
        // privileged user such as root, hence the condition around this part.
        std::filesystem::permissions(conf_ / "bin", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_exec);
        EXPECT_EQ(First_Text_Index(image.Write_Bank_Files(Bin())), Msg_File_Not_Writable);
        std::filesystem::permissions(conf_ / "bin", std::filesystem::perms::owner_all);
    }
}

} // namespace
} // namespace vellicor

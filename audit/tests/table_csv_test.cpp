/*
 * Checks the CSV writer and reader on plain text, then the export and import of a configuration's
 * two tables as CSV. The fixture writes a configuration and passes both files through the editors'
 * load and save; the tests import into those files and compare their bytes or rows afterwards.
 * Refusals are compared as composed messages, whose rows and columns count from 1 with the header
 * as row 1. A refused import must leave the files as they were.
 */
#include "audit/csv.hpp"
#include "audit/table_csv.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "base/file_io.hpp"
#include "base/tests/memory_limit.hpp"
#include "base/text_rules.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "lang/lang_strings.hpp"
#include "nmea/nmea_listener.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

using namespace vellicor::testing;

// Empty when the import succeeded, even if it returned warnings. A test that cares about warnings
// has to look at the value itself.
std::string Message(const Result<std::vector<Failure>>& imported) {
    return imported ? std::string{} : Compose_Message(imported.error(), Lang_Strings{});
}

// Every record of a CSV text, or the reader's refusal.
Result<std::vector<Csv_Record>> Parse_Csv(std::string_view text, char separator = ',') {
    Csv_Reader reader(text, separator);
    std::vector<Csv_Record> records;
    Csv_Record record;
    // Next returns false at the end of the text and at a refusal alike, so Error has to be asked
    // after the loop. On a refusal the records read so far are dropped.
    while (reader.Next(record)) {
        records.push_back(record);
    }
    if (reader.Error()) {
        return *reader.Error();
    }
    return records;
}

TEST(Csv, QuotesWhatNeedsQuotesAndReadsItBack) {
    // A comma, a quote, a CR or an LF in a field calls for quotes, and a quote inside is doubled.
    // Blanks, letters beyond ASCII and empty fields stay bare. The empty last field of the first
    // record shows as a comma before the line end.
    const std::vector<Csv_Record> records = {
        {"plain", "with, comma", "with \"quotes\"", "two\r\nlines", "lf\nonly", "cr\ronly", ""},
        {"", "ünïcode", " blanks ", "", "", "", "last"},
    };
    const std::string text = Csv_Text(records);
    EXPECT_EQ(text, "plain,\"with, comma\",\"with \"\"quotes\"\"\",\"two\r\nlines\",\"lf\nonly\","
                    "\"cr\ronly\",\r\n,ünïcode, blanks ,,,,last\r\n");
    const Result<std::vector<Csv_Record>> parsed = Parse_Csv(text);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value(), records);
}

TEST(Csv, ReadsWhatSpreadsheetsWriteAndRefusesBrokenQuotes) {
    // The literal is split because a hex escape takes in all hex digits that follow, and the a
    // would become part of \xBF. The reader must drop the byte-order mark, end a record at a lone
    // LF, accept a last record without a line end and read a pair of quotes as an empty field.
    const Result<std::vector<Csv_Record>> lf = Parse_Csv("\xEF\xBB\xBF"
                                                         "a,b\nc,\"\"");
    ASSERT_TRUE(lf.ok());
    EXPECT_EQ(lf.value(), (std::vector<Csv_Record>{{"a", "b"}, {"c", ""}}));
    // Where the comma is the decimal separator, spreadsheets separate fields by semicolons.
    const std::string semicolons = "\xEF\xBB\xBF"
                                   "a;b\r\n1,5;\"x;y\"\r\n";
    // The semicolon is chosen although the second record holds a comma in 1,5. Where the first
    // line holds both, as in a,b;c, the comma is chosen.
    EXPECT_EQ(Csv_Separator(semicolons), ';');
    EXPECT_EQ(Csv_Separator("a,b;c\r\n"), ',');
    const Result<std::vector<Csv_Record>> read = Parse_Csv(semicolons, ';');
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), (std::vector<Csv_Record>{{"a", "b"}, {"1,5", "x;y"}}));

    // In order: a quote left open, text after a closing quote, a quote inside a bare field, and a
    // byte that is not UTF-8. The open quote is reported where its field begins, row 2, column 2.
    // The encoding refusal names column 1 although the byte stands in the second field.
    const std::pair<std::string, std::string> broken[] = {
        {"a,b\r\nc,\"open", "Error in CSV row 2, column 2: the text is not CSV"},
        {"a,\"b\"x\r\n", "Error in CSV row 1, column 2: the text is not CSV"},
        {"a,b\"c\r\n", "Error in CSV row 1, column 2: the text is not CSV"},
        {"a,\xFF", "Error in CSV row 1, column 1: the text is not UTF-8"},
    };
    for (const auto& [text, message] : broken) {
        SCOPED_TRACE(text);
        const Result<std::vector<Csv_Record>> parsed = Parse_Csv(text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_TRUE(Compose_Message(parsed.error(), Lang_Strings{}).starts_with(message))
            << Compose_Message(parsed.error(), Lang_Strings{});
    }
}

class TableCsv : public ::testing::Test {
protected:
    // A failed ASSERT here keeps gtest from running the test body, so the bodies can rely on both
    // files being there in the form the editors save.
    void SetUp() override {
        Write_Configuration(folder_,
                            {{"GGA", Lat_Minutes, "0"},
                             {"GSV", "Satellite ID number [decimal]", "4", "N", "12"},
                             {"XDR", "Transducer type [character]", "9", "Y", "3"}},
                            {{"Float32", "Lat, north", "", "1.5"},
                             {"Bool", "say \"hi\""},
                             {"String", "Text", "20", "x"},
                             {"Int16", "Off", "", "", "N"}});
        // As the editors write the files, so that a round trip has something to keep.
        Grid listeners = Make_NMEA_Listener_Grid();
        ASSERT_TRUE(Load_NMEA_Listener(nmea_, listeners).ok());
        listeners.Set_Text(Col_Mnemonic, 1, "north, in \"minutes\"\r\nsecond line");
        ASSERT_TRUE(Save_NMEA_Listener(listeners, nmea_).ok());
        EtherCAT_Tables tables;
        ASSERT_TRUE(Load_EtherCAT_Tables(ethercat_, tables).ok());
        // Row 3 is the String, as grid rows count from 1 here. Its name gets a lone LF while the
        // listener's mnemonic above gets CR LF, so a round trip has to keep both kinds of line
        // break inside a cell.
        tables.Slave_To_Master.Set_Text(Slave_To_Master_Columns.Name, 3, "Text\nof two lines");
        ASSERT_TRUE(Save_EtherCAT_Tables(tables, ethercat_).ok());
    }

    // The order of these members matters: each path is built from the one declared before it or
    // from folder_, and members are initialized in the order of their declaration.
    Temp_Folder temp_;
    const std::filesystem::path folder_ = temp_.path() / "line";
    const std::filesystem::path nmea_ = folder_ / "NMEA_0183_Set_Access.xml";
    const std::filesystem::path ethercat_ = folder_ / "EtherCAT_Slave.xml";
};

TEST_F(TableCsv, ExportThenImportKeepsEachFileByteForByteWhateverTheSeparator) {
    // This is the decimal separator given to the import, not the one between fields. The export
    // takes none, so the same CSV has to import under both, and the init value 1.5 has to pass
    // where the comma is the decimal separator too.
    for (const char separator : {'.', ','}) {
        for (const auto& [table, path] :
             {std::pair{Csv_Table::NMEA, nmea_}, std::pair{Csv_Table::EtherCAT, ethercat_}}) {
            SCOPED_TRACE(path.filename().string() + " with the separator " + separator);
            const std::string before = Read_Text(path);
            const Result<std::string> csv = Export_Table_Csv(folder_, table);
            ASSERT_TRUE(csv.ok());
            const Result<std::vector<Failure>> imported =
                Import_Table_Csv(folder_, table, csv.value(), separator);
            EXPECT_EQ(Message(imported), "");
            // Message is empty for a success with warnings as well, so this also requires that
            // there are none.
            EXPECT_TRUE(imported && imported.value().empty());
            EXPECT_EQ(Read_Text(path), before);
        }
    }
    const Result<std::string> csv = Export_Table_Csv(folder_, Csv_Table::EtherCAT);
    ASSERT_TRUE(csv.ok());
    // The positions follow from the lengths: the Float32 takes bytes 0-3, the Bool byte 4 and the
    // String starts at byte 5. Records end in CR LF, while the line break inside the quoted name
    // stays a lone LF.
    EXPECT_TRUE(csv.value().starts_with(
        "Enable,Type,Length,Name,InitValue,Position,BitStart,Mnemonic\r\n"
        "Y,Float32,4,\"Lat, north\",1.5,0,0,\r\nY,Bool,1,\"say \"\"hi\"\"\",,4,0,\r\n"
        "Y,String,20,\"Text\nof two lines\",x,5,0,\r\n"))
        << csv.value();
}

TEST_F(TableCsv, ImportReadsWhatASpreadsheetWritesAndRecomputesPositions) {
    // Semicolons and a decimal comma where the comma is the decimal separator, a byte-order mark,
    // LF line ends and blank records at the end.
    const std::string csv = "\xEF\xBB\xBF"
                            "Enable;Type;Length;Name;InitValue;Position;BitStart;Mnemonic\n"
                            "Y;Bool;1;A;1;7;7;\nY;Bool;1;B;0;7;7;\nY;Float32;4;\"C;D\";2,5;0;0;\n"
                            "N;Int16;4;D;;;;\n" // a disabled row is not checked
                            "\n;;;;;;;\n";
    // The positions in the CSV are ignored and computed anew: A and B share byte 0 as bits 0 and
    // 1, so the Float32 starts at byte 1, not at 0. The disabled row is kept as the fourth, and
    // the blank records at the end are dropped.
    ASSERT_EQ(Message(Import_Table_Csv(folder_, Csv_Table::EtherCAT, csv, ',')), "");
    const Result<EtherCAT_File_Rows> rows = Read_EtherCAT_Slave_File(ethercat_);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().Slave_To_Master.size(), 4u);
    EXPECT_EQ(rows.value().Slave_To_Master[1].BitStart, "1");
    EXPECT_EQ(rows.value().Slave_To_Master[2].Position, "1");
    EXPECT_EQ(rows.value().Slave_To_Master[2].Name, "C;D");
    EXPECT_EQ(rows.value().Slave_To_Master[2].InitValue, "2,5") << "kept as the user wrote it";
    // The same file where "." is the separator: the build would read 2,5 as 0.
    EXPECT_TRUE(Message(Import_Table_Csv(folder_, Csv_Table::EtherCAT, csv, '.'))
                    .starts_with("Error in CSV row 4, column 5 (InitValue): !! Init Value is not a "
                                 "number of its Type"));
}

TEST_F(TableCsv, AHeaderAloneEmptiesTheTableAndSaysSo) {
    for (const auto& [table, path] :
         {std::pair{Csv_Table::NMEA, nmea_}, std::pair{Csv_Table::EtherCAT, ethercat_}}) {
        SCOPED_TRACE(path.filename().string());
        const Result<std::string> exported = Export_Table_Csv(folder_, table);
        ASSERT_TRUE(exported.ok());
        // The header holds no quoted line break, so the first CR LF ends it; the 2 keeps that line
        // end in the text.
        const std::string header = exported.value().substr(0, exported.value().find("\r\n") + 2);
        const Result<std::vector<Failure>> imported = Import_Table_Csv(folder_, table, header, '.');
        ASSERT_TRUE(imported.ok());
        ASSERT_EQ(imported.value().size(), 1u);
        EXPECT_EQ(Compose_Message(imported.value()[0], Lang_Strings{}),
                  "Warning! The CSV file holds no rows, so the table is now empty. File: " +
                      Path_Utf8(path));
        EXPECT_EQ(Read_Text(path).find("<row"), std::string::npos);
    }
}

TEST_F(TableCsv, ImportingTheVariablesSaysThatItDropsMasterToSlaveRows) {
    // Written by hand, because a save by the editor would leave the Master To Slave table empty
    // and nothing would be there to drop.
    Write_Text(ethercat_,
               "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master/>"
               "<EtherCAT_Master_To_Slave><row Type=\"Int8\"/><row Type=\"Bool\"/>"
               "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave>");
    const std::string csv = "Enable,Type,Length,Name,InitValue,Position,BitStart,Mnemonic\r\n"
                            "Y,Int8,1,A,,,,\r\n";
    const Result<std::vector<Failure>> imported =
        Import_Table_Csv(folder_, Csv_Table::EtherCAT, csv, '.');
    ASSERT_TRUE(imported.ok());
    ASSERT_EQ(imported.value().size(), 1u);
    EXPECT_EQ(Compose_Message(imported.value()[0], Lang_Strings{}),
              "Warning! The Master To Slave table is not used by this device: the editor saves it "
              "empty, and so did the import. Rows dropped: 2");
    const Result<EtherCAT_File_Rows> rows = Read_EtherCAT_Slave_File(ethercat_);
    ASSERT_TRUE(rows.ok());
    EXPECT_TRUE(rows.value().Master_To_Slave.empty());
}

TEST_F(TableCsv, RefusedImportNamesRowAndColumnAndWritesNothing) {
    const std::string nmea_header =
        "Enable,Serial_Channel,Sentence,Index,DataField,PortOperation,SwapAll,Swap16,Position,"
        "Mnemonic\r\n";
    const std::string good =
        "Y,RS232,GGA,," + std::string("\"") + Lat_Minutes + "\",None,N,N,0,\r\n";
    const std::string ethercat_header =
        "Enable,Type,Length,Name,InitValue,Position,BitStart,Mnemonic\r\n";
    struct Case {
        Csv_Table table;
        std::string csv;
        std::string message;
    };
    // A row with too few fields is reported at the first missing column: three fields give column
    // 4. A blank record before other rows counts as a row of one field, unlike blank records at
    // the end. A field of 4 bytes at 1998 would end at 2002, past 2000, and 256 is one more than a
    // UInt8 holds. Being disabled does not excuse a row from naming its Sentence.
    const std::vector<Case> cases = {
        {Csv_Table::NMEA, "Enable,Sentence\r\n",
         "Error in CSV row 1, column 2 (Serial_Channel): the header row must "
         "be: Enable, Serial_Channel, Sentence"},
        {Csv_Table::NMEA, "Enable,Serial_Channel,Sentense,Index\r\n",
         "Error in CSV row 1, column 3 (Sentence): the header row must be: "},
        {Csv_Table::EtherCAT, ethercat_header.substr(0, ethercat_header.size() - 2) + ",Extra\r\n",
         "Error in CSV row 1, column 9 (Extra): the header row must be: Enable, Type"},
        {Csv_Table::EtherCAT, "", "Error in CSV row 1, column 1 (Enable): the header row must be"},
        {Csv_Table::NMEA, nmea_header + "\r\n" + good,
         "Error in CSV row 2, column 2: the row must have this number of fields: 10"},
        {Csv_Table::NMEA, nmea_header + good + "Y,RS232,GGA\r\n",
         "Error in CSV row 3, column 4: the row must have this number of fields: 10"},
        {Csv_Table::NMEA,
         nmea_header + good + good + "Y,RS232,GGA,,\"" + Lat_Minutes + "\",None,N,N,1998,\r\n",
         "Error in CSV row 4, column 9 (Position): !! The Data Field must end within the data "
         "array: Position plus its size must not exceed 2000"},
        {Csv_Table::NMEA, nmea_header + "Y,RS232,GGA,,\"" + Lat_Minutes + "\",,N,N,0,\r\n",
         "Error in CSV row 2, column 6 (PortOperation): !! Post Operation Must be Selected"},
        {Csv_Table::NMEA, nmea_header + "Y,RS232,GGA,,Heading,None,N,N,0,\r\n",
         "Error in CSV row 2, column 5 (DataField): !! Data Field Must be One of the Fields"},
        {Csv_Table::NMEA, nmea_header + "y,RS232,GGA,,,None,N,N,0,\r\n",
         "Error in CSV row 2, column 1 (Enable): the value must be one of: Y, N"},
        {Csv_Table::NMEA, nmea_header + "N,RS232,,,,None,N,N,0,\r\n",
         "Error in CSV row 2, column 3 (Sentence): !! Sentence Must be Selected"},
        {Csv_Table::EtherCAT, ethercat_header + "Y,Int64,8,A,,,,\r\n",
         "Error in CSV row 2, column 2 (Type): the value must be one of: Bool, Int8"},
        {Csv_Table::EtherCAT, ethercat_header + "Y,Int8,1,A,,,,\r\nY,UInt8,1,B,256,,,\r\n",
         "Error in CSV row 3, column 5 (InitValue): !! Init Value is not a number of its Type"},
        {Csv_Table::EtherCAT, ethercat_header + "Y,Int16,4,A,,,,\r\n",
         "Error in CSV row 2, column 3 (Length): !! The Length of this Type must be 2"},
        {Csv_Table::EtherCAT, ethercat_header + "Y,String,0,A,,,,\r\n",
         "Error in CSV row 2, column 3 (Length): !! String Length must be between 1 and 255."},
        {Csv_Table::EtherCAT, ethercat_header + "Y,String,20.0,A,,,,\r\n",
         "Error in CSV row 2, column 3 (Length): the value is not an integer"},
        {Csv_Table::EtherCAT, ethercat_header + "Y,Int8,1,\"bell\x07\",,,,\r\n",
         "Error in CSV row 2, column 4 (Name): the value holds a character that the file cannot "
         "hold"},
    };
    // Taken once before the loop, since no case may write. Both files are compared after each
    // import, so a write to the other table's file shows as well.
    const std::string nmea_before = Read_Text(nmea_);
    const std::string ethercat_before = Read_Text(ethercat_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        const std::string message = Message(Import_Table_Csv(folder_, c.table, c.csv, '.'));
        EXPECT_TRUE(message.starts_with(c.message)) << message;
        EXPECT_EQ(Read_Text(nmea_), nmea_before);
        EXPECT_EQ(Read_Text(ethercat_), ethercat_before);
    }
    // One row more than the table holds. The 101st record stands in CSV row 102 because of the
    // header, and disabled rows count towards the limit too.
    std::string many = nmea_header;
    for (int i = 0; i < 101; ++i) {
        many += "N,RS232,GGA,,,None,N,N,0,\r\n";
    }
    EXPECT_TRUE(Message(Import_Table_Csv(folder_, Csv_Table::NMEA, many, '.'))
                    .starts_with("Error in CSV row 102, column 1 (Enable): the table holds at most "
                                 "this number of rows: 100"));
    EXPECT_EQ(Read_Text(nmea_), nmea_before);
}

TEST_F(TableCsv, ALargeCsvIsRefusedWithinASmallMultipleOfItsSize) {
    if (!Memory_Limits_Work) {
        GTEST_SKIP() << "no address-space limit for a child here (AddressSanitizer, Windows)";
    }
    // 60 MB of short records: held as one string per cell it took 2.1 GB before it was refused.
    const std::size_t size = 60'000'000;
    const std::string header = "Enable,Type,Length,Name,InitValue,Position,BitStart,Mnemonic\r\n";
    const std::string record = "Y,Int8,1,a,,,,\r\n";
    std::string csv = header;
    csv.reserve(size);
    // A record is 16 bytes, so this makes about 3.75 million of them without exceeding the
    // reserved size.
    while (csv.size() + record.size() <= size) {
        csv += record;
    }
    const std::filesystem::path file = temp_.path() / "large.csv";
    Write_Text(file, csv);
    csv = std::string();
    const std::string before = Read_Text(ethercat_);
    // The limit is 180 MB, and the text read from the file alone takes 60 MB of it, so the import
    // cannot hold all the cells as strings. It has to refuse at the 257th record, CSV row 258. A
    // file that cannot be read makes the result false rather than passing unnoticed.
    const Limited_Outcome outcome = Run_Within(3 * size, [this, &file] {
        const Result<std::string> text = Read_File(file);
        return text && Message(Import_Table_Csv(folder_, Csv_Table::EtherCAT, text.value(), '.'))
                           .starts_with("Error in CSV row 258, column 1 (Enable): the table holds "
                                        "at most this number of rows: 256");
    });
    EXPECT_EQ(outcome, Limited_Outcome::Done);
    EXPECT_EQ(Read_Text(ethercat_), before);
}

} // namespace
} // namespace vellicor

/*
 * Drives the command line front end from its arguments to the exit code, the two output streams
 * and the files left on disk. A fixture gives each test a program folder and a copy of one
 * configuration, and most tests call Run_Cli in the test process with string streams. The last
 * group forks the built program instead, because file-size limits, a full output device and a
 * preloaded library belong to a process. Tests that compare bank files build first, and tests that
 * change the current folder put it back before they check anything, since the whole process shares
 * it.
 */
#include "audit/tests/audit_fixtures.hpp"
#include "audit/tests/git_repository.hpp"
#include "base/file_io.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "cli/cli.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <streambuf>
#include <string>
#if !defined(_WIN32) // the real program under a file-size limit and a full standard output
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <vector>

namespace vellicor {
namespace {

using testing::Temp_Folder;
using testing::Write_Text;

// Source of the configuration, placed by a compile-time macro. Tests change the copy that SetUp
// makes, so this folder stays the same for the next test.
const std::filesystem::path Fixture = std::filesystem::path(VELLICOR_TEST_DATA_DIR) / "line1";

// What one in-process run leaves behind. Run fills it by position, so the order of the fields
// matters.
struct Run_Output {
    int code;
    std::string out;
    std::string err;
};

// Commands whose answer cannot reach standard output, with the exit code that says so: check's 1
// means findings, so its undelivered answer is trouble.
struct Unwritable_Output_Case {
    std::vector<std::string> args;
    int code;
};

// Shared set-up: root_ holds "program", which plays the folder the program is installed in, and
// "line1", the configuration. Everything a test creates under root_ stays apart from the source
// fixture.
class Cli : public ::testing::Test {
protected:
    // One list for the in-process test and the real-program test, so both expect the same codes.
    // It reads conf_, so it gives a usable "check" case only after SetUp has run.
    std::vector<Unwritable_Output_Case> Unwritable_Output_Cases() const {
        return {{{"--help"}, Cli_Bad_Input}, {{"check", conf_}, Cli_Trouble}};
    }

    void SetUp() override {
        std::filesystem::create_directories(root_ / "program" / "MASTER");
        // The script test expects this very path as the first file of an update, and the guard
        // test expects that no output replaces it.
        Write_Text(root_ / "program" / "MASTER" / "Img4512A.sim", "firmware");
        // Without the recursive option this copies the files directly in the folder and no
        // subfolders, so "line1" starts without a "bin" and a test can tell whether a command
        // created one.
        std::filesystem::copy(Fixture, root_ / "line1");
        // Kept as text because it goes into argument lists. It has no trailing separator; tests
        // that want one add it themselves.
        conf_ = (root_ / "line1").string();
    }

    // Runs one command in this process with fresh streams, so the output of two runs never mixes.
    // The program folder is handed in as an argument, which lets a test put firmware, language
    // files or an update script beside the "program".
    Run_Output Run(const std::vector<std::string>& args) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const int code = Run_Cli(args, root_ / "program", in, out, err);
        return {code, out.str(), err.str()};
    }

    // The arguments of a subcommand that writes OUT_FILE `out` (with valid options).
    std::vector<std::string> Writing_To(const std::string& subcommand,
                                        const std::filesystem::path& out) const {
        // Export names the table before the file, so its OUT_FILE is the fourth argument and not
        // the third.
        if (subcommand == "export") {
            return {subcommand, conf_, "nmea", out.string()};
        }
        // This shape is complete for "esi" and "report"; "script" also needs its three options, or
        // the usage check would refuse it before the output path is looked at.
        std::vector<std::string> args{subcommand, conf_, out.string()};
        if (subcommand == "script") {
            args.insert(args.end(), {"--ip", "1.2.3.4", "--option", "0", "--read-back", "1"});
        }
        return args;
    }

    // Gives the bytes of a built bank, or an empty string when it cannot be read. Two missing
    // banks would compare equal, so a test that compares before and after asserts that its first
    // build succeeded.
    std::string Bank(const std::string& name) {
        const Result<std::string> content = Read_File(root_ / "line1" / "bin" / name);
        return content ? content.value() : std::string{};
    }

    // Must stay declared before root_: members are initialized in the order of declaration, and
    // root_ takes its value from this one.
    Temp_Folder temp_;
    const std::filesystem::path root_ = temp_.path();
    // Set in SetUp and not here, because the folder it names is created there.
    std::string conf_;
};

// Each case breaks the usage in one way or another, and the test then checks that the refusal came
// before any work: the message is a single line, standard output stays empty, and neither the
// output file nor "bin" appears.
TEST_F(Cli, WrongUsage_ExitsWithTwoAndOneLineOnStandardError) {
    // A path that could be written, so a case that fails does so because of its arguments and not
    // because of the file.
    const std::string out = (root_ / "out.xml").string();
    // The cases cover missing and surplus names, options of another subcommand, options without a
    // value, repeated options, values out of range, values given to plain switches, and the
    // "--name=value" spelling. For "--option" both 3 and -1 are refused, so the range 0 to 2 is
    // tested on both sides.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate", conf_},
        {"build"},
        {"build", conf_, "extra"},
        {"build", conf_, "--ip", "1.2.3.4"},
        {"esi", conf_},
        {"esi", conf_, out, "more"},
        {"script", conf_, out},
        {"script", conf_, out, "--ip", "1.2.3.4", "--option", "0"},
        {"script", conf_, out, "--ip", "1.2.3.4", "--option", "3", "--read-back", "0"},
        {"script", conf_, out, "--ip", "1.2.3.4", "--option", "0", "--read-back", "yes"},
        {"script", conf_, out, "--ip", "1.2.3.4", "--option", "0", "--read-back", "2"},
        {"script", conf_, out, "--ip", "1.2.3.4", "--option", "-1", "--read-back", "0"},
        {"build", "-v"},
        {"esi", conf_, "-o"},
        {"script", conf_, out, "--ip", "1.2.3.4", "--option", "0", "--read-back"},
        {"script", conf_, out, "--ip", "1.2.3.4", "--ip", "1.2.3.5", "--option", "0", "--read-back",
         "0"},
        {"script", conf_, out, "--ip", "1.2.3.4", "--option", "0", "--read-back", "0", "--verbose",
         "1"},
        {"script", conf_, "--ip", "1.2.3.4", "--option", "0", "--read-back", "0"},
        {"update"},
        {"update", conf_},
        {"update", conf_, "--ip", "127.0.0.1", "--ips", "x"},
        {"update", conf_, "--ip", "127.0.0.1", "--option", "3"},
        {"update", conf_, "--ip", "127.0.0.1", "--read-back", "yes"},
        {"update", conf_, "--ip", "127.0.0.1", "--verbose", "1"},
        {"update", conf_, "--ip"},
        {"update", "--ip", "127.0.0.1"},
        {"update", conf_, "--fleet", "x"},
        {"update", "--fleet", "x", "--ip", "127.0.0.1"},
        {"build", "--", "--", conf_},
        {"build", conf_, "--", "--json"},
        {"build", conf_, "--checked=1"},
        {"check", conf_, "--json=yes"},
        {"script", conf_, out, "--ip=1.2.3.4", "--option=3", "--read-back=0"},
        {"set", conf_},
        {"set", conf_, "Ethernet_IP1"},
        {"set", conf_, "=5"},
        {"set", "--from", conf_, "Ethernet_IP1=5"},
        {"get", conf_},
        {"help", "frobnicate"},
        {"help", "build", "esi"},
    };
    for (const auto& args : cases) {
        // The joined arguments go into the trace, since a failure inside the loop would otherwise
        // not tell which case it belongs to.
        std::string joined;
        for (const auto& a : args) {
            joined += " " + a;
        }
        SCOPED_TRACE("arguments:" + joined);
        const Run_Output run = Run(args);
        EXPECT_EQ(run.code, Cli_Wrong_Usage);
        // One line that says what is wrong and where to read how it is right.
        EXPECT_TRUE(run.err.starts_with("vellicor-cli: ")) << run.err;
        // The hint depends on whether a known subcommand was given. For {"build"} the line must
        // end with "(see 'vellicor-cli help build')"; for no arguments, for "frobnicate" and for a
        // wrong "help" there is no subcommand to point to, so it names the general help.
        const std::string help = args.empty() || args[0] == "frobnicate" || args[0] == "help"
                                     ? "(see 'vellicor-cli --help')\n"
                                     : "(see 'vellicor-cli help " + args[0] + "')\n";
        EXPECT_TRUE(run.err.ends_with(help)) << run.err;
        // Together with the check of the ending this proves that the only line break is the last
        // character.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(std::filesystem::exists(root_ / "out.xml"));
        // The fixture has no "bin", so its absence shows that even the refused "build" cases wrote
        // nothing.
        EXPECT_FALSE(std::filesystem::exists(root_ / "line1" / "bin"));
    }
}

// An argument that the usage refuses is quoted as a bounded prefix, and nothing in it reaches
// the terminal as a command.
TEST_F(Cli, WrongUsage_QuotesTheArgumentVisibly) {
    // Control characters come out as U+FFFD while the rest stays readable: ESC followed by "[2J"
    // becomes the replacement character and a harmless "[2J". The long case passes a dash and
    // 1,000,000 letters; 80 characters are quoted, the dash and 79 letters, and "..." marks the
    // cut. In the literals each hex escape ends at a bracket or at the closing quote; a hex digit
    // right after it would become part of the escape.
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"\x1B[2Jbuild", conf_}, "unknown subcommand '\uFFFD[2Jbuild'"},
        {{"build", conf_, "-" + std::string(1'000'000, 'v')},
         "unknown option '-" + std::string(79, 'v') + "...' for build"},
        {{"update", conf_, "--ip", "127.0.0.1", "--option", "0\x1B]0;x\x07"},
         "--option takes 0|1|2, not '0\uFFFD]0;x\uFFFD'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        const Run_Output run = Run(c.args);
        EXPECT_EQ(run.code, Cli_Wrong_Usage);
        // The text " (see '" is part of the expected prefix, so nothing more of the argument can
        // follow the quoted part unnoticed.
        EXPECT_TRUE(run.err.starts_with("vellicor-cli: " + c.problem + " (see '")) << run.err;
    }
}

// Takes the help of one subcommand as the reference and checks that the other ways to ask for it
// print the same text.
TEST_F(Cli, Help_PrintsTheUsageOrThatOfOneSubcommand) {
    const Run_Output build_help = Run({"help", "build"});
    EXPECT_TRUE(
        build_help.out.starts_with("Usage:\n  vellicor-cli build CONFIG_DIR [--checked]\n\n"))
        << build_help.out;
    EXPECT_NE(build_help.out.find("--checked "), std::string::npos);
    // The help of one subcommand must not carry the synopsis of another.
    EXPECT_EQ(build_help.out.find("vellicor-cli esi"), std::string::npos);
    const Run_Output update_help = Run({"help", "update"});
    // Two cases hold a mistake after "-h": an unknown option and an option without its value. A
    // request for help wins over both, so the run succeeds and standard error stays empty.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--help"}, Cli_Usage()},
        {{"-h"}, Cli_Usage()},
        {{"help"}, Cli_Usage()},
        {{"build", "--help"}, build_help.out},
        {{"build", "-h", "--frobnicate"}, build_help.out},
        {{"update", conf_, "-h", "--ips"}, update_help.out},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Run_Output run = Run(c.args);
        EXPECT_EQ(run.code, Cli_Success);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(run.err.empty());
    }
    // Every line of the usage fits a terminal of 100 columns.
    std::istringstream usage(Cli_Usage());
    // The size counts bytes, which is the same as columns as long as the usage text is plain
    // ASCII.
    for (std::string line; std::getline(usage, line);) {
        EXPECT_LE(line.size(), 100u) << line;
    }
    // After "--" it is a name like any other.
    const Run_Output named = Run({"build", "--", "-h"});
    // The code tells the two readings apart: as an option "-h" would print help and succeed, as a
    // folder name it leads to a folder that is not there.
    EXPECT_EQ(named.code, Cli_Bad_Input);
    EXPECT_EQ(named.err, "vellicor-cli: Error! The configuration folder does not exist: -h\n");
    // Pins the full synopsis of "script", with its required options and the values they take.
    EXPECT_NE(
        Cli_Usage().find("vellicor-cli script CONFIG_DIR OUT_FILE --ip A.B.C.D --option 0|1|2 "
                         "--read-back 0|1"),
        std::string::npos);
    const Run_Output version = Run({"--version"});
    EXPECT_EQ(version.code, Cli_Success);
    EXPECT_EQ(version.out, "vellicor-cli 1.001\n");
}

// Pins the sizes that the other tests rely on: 2048 bytes for bank 1, 1536 for bank 2 and, with
// the one variable of this configuration, 18475 for bank 3.
TEST_F(Cli, Build_WritesTheThreeBankFiles) {
    const Run_Output run = Run({"build", conf_});
    EXPECT_EQ(run.code, Cli_Success) << run.err;
    EXPECT_EQ(Bank("bank1.bin").size(), 2048u);
    // Compares the content and not only the size: with this configuration bank 2 consists of zero
    // bytes. The explicit count is needed because a string made from a literal would stop at the
    // first zero.
    EXPECT_EQ(Bank("bank2.bin"), std::string(1536, '\0'));
    EXPECT_EQ(Bank("bank3.bin").size(), 18475u) << "one variable named T";
}

// A build that fails while it reads the settings must leave the banks of the previous build as
// they were, so that the folder never holds a mix of old and new.
TEST_F(Cli, Build_RefusesMalformedSettingsAndKeepsOldBankFiles) {
    ASSERT_EQ(Run({"build", conf_}).code, Cli_Success);
    const std::string old_bank1 = Bank("bank1.bin");
    const std::string old_bank3 = Bank("bank3.bin");
    // The element is opened and never closed, which makes the document malformed.
    ASSERT_TRUE(Write_File_Atomic(root_ / "line1" / "EtherCAT_Slave.xml", "<EtherCAT_Slave>").ok());

    const Run_Output run = Run({"build", conf_});
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_NE(run.err.find("Error! The file is not a well-formed XML document: "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("EtherCAT_Slave.xml"), std::string::npos) << run.err;
    // Both old banks were read after an asserted build, so equality here cannot come from two
    // missing files.
    EXPECT_EQ(Bank("bank1.bin"), old_bank1);
    EXPECT_EQ(Bank("bank3.bin"), old_bank3);
}

// A well-formed file nested deeper than the readers go is refused for what it is.
TEST_F(Cli, SettingsNestedTooDeep_AreRefusedAsTooDeepNotAsMalformed) {
    // Builds 101 nested elements, one more than the 100 levels the message allows. The tags match,
    // so the depth is the only reason to refuse the file.
    std::string deep;
    for (int i = 0; i < 101; ++i) {
        deep += "<a>";
    }
    for (int i = 0; i < 101; ++i) {
        deep += "</a>";
    }
    ASSERT_TRUE(Write_File_Atomic(root_ / "line1" / "ParGen.xml", deep).ok());
    for (const char* command : {"check", "build"}) {
        SCOPED_TRACE(command);
        const Run_Output run = Run({command, conf_});
        // Only failure is asserted and not a code, because "check" and "build" use different codes
        // for settings they cannot read.
        EXPECT_NE(run.code, Cli_Success);
        EXPECT_NE(run.err.find("Error! The file nests its elements deeper than this system reads "
                               "(100 levels; its own files nest at most 4): "),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("ParGen.xml"), std::string::npos) << run.err;
        // The text must not blame the form of the file: someone who reads "well-formed" would look
        // for a broken tag that does not exist.
        EXPECT_EQ(run.err.find("well-formed"), std::string::npos) << run.err;
    }
}

// A reader that simply opened these files would hang: a FIFO waits for a writer, and /dev/zero
// never ends. So the test also fails, by not finishing, if the check for a regular file comes
// after the open or the read.
TEST_F(Cli, SpecialFilesAsSettings_AreRefusedWithoutWaiting) {
    ASSERT_EQ(Run({"build", conf_}).code, Cli_Success);
    const std::string bank1 = Bank("bank1.bin");
    const std::filesystem::path line1 = root_ / "line1";
    std::filesystem::remove(line1 / "ParGen.xml");
    // The link stands under the name of a settings file, so the check has to look at what the link
    // leads to.
    std::filesystem::create_symlink("/dev/zero", line1 / "ParGen.xml");
    ASSERT_TRUE(testing::Make_Fifo(line1 / "NMEA_0183_Set_Access.xml"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"build", conf_},
          std::vector<std::string>{"esi", conf_, (root_ / "esi.xml").string()}}) {
        SCOPED_TRACE(args[0]);
        const Run_Output run = Run(args);
        EXPECT_EQ(run.code, Cli_Bad_Input);
        EXPECT_NE(run.err.find("Error! The file cannot be read: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
    }
    // Removes the link and not its target. With a regular ParGen.xml back in place the FIFO is the
    // only special file left, so the next run has to stop at that one and name it.
    std::filesystem::remove(line1 / "ParGen.xml");
    std::filesystem::copy(Fixture / "ParGen.xml", line1 / "ParGen.xml");
    const Run_Output fifo = Run({"build", conf_});
    EXPECT_EQ(fifo.code, Cli_Bad_Input);
    EXPECT_NE(fifo.err.find("FIFO"), std::string::npos) << fifo.err;
    // The bank still has the content of the first build, although three runs have failed since
    // then.
    EXPECT_EQ(Bank("bank1.bin"), bank1);
    EXPECT_FALSE(std::filesystem::exists(root_ / "esi.xml"));
}

// Tries a folder that does not exist and a path that names a file. The commands differ in their
// exit codes but share the two messages, and none of them may create a folder on the way.
TEST_F(Cli, MissingConfigFolder_SaysSoAndCreatesNothing) {
    const std::string missing = (root_ / "nowhere").string();
    const std::string file = (root_ / "line1" / "ParGen.xml").string();
    const std::string out = (root_ / "out.xml").string();
    for (const std::string& conf : {missing, file}) {
        // The arguments are complete for each subcommand, so the usage check passes and the folder
        // itself is what gets refused.
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"build", conf},
                 {"esi", conf, out},
                 {"script", conf, out, "--ip", "1.2.3.4", "--option", "0", "--read-back", "1"},
                 {"update", conf, "--ip", "127.0.0.1"},
                 {"check", conf}}) {
            SCOPED_TRACE(args[0] + " " + args[1]);
            const Run_Output run = Run(args);
            // "check" and "update" answer trouble, because their code 1 has a meaning of its own
            // or is not used for this; "build", "esi" and "script" answer bad input.
            EXPECT_EQ(run.code,
                      args[0] == "check" || args[0] == "update" ? Cli_Trouble : Cli_Bad_Input);
            EXPECT_EQ(run.err, conf == missing
                                   ? "vellicor-cli: Error! The configuration folder does not "
                                     "exist: " +
                                         conf + "\n"
                                   : "vellicor-cli: Error! Project not Valid: " + conf + "\n");
            EXPECT_FALSE(std::filesystem::exists(root_ / "nowhere"));
            EXPECT_FALSE(std::filesystem::exists(root_ / "out.xml"));
        }
    }
    // SetUp creates only "MASTER" beside the program, so these two folders could come only from
    // the runs above.
    EXPECT_FALSE(std::filesystem::exists(root_ / "program" / "PROJECTS"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "program" / "LANGUAGE"));
}

// Covers three outputs that cannot be written: one in a folder that does not exist, one whose name
// a folder has taken, and a FIFO. The run must not create the parent, replace the folder or the
// FIFO, or wait for someone to read from it.
TEST_F(Cli, UnwritableOutFile_IsBadInputAndLeavesNoFile) {
    std::filesystem::create_directory(root_ / "taken.xml");
    ASSERT_TRUE(testing::Make_Fifo(root_ / "fifo.xml"));
    for (const std::filesystem::path& out :
         {root_ / "missing" / "out.xml", root_ / "taken.xml", root_ / "fifo.xml"}) {
        for (const std::string subcommand : {"esi", "script"}) {
            SCOPED_TRACE(subcommand + " to " + out.string());
            const Run_Output run = Run(Writing_To(subcommand, out));
            EXPECT_EQ(run.code, Cli_Bad_Input);
            EXPECT_NE(run.err.find("Error! The file cannot be written: "), std::string::npos)
                << run.err;
            EXPECT_FALSE(std::filesystem::exists(root_ / "missing"));
            // Checked after every run, because a writer that renames a finished file over its
            // target could replace the entry that stands there.
            EXPECT_TRUE(std::filesystem::is_directory(root_ / "taken.xml"));
            EXPECT_TRUE(std::filesystem::is_fifo(root_ / "fifo.xml"));
        }
    }
    // Lists what is left directly under root_. The iterator gives no particular order, so the
    // names are sorted before the comparison; exactly the two folders from SetUp and the two
    // obstacles may remain.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"fifo.xml", "line1", "program", "taken.xml"}))
        << "no temporary file remains";
}

// Every subcommand that writes a file the user names (update: its script beside the program)
// refuses the configuration's own files and its "bin", however the path reaches them.
TEST_F(Cli, OutFileOfTheConfigurationItself_IsRefused) {
    // The build creates "bin" and its banks, which several of the paths below lead to.
    ASSERT_EQ(Run({"build", conf_}).code, Cli_Success);
    const std::filesystem::path line1 = root_ / "line1";
    std::filesystem::create_directory(line1 / "bin" / "sub");
    // The same files reached in different ways: by their plain names, in another letter case,
    // through "..", as an existing bank, as a new file in "bin" or below it, as "bin" itself, and
    // by a detour through the program folder. A guard that compared the text of the paths would
    // miss most of these.
    std::vector<std::filesystem::path> outs{line1 / "ParGen.xml",
                                            line1 / "EtherCAT_Slave.xml",
                                            line1 / "NMEA_0183_Set_Access.xml",
                                            line1 / "parGEN.xml",
                                            line1 / "bin" / ".." / "ParGen.xml",
                                            line1 / "bin" / "bank1.bin",
                                            line1 / "bin" / "new.xml",
                                            line1 / "bin" / "sub" / "new.xml",
                                            line1 / "bin",
                                            root_ / "program" / ".." / "line1" /
                                                "EtherCAT_Slave.xml"};
    std::vector<std::string> subcommands{"esi", "script", "report", "export"};
#if !defined(_WIN32) // Wine makes no symbolic links
    // Links to the folder and to a file make the path look unrelated to the configuration, so the
    // guard has to follow them.
    std::filesystem::create_symlink(line1 / "bin", root_ / "bin_link");
    std::filesystem::create_symlink(line1 / "ParGen.xml", root_ / "pargen_link.xml");
    // A link to a file that is not there yet: the save would create it.
    std::filesystem::create_symlink("line1/NMEA_0183_Set_Access.xml", root_ / "nmea_link.csv");
    for (const char* link : {"bin_link/bank1.bin", "pargen_link.xml", "nmea_link.csv"}) {
        outs.push_back(root_ / Utf8_Path(link));
    }
    subcommands.push_back("update"); // the script beside the program, a link into the folder
#endif
    const std::string bank1 = Bank("bank1.bin");
    // Snapshot of the whole configuration folder as sorted "path=content" entries. Folders are
    // listed with empty content, so an added or removed entry shows up just as a changed file
    // does.
    const auto own_files = [&] {
        std::vector<std::string> contents;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(line1)) {
            contents.push_back(entry.path().string() + "=" +
                               (entry.is_regular_file() ? testing::Read_Text(entry.path()) : ""));
        }
        std::sort(contents.begin(), contents.end());
        return contents;
    };
    const std::vector<std::string> before = own_files();
    // "update" takes no output path from the user; it writes its script under this fixed name
    // beside the program.
    const std::filesystem::path script = root_ / "program" / "Ethernet_Update.xml";
    for (const std::filesystem::path& out : outs) {
        for (const std::string& subcommand : subcommands) {
            SCOPED_TRACE(subcommand + " to " + out.string());
            std::vector<std::string> args = Writing_To(subcommand, out);
            if (subcommand == "update") {
                // Clears the link of the previous round, as creating a link over an existing entry
                // fails. In the first round there is nothing to remove, which is not an error.
                std::filesystem::remove(script);
                // By making the script a link to the forbidden path, the same list of paths can be
                // used for "update" too.
                std::filesystem::create_symlink(out, script);
                args = {"update", conf_, "--ip", "127.0.0.1"};
            }
            const Run_Output run = Run(args);
            // An update that is stopped here has not reached the device, and its code says so; the
            // commands that only write files report bad input.
            EXPECT_EQ(run.code, subcommand == "update" ? Cli_Nothing_Sent : Cli_Bad_Input);
            // The message names the path as it was given. For "update" that is the script beside
            // the program and not the file its link leads to.
            EXPECT_EQ(run.err, "vellicor-cli: Error! This file belongs to the configuration or to "
                               "the device update and cannot be replaced: " +
                                   (subcommand == "update" ? script : out).string() + "\n");
        }
    }
    // Compared once after all rounds: a single replaced, added or deleted entry in any of them
    // would show here.
    EXPECT_EQ(own_files(), before);
    EXPECT_EQ(Bank("bank1.bin"), bank1);
    // Beside the configuration's files is fine.
    EXPECT_EQ(Run({"esi", conf_, (line1 / "esi.xml").string()}).code, Cli_Success);
}

// No OUT file replaces the set's lock or what an update uses beside the program: a new lock
// file would let a second build or updater run beside the holder of the old one, and a new
// script would change what a running updater reads.
TEST_F(Cli, OutFileThatTheBuildOrTheUpdateHoldsOrReads_IsRefused) {
    ASSERT_EQ(Run({"build", conf_}).code, Cli_Success);
    const std::filesystem::path program = root_ / "program";
    // SetUp has already made this folder; creating it again is not an error and changes nothing.
    std::filesystem::create_directory(program / "MASTER");
    // The lock of the bank set, the update's script, lock and program, and the firmware image. Two
    // of them are locks whose content does not matter, but whose identity does.
    const std::vector<std::filesystem::path> guarded{
        root_ / "line1" / ".vlc-set.lock",   program / "Ethernet_Update.xml",
        program / "Ethernet_Update.lock",    program / "Ethernet_Update.exe",
        program / "MASTER" / "Img4512A.sim",
    };
    // Gives each file a text of its own, so that contents() can tell whether one was replaced,
    // also by another file of this list.
    for (const std::filesystem::path& file : guarded) {
        testing::Write_Text(file, "kept " + file.filename().string());
    }
    const auto contents = [&] {
        std::vector<std::string> texts;
        for (const std::filesystem::path& file : guarded) {
            texts.push_back(testing::Read_Text(file));
        }
        return texts;
    };
    std::vector<std::filesystem::path> outs = guarded;
    // The script once more, reached through ".." and spelled in another letter case.
    outs.push_back(program / "MASTER" / ".." / "ethernet_update.XML");
#if !defined(_WIN32) // Wine makes no symbolic links
    // A link from outside the program folder to the update's lock.
    std::filesystem::create_symlink(program / "Ethernet_Update.lock", root_ / "lock_link.xml");
    outs.push_back(root_ / "lock_link.xml");
#endif
    const std::vector<std::string> before = contents();
    for (const std::filesystem::path& out : outs) {
        for (const std::string subcommand : {"esi", "script", "report", "export"}) {
            SCOPED_TRACE(subcommand + " to " + out.string());
            const Run_Output run = Run(Writing_To(subcommand, out));
            EXPECT_EQ(run.code, Cli_Bad_Input);
            EXPECT_EQ(run.err, "vellicor-cli: Error! This file belongs to the configuration or to "
                               "the device update and cannot be replaced: " +
                                   out.string() + "\n");
        }
    }
    EXPECT_EQ(contents(), before);
    // Beside them is fine.
    EXPECT_EQ(Run(Writing_To("script", program / "MASTER" / "Ethernet_Update.xml")).code,
              Cli_Success);
}

// After "--" every argument is a name, also one that starts with "-".
TEST_F(Cli, EndOfOptions_TakesNamesThatStartWithADash) {
    std::filesystem::copy(root_ / "line1", root_ / "-line1",
                          std::filesystem::copy_options::recursive);
    // The names have to be relative, because an absolute path would not start with a dash. The
    // current folder belongs to the process, so it is put back right after the three runs and
    // before the checks.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    const Run_Output built = Run({"build", "--", "-line1"});
    const Run_Output esi = Run({"esi", "--", "-line1", "-line1.xml"});
    // Options before "--" still count: "--json" is taken as an option and "-line1" as the folder.
    const Run_Output checked = Run({"check", "--json", "--", "-line1"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(built.code, Cli_Success) << built.err;
    EXPECT_TRUE(File_Exists(root_ / "-line1" / "bin" / "bank1.bin"));
    EXPECT_EQ(esi.code, Cli_Success) << esi.err;
    EXPECT_TRUE(File_Exists(root_ / "-line1.xml"));
    EXPECT_TRUE(checked.out.starts_with("{")) << checked.out;
}

// Checks first a complete file and then a failed run, which must not leave even a part of one.
TEST_F(Cli, Esi_WritesTheFileOrNothing) {
    const auto out = root_ / "line1.xml";
    Run_Output run = Run({"esi", conf_, out.string()});
    EXPECT_EQ(run.code, Cli_Success) << run.err;
    const Result<std::string> esi = Read_File(out);
    ASSERT_TRUE(esi.ok());
    EXPECT_TRUE(esi.value().starts_with("<?xml version=\"1.0\"?>\r\n"));
    EXPECT_NE(esi.value().find(">Line 1</Type>"), std::string::npos) << "device name";

    // Without this the file of the first run would still be there, and the last check could not
    // tell whether the failed run had written anything.
    std::filesystem::remove(out);
    ASSERT_TRUE(Write_File_Atomic(root_ / "line1" / "ParGen.xml", "<Par_Gen><a></Par_Gen>").ok());
    run = Run({"esi", conf_, out.string()});
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_NE(run.err.find("ParGen.xml"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Reads the script back as XML and follows its operations. The options come in another order than
// in the usage text, so this also shows that their order is free.
TEST_F(Cli, Script_NamesFirmwareBesideProgramAndConfigurationBanks) {
    const auto out = root_ / "Ethernet_Update.xml";
    const Run_Output run = Run(
        {"script", conf_, out.string(), "--option", "0", "--read-back", "1", "--ip", "10.0.0.5"});
    ASSERT_EQ(run.code, Cli_Success) << run.err;
    pugi::xml_document document;
    ASSERT_TRUE(Load_Xml_File(out, document).ok());
    const pugi::xml_node root = document.child("Ethernet_Update");
    EXPECT_STREQ(root.child("IP_Address_Dev").text().get(), "10.0.0.5");
    std::vector<std::string> files;
    // Collects the file names in document order and checks that "--read-back 1" has reached each
    // of the operations.
    for (pugi::xml_node operation : root.child("Operations").children("Operation")) {
        files.push_back(operation.child("Ope_FileName").text().get());
        EXPECT_STREQ(operation.child("Ope_Read_Back").text().get(), "1");
    }
    const std::filesystem::path bin = root_ / "line1" / "bin";
    // With option 0 the script holds four operations: the firmware from the program folder that
    // Run passes in, then banks 1 to 3 from the configuration's "bin". The vector comparison pins
    // the order as well as the paths.
    EXPECT_EQ(files,
              (std::vector<std::string>{(root_ / "program" / "MASTER" / "Img4512A.sim").string(),
                                        (bin / "bank1.bin").string(), (bin / "bank2.bin").string(),
                                        (bin / "bank3.bin").string()}));
}

// The folder is given as "line1/" relative to the current folder, but the script must hold a full
// path without a doubled separator, so that it means the same from any folder it is read in.
TEST_F(Cli, Script_TakesRelativeConfigFolderAsFullPath) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    const Run_Output run = Run(
        {"script", "line1/", "script.xml", "--ip", "1.2.3.4", "--option", "2", "--read-back", "0"});
    std::filesystem::current_path(previous);
    ASSERT_EQ(run.code, Cli_Success) << run.err;
    pugi::xml_document document;
    ASSERT_TRUE(Load_Xml_File(root_ / "script.xml", document).ok());
    // child() gives the first element of that name, so this is the first operation. With option 2
    // it is bank 1, where option 0 starts with the firmware.
    EXPECT_EQ(std::string(document.child("Ethernet_Update")
                              .child("Operations")
                              .child("Operation")
                              .child("Ope_FileName")
                              .text()
                              .get()),
              (root_ / "line1" / "bin" / "bank1.bin").string());
}

// Only the plain form with four decimal parts is accepted. The cases include 256, which is one
// above the largest octet, too few and too many parts, a host name, an empty text, signs, blanks,
// hexadecimal forms and leading zeros; some address parsers read a part such as "010" as octal,
// that is as 8.
TEST_F(Cli, Script_TakesFourDecimalOctetsOnly) {
    const auto out = root_ / "Ethernet_Update.xml";
    for (const std::string ip :
         {"1.2.3.256", "10.0.0", "1.2.3.4.5", "device.local", "", "+1.2.3.4", "0x1.2.3.4",
          "192.168.010.5", "127.000.0.1", " 10 . 0.0.5 ", "0x0A.0.0.5", "$0A.0.0.5"}) {
        SCOPED_TRACE("--ip '" + ip + "'");
        const Run_Output run =
            Run({"script", conf_, out.string(), "--ip", ip, "--option", "1", "--read-back", "0"});
        // The option is present and has a value, so the usage is right; the value itself is what
        // is wrong, hence bad input and not wrong usage.
        EXPECT_EQ(run.code, Cli_Bad_Input);
        EXPECT_NE(run.err.find("Error!!! Check the Ip Address"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Warnings alone leave the exit code at success; an error raises it. The same configuration is
// checked first with one warning and then with two errors added.
TEST_F(Cli, Check_ExitsByTheWorstFindingAndPrintsJsonOnRequest) {
    // The fixture's one Int16 variable reads bytes that no listener writes: a warning.
    Run_Output run = Run({"check", conf_});
    EXPECT_EQ(run.code, Cli_Success) << run.err;
    EXPECT_NE(run.out.find("Warning: EtherCAT Slave row 1 (T, Int16) reads bytes that no enabled "
                           "NMEA 0183 listener writes: bytes 0-1\n  Advice: "),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(run.out.ends_with("0 error(s), 1 warning(s)\n")) << run.out;

    // Adds two enabled rows, both at position 1999. The expected counts are two errors and still
    // one warning, since neither row writes bytes 0-1 that the variable reads.
    ASSERT_TRUE(
        Write_File_Atomic(root_ / "line1" / "NMEA_0183_Set_Access.xml",
                          "<NMEA_0183><NMEA_Listener><row Enable=\"Y\" Serial_Channel=\"RS232\" "
                          "Sentence=\"GGA\" DataField=\"GPS Quality indicator [decimal]\" "
                          "PortOperation=\"None\" SwapAll=\"N\" Swap16=\"N\" Position=\"1999\"/>"
                          "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"GGA\" "
                          "DataField=\"Horizontal dilution of precision [floating point]\" "
                          "PortOperation=\"None\" SwapAll=\"N\" Swap16=\"N\" Position=\"1999\"/>"
                          "</NMEA_Listener></NMEA_0183>")
            .ok());
    run = Run({"check", conf_, "--json"});
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_TRUE(run.out.starts_with("{\n  \"errors\": 2,\n  \"warnings\": 1,")) << run.out;
    EXPECT_NE(run.out.find("\"kind\": \"listener_past_end\""), std::string::npos) << run.out;
    // Findings are the answer of "check" and not a failure of it, so they go to standard output
    // and standard error stays empty.
    EXPECT_TRUE(run.err.empty()) << run.err;

    // "--json" takes no value, so the "1" is left over as a surplus argument.
    EXPECT_EQ(Run({"check", conf_, "--json", "1"}).code, Cli_Wrong_Usage);
    EXPECT_EQ(Run({"check", conf_, "--verbose"}).code, Cli_Wrong_Usage);
}

// Goes from intact banks to a wrong size, a changed byte, a bank number that does not exist and a
// missing file, each with the exit code that belongs to it.
TEST_F(Cli, Dump_DecodesEachBankAndRefusesDamage) {
    ASSERT_EQ(Run({"build", conf_}).code, Cli_Success);
    const auto bin = root_ / "line1" / "bin";
    Run_Output run = Run({"dump", (bin / "bank3.bin").string()});
    EXPECT_EQ(run.code, Cli_Success) << run.err;
    EXPECT_TRUE(run.out.starts_with("bank3.bin: EtherCAT bank, 18475 bytes\n")) << run.out;
    EXPECT_NE(run.out.find("entry 0 name: T\n"), std::string::npos) << run.out;
    run = Run({"dump", (bin / "bank1.bin").string(), "--json", "--bank", "1"});
    EXPECT_EQ(run.code, Cli_Success) << run.err;
    EXPECT_TRUE(run.out.starts_with("{\n  \"bank\": 1,")) << run.out;

    // "--bank 3" counts for more than the name of the file: bank 2 with its 1536 bytes is read as
    // the EtherCAT bank and refused because of its size.
    run = Run({"dump", (bin / "bank2.bin").string(), "--bank", "3"});
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_NE(run.err.find("1536 bytes is not the size of the EtherCAT bank"), std::string::npos)
        << run.err;
    std::string bank1 = Bank("bank1.bin");
    // Changes one byte, at offset 40, and keeps the size at 2048, so only a check of the content
    // can refuse the file.
    bank1[0x28] = '\x0B';
    ASSERT_TRUE(Write_File_Atomic(bin / "bank1.bin", bank1).ok());
    run = Run({"dump", (bin / "bank1.bin").string()});
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_NE(run.err.find("Error! The bank file is damaged: "), std::string::npos) << run.err;
    // Nothing of a damaged bank is printed, so a script that reads the output never gets half a
    // dump.
    EXPECT_TRUE(run.out.empty());

    EXPECT_EQ(Run({"dump", (bin / "bank1.bin").string(), "--bank", "4"}).code, Cli_Wrong_Usage);
    // A file that cannot be read is trouble and not damage; the two have different codes.
    EXPECT_EQ(Run({"dump", (bin / "missing.bin").string()}).code, Cli_Trouble);
}

// Two equal folders give success. A changed device name gives 1, written here as a number because
// that is what diff itself returns for a difference, and a missing side is trouble.
TEST_F(Cli, Diff_ExitsLikeDiff) {
    std::filesystem::copy(root_ / "line1", root_ / "copy");
    const std::string copy = (root_ / "copy").string();
    Run_Output run = Run({"diff", conf_, copy});
    EXPECT_EQ(run.code, Cli_Success) << run.err;
    EXPECT_EQ(run.out, "The device gets the same banks and ESI file.\n");

    ASSERT_TRUE(Write_File_Atomic(root_ / "copy" / "ParGen.xml",
                                  "<Par_Gen><EtherCAT_Slave_Name>Line 2</EtherCAT_Slave_Name>"
                                  "</Par_Gen>")
                    .ok());
    run = Run({"diff", conf_, copy, "--json"});
    EXPECT_EQ(run.code, 1);
    // The changed setting is reported in its own right, and so is its effect on the generated ESI
    // file.
    EXPECT_NE(run.out.find("\"subject\": \"EtherCAT_Slave_Name\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"subject\": \"ESI file\""), std::string::npos) << run.out;

    EXPECT_EQ(Run({"diff", conf_}).code, Cli_Wrong_Usage);
    run = Run({"diff", conf_, (root_ / "nowhere").string()});
    EXPECT_EQ(run.code, Cli_Trouble);
    EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
}

// Both sides as revisions of the repository the current folder lies in, read with git show:
// the working folder's state plays no part.
TEST_F(Cli, Diff_ComparesRevisionsOfAGitRepository) {
    if (!testing::Git_Repository::Git_Available()) {
        GTEST_SKIP() << "git is not installed";
    }
    // A repository of its own, so neither the commits nor the deletions below touch the one the
    // tests may be run from.
    const testing::Git_Repository repo;
    testing::Write_Configuration(repo.path() / "line1", testing::Clean_Listeners,
                                 testing::Clean_Variables);
    // The first commit holds the clean configuration and becomes HEAD~1 once the second one is
    // made.
    repo.Commit();
    // A disabled row above the others: no difference for the device.
    std::vector<testing::Listener_Row> inserted = testing::Clean_Listeners;
    // Inserting in front moves the enabled rows down by one. A comparison by row number would
    // report them as changed; the expected answer is that the device gets the same.
    inserted.insert(inserted.begin(), {"GGA", testing::Utc_Hours, "0", "N"});
    testing::Write_Configuration(repo.path() / "line1", inserted, testing::Clean_Variables);
    repo.Commit();
    // With the folder gone from the working tree, the runs can take their content only from the
    // commits.
    std::filesystem::remove_all(repo.path() / "line1");

    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(repo.path());
    Run_Output run = Run({"diff", "HEAD~1:line1", "HEAD:line1", "--json"});
    // "--" lets the name pass the option parser, but it would still reach git as something that
    // looks like an option. So it has to be refused before git is called.
    const Run_Output refused = Run({"diff", "--", "-HEAD:line1", "HEAD:line1"});
    const Run_Output missing = Run({"diff", "HEAD:line1", "HEAD:line2"});
    std::filesystem::current_path(previous);

    EXPECT_EQ(run.code, Cli_Success) << run.err;
    // The disabled row is not kept quiet: it appears under "not_read" as added, while "same" stays
    // true and "differences" stays empty.
    EXPECT_TRUE(run.out.starts_with("{\n  \"same\": true,\n  \"differences\": [],\n  "
                                    "\"not_read\": [\n    {\"section\": \"listener\", "
                                    "\"change\": \"added\", \"subject\": \"row 1\""))
        << run.out;
    EXPECT_EQ(refused.code, Cli_Trouble);
    EXPECT_NE(refused.err.find("must not start with \"-\""), std::string::npos) << refused.err;
    EXPECT_EQ(missing.code, Cli_Trouble);
    EXPECT_NE(missing.err.find("git cannot show the configuration HEAD:line2/: fatal: "),
              std::string::npos)
        << missing.err;
}

// check, diff and dump share one scheme: 0 clean, 1 findings, a difference or damage, 2 trouble
// (a missing folder, a file that cannot be read or is not well-formed); with --json the trouble
// and the damage come as an error object on standard output too.
// A folder made on Windows, where letter case does not count: check and build say which file is
// not read, naming both names, where the file system tells letter case apart.
TEST_F(Cli, FilesOfTheSetInAnotherLetterCaseAreNamed) {
    const std::filesystem::path conf = root_ / "line1";
    // If the old name still finds the file after the rename, the file system ignores letter case,
    // and there is nothing to warn about.
    std::filesystem::rename(conf / "ParGen.xml", conf / "pargen.xml");
    if (std::filesystem::exists(conf / "ParGen.xml")) {
        GTEST_SKIP() << "this file system does not tell letter case apart";
    }
    std::filesystem::rename(conf / "EtherCAT_Slave.xml", conf / "ETHERCAT_SLAVE.XML");
    // Used as a prefix for both commands, so the two warnings have to come first and in this
    // order: ParGen.xml before EtherCAT_Slave.xml.
    const std::string warnings =
        "Warning: Warning! This file system tells letter case apart, and the configuration has "
        "no file ParGen.xml, but a file of another letter case: pargen.xml\n"
        "  Advice: Rename the file to the name the configuration reads; until then it is not "
        "read.\n"
        "Warning: Warning! This file system tells letter case apart, and the configuration has "
        "no file EtherCAT_Slave.xml, but a file of another letter case: ETHERCAT_SLAVE.XML\n";
    const Run_Output check = Run({"check", conf_});
    EXPECT_EQ(check.code, Cli_Success) << check.err;
    EXPECT_TRUE(check.out.starts_with(warnings)) << check.out;
    // Both warnings are about the names. The one about the variable T is gone, because the file
    // that defines it is no longer read.
    EXPECT_TRUE(check.out.ends_with("0 error(s), 2 warning(s)\n")) << check.out;
    const Run_Output json = Run({"check", conf_, "--json"});
    EXPECT_NE(json.out.find("\"kind\": \"file_letter_case\""), std::string::npos) << json.out;
    const Run_Output build = Run({"build", conf_});
    EXPECT_EQ(build.code, Cli_Success) << build.err;
    // "build" still succeeds, without the settings of these two files. It puts the warnings on
    // standard error, where "check" has them on standard output as part of its answer.
    EXPECT_TRUE(build.err.starts_with(warnings)) << build.err;
}

// Prepares one folder or file for each outcome and runs each case twice, with and without
// "--json", to show that the format changes neither the exit code nor what counts as a failure.
TEST_F(Cli, CheckDiffDump_ShareOneExitCodeScheme) {
    ASSERT_EQ(Run({"build", conf_}).code, Cli_Success);
    const auto bin = root_ / "line1" / "bin";
    // Recursive here, so that the copies also have the banks of the build above.
    std::filesystem::copy(root_ / "line1", root_ / "same",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(root_ / "line1", root_ / "other",
                          std::filesystem::copy_options::recursive);
    // The same variable as in the fixture but with the initial value -3 instead of -2, which is
    // enough to make a difference for the device.
    Write_Text(root_ / "other" / "EtherCAT_Slave.xml",
               "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master><row "
               "Enable=\"Y\" Type=\"Int16\" Length=\"2\" Name=\"T\" InitValue=\"-3\"/>"
               "</EtherCAT_Slave_To_Master></EtherCAT_Slave_Variables></EtherCAT_Slave>");
    std::filesystem::copy(root_ / "line1", root_ / "errors",
                          std::filesystem::copy_options::recursive);
    Write_Text(root_ / "errors" / "EtherCAT_Slave.xml",
               "<?xml version=\"1.0\"?>\n" + Read_File(Fixture / "EtherCAT_Slave.xml").value());
    std::filesystem::copy(root_ / "line1", root_ / "broken",
                          std::filesystem::copy_options::recursive);
    // An unclosed element. For "check" and "diff" this is trouble, code 2, because they cannot
    // form an answer; "build" calls the same kind of file bad input.
    Write_Text(root_ / "broken" / "ParGen.xml", "<Par_Gen>");
    std::string damaged = Bank("bank1.bin");
    damaged[0x28] = '\x0B';
    Write_Text(root_ / "damaged.bin", damaged);
    // Ten bytes match no bank, so the file can be read but is damaged: code 1 and not 2.
    Write_Text(root_ / "short.bin", "1234567890");
    const std::string line1 = conf_;
    const std::string nowhere = (root_ / "nowhere").string();
    const auto at = [this](const char* name) { return (root_ / name).string(); };
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const std::vector<Case> cases = {
        {{"check", line1}, Cli_Success}, // a warning at most
        {{"check", at("errors")}, Cli_Bad_Input},
        {{"check", at("broken")}, Cli_Trouble},
        {{"check", nowhere}, Cli_Trouble},
        {{"diff", line1, at("same")}, Cli_Success},
        {{"diff", line1, at("other")}, Cli_Bad_Input},
        {{"diff", line1, at("broken")}, Cli_Trouble},
        {{"diff", nowhere, line1}, Cli_Trouble},
        {{"dump", (bin / "bank1.bin").string()}, Cli_Success},
        {{"dump", at("damaged.bin")}, Cli_Bad_Input},
        {{"dump", at("short.bin")}, Cli_Bad_Input},
        {{"dump", at("missing.bin")}, Cli_Trouble},
        {{"dump", at("same")}, Cli_Trouble},
    };
    for (const Case& c : cases) {
        for (const bool json : {false, true}) {
            std::vector<std::string> args = c.args;
            if (json) {
                args.push_back("--json");
            }
            std::string joined;
            for (const auto& a : args) {
                joined += " " + a;
            }
            SCOPED_TRACE("arguments:" + joined);
            const Run_Output run = Run(args);
            EXPECT_EQ(run.code, c.code) << run.err;
            // Code 1 means different things: for "check" and "diff" it is an answer, so standard
            // error stays empty, while for "dump" it means damage, which is a failure. So "check"
            // on "errors" must be quiet, and "dump" on "damaged.bin" must not be.
            const bool failed = c.code == Cli_Trouble || (args[0] == "dump" && c.code != 0);
            EXPECT_EQ(run.err.empty(), !failed) << run.err;
            if (json) {
                EXPECT_TRUE(run.out.starts_with("{\n") || run.out.starts_with("{\"error\": \""))
                    << run.out;
                // The error object has to appear exactly when the run failed. A script can then
                // tell an answer from a failure by the first key.
                EXPECT_EQ(run.out.starts_with("{\"error\": \"Error! "), failed) << run.out;
                EXPECT_TRUE(run.out.ends_with("}\n")) << run.out;
            } else if (failed) {
                // Without "--json" a failure leaves standard output empty, so nothing can be
                // mistaken for a result.
                EXPECT_TRUE(run.out.empty()) << run.out;
            }
        }
    }
}

// Exports the variables, imports them again and checks that the settings file no longer changes;
// then a value that does not fit must be refused without touching that file.
TEST_F(Cli, ExportImport_RoundTripAndRefusal) {
    const auto csv = root_ / "variables.csv";
    const auto file = root_ / "line1" / "EtherCAT_Slave.xml";
    ASSERT_EQ(Run({"export", conf_, "ethercat", csv.string()}).code, Cli_Success);
    EXPECT_EQ(Read_File(csv).value(),
              "Enable,Type,Length,Name,InitValue,Position,BitStart,Mnemonic\r\n"
              "Y,Int16,2,T,-2,0,0,\r\n");
    // The first import writes the file as the editor does; from then on it stays as it is.
    ASSERT_EQ(Run({"import", conf_, "ethercat", csv.string()}).code, Cli_Success);
    // Taken after the first import and not from the fixture, because that import may lay out the
    // file differently without changing its meaning.
    const std::string before = Read_File(file).value();
    ASSERT_EQ(Run({"export", conf_, "ethercat", csv.string()}).code, Cli_Success);
    Run_Output run = Run({"import", conf_, "ethercat", csv.string()});
    EXPECT_EQ(run.code, Cli_Success) << run.err;
    EXPECT_EQ(Read_File(file).value(), before);

    // 40000 lies above 32767, the largest value of an Int16. The header counts as row 1, so the
    // message names row 2, and InitValue is the fifth column.
    ASSERT_TRUE(Write_File_Atomic(csv, "Enable,Type,Length,Name,InitValue,Position,BitStart,"
                                       "Mnemonic\r\nY,Int16,2,T,40000,0,0,\r\n")
                    .ok());
    run = Run({"import", conf_, "ethercat", csv.string()});
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_TRUE(run.err.starts_with("vellicor-cli: Error in CSV row 2, column 5 (InitValue): "))
        << run.err;
    EXPECT_EQ(Read_File(file).value(), before);

    // "profinet" is not one of the tables that can be exported, so this is wrong usage and not bad
    // input.
    EXPECT_EQ(Run({"export", conf_, "profinet", csv.string()}).code, Cli_Wrong_Usage);
    EXPECT_EQ(Run({"import", conf_, "nmea"}).code, Cli_Wrong_Usage);
}

TEST_F(Cli, Report_WritesOneWellFormedPage) {
    const auto out = root_ / "line1.html";
    // The trailing slash leaves the path without a last name; the title must still say "line1".
    const Run_Output run = Run({"report", conf_ + "/", out.string()});
    EXPECT_EQ(run.code, Cli_Success) << run.err;
    pugi::xml_document document;
    // The XML parser is stricter than a browser: an unclosed tag or a bare ampersand in the page
    // would make the load fail.
    ASSERT_TRUE(document.load_file(out.c_str()));
    EXPECT_STREQ(document.child("html").child("head").child_value("title"),
                 "Configuration report: line1");
    EXPECT_TRUE(document.select_node("//svg"));

    EXPECT_EQ(Run({"report", conf_, (root_ / "missing" / "x.html").string()}).code, Cli_Bad_Input);
    EXPECT_EQ(Run({"report", conf_}).code, Cli_Wrong_Usage);
}

// Messages come from the language file that the settings beside the program select, also when the
// command fails early.
TEST_F(Cli, MessagesFollowTheConfiguratorsLanguage) {
    // Names the language "Test", which leads to the file Test.lng in the folder LANGUAGE.
    Write_Text(root_ / "program" / "Vellicor.xml",
               "<Conf_Settings><lastlang><language>Test</language></lastlang></Conf_Settings>");
    std::filesystem::create_directories(root_ / "program" / "LANGUAGE");
    // Holds just the one text that this test looks at.
    Write_Text(root_ / "program" / "LANGUAGE" / "Test.lng",
               "STR1200 = Fehler! Den Konfigurationsordner gibt es nicht: \r\n");
    const std::string missing = (root_ / "nowhere").string();
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {{{"check", missing}, Cli_Trouble},
                 {{"update", missing, "--ip", "127.0.0.1"}, Cli_Nothing_Sent}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Run_Output run = Run(c.args);
        EXPECT_EQ(run.code, c.code);
        // The entry in the file ends with a blank after the colon, while the message has none: the
        // path follows the colon directly, so blanks at the end of a line are not part of the
        // text.
        EXPECT_EQ(run.err,
                  "vellicor-cli: Fehler! Den Konfigurationsordner gibt es nicht:" + missing + "\n");
    }
}

// A standard output that takes nothing (a full disk, a closed pipe) is a failure.
TEST_F(Cli, UnwritableStandardOutput_IsAFailure) {
    // The buffer has no room of its own, so each character goes to overflow(), which reports the
    // end of the file. The stream then marks itself as bad, as it would on a full disk.
    struct Refusing_Buffer : std::streambuf {
        int overflow(int) override { return traits_type::eof(); }
    } refusing;
    // "--help" is expected to give bad input and "check" trouble, since for "check" the lower code
    // would be read as findings.
    for (const auto& [args, code] : Unwritable_Output_Cases()) {
        SCOPED_TRACE(args[0]);
        std::istringstream in;
        std::ostream out(&refusing);
        std::ostringstream err;
        EXPECT_EQ(Run_Cli(args, root_ / "program", in, out, err), code);
        EXPECT_TRUE(err.str().ends_with("Error! The file cannot be written: standard output\n"))
            << err.str();
    }
}

#if defined(_WIN32)
// The "\\?\" form of the configuration folder reads and writes the folder itself.
TEST_F(Cli, LongFormOfTheFolderIsTheFolder) {
    // Once the escapes are resolved, the literal is the prefix of two backslashes, a question mark
    // and a backslash.
    const std::string long_form = "\\\\?\\" + conf_;
    const Run_Output plain = Run({"check", conf_});
    const Run_Output other = Run({"check", long_form});
    EXPECT_EQ(other.code, plain.code);
    EXPECT_EQ(other.out, plain.out);
    ASSERT_EQ(Run({"esi", conf_, (root_ / "plain.xml").string()}).code, Cli_Success);
    ASSERT_EQ(Run({"esi", long_form, (root_ / "long.xml").string()}).code, Cli_Success);
    EXPECT_EQ(Read_File(root_ / "long.xml").value(), Read_File(root_ / "plain.xml").value());
    // Names the configuration's own file in capitals and with a dot at the end. Ordinary Windows
    // paths drop such a dot, so the guard must see this as the same file, also in the long form.
    const Run_Output refused = Run({"esi", long_form, long_form + "\\ETHERCAT_SLAVE.XML."});
    EXPECT_EQ(refused.code, Cli_Bad_Input) << refused.err;
    ASSERT_EQ(Run({"build", long_form}).code, Cli_Success);
    // Bank reads through the plain path, so this shows that the build through the long form landed
    // in the same folder.
    EXPECT_FALSE(Bank("bank1.bin").empty());
}
#endif

#if !defined(_WIN32) // fork, rlimits and /dev/full
// The real program as a shell runs it: its exit status and standard error, standard output on
// `out_device`, files limited to `file_size_limit` bytes (ulimit -f), and SIGXFSZ at its
// default (ending the program), as a login shell leaves it.
struct Process_Output {
    // The raw value from waitpid, or -1 without a pipe. It has to be taken apart with WIFEXITED
    // and WEXITSTATUS and is not the exit code itself.
    int status;
    std::string err;
};

// Forks, prepares the child's signal, limits and streams, and then replaces it with the program;
// meanwhile the parent collects standard error. These settings must be made in the child, as they
// would otherwise hit the test process too. Exit codes 98 and 99 mean that the program never
// started, so a test that compares codes fails and does not take them for the program's own.
Process_Output Run_Program(const std::vector<std::string>& args, const char* out_device,
                           rlim_t file_size_limit = RLIM_INFINITY, const char* preload = nullptr) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        return {-1, "no pipe"};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // A signal that is ignored stays ignored across exec. Without the reset the child could
        // inherit that from the test process, and the test would not show how the program itself
        // deals with the signal.
        std::signal(SIGXFSZ, SIG_DFL);
        // Sets the soft and the hard limit alike, so the program cannot raise its own limit again.
        const rlimit limit{file_size_limit, file_size_limit};
        const int out = ::open(out_device, O_WRONLY);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || out < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(pipe_fds[1], STDERR_FILENO) < 0) {
            ::_exit(99);
        }
        ::close(pipe_fds[0]);
        if (preload != nullptr) {
            ::setenv("LD_PRELOAD", preload, 1);
            // A sanitized program takes a library loaded before its runtime.
            const char* asan = std::getenv("ASAN_OPTIONS");
            // Appends to the options that are already set and does not replace them. If none are
            // set, the text starts with the colon that separates options.
            const std::string options = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        }
        // execv wants pointers that are not const but does not write through them, so the casts
        // are sound. The strings belong to args, which outlives the call.
        std::vector<char*> argv{const_cast<char*>(VELLICOR_CLI)};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        ::execv(VELLICOR_CLI, argv.data());
        ::_exit(98);
    }
    ::close(pipe_fds[1]);
    // Read to the end before the wait: a child that fills the pipe would block until someone
    // reads, and a parent already waiting for it would never do so. The loop ends once every write
    // end is closed, which is why the parent closes its own first.
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        err.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {status, err};
}

// The limit of 1000 bytes is below the smallest bank, which has 1536, so no bank can be written in
// full. The program has to report that as an ordinary write error and keep the old set.
TEST_F(Cli, RealProgram_AFileSizeLimitBelowOneBankIsAWriteError) {
    ASSERT_EQ(Run({"build", conf_}).code, Cli_Success);
    // Changes a setting, so that a bank replaced in spite of the limit would differ from the old
    // one.
    ASSERT_TRUE(Write_File_Atomic(root_ / "line1" / "ParGen.xml",
                                  "<Par_Gen><EtherCAT_Slave_Name>Line 2</EtherCAT_Slave_Name>"
                                  "</Par_Gen>")
                    .ok());
    const std::string bank1 = Bank("bank1.bin");
    const Process_Output run = Run_Program({"build", conf_}, "/dev/null", 1000);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. A normal exit
    // shows that the program has dealt with the signal and gets EFBIG from the write instead.
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
    EXPECT_EQ(WEXITSTATUS(run.status), Cli_Bad_Input);
    EXPECT_NE(run.err.find("Error! The file cannot be written: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::strerror(EFBIG)), std::string::npos) << run.err;
    EXPECT_EQ(Bank("bank1.bin"), bank1);
}

#if defined(VELLICOR_LISTING_FAULT_SHIM)
// A disk that fails while a set folder is listed: a build still places its known files, and a
// set cut off before that is never read or reported as built while its new files cannot be
// listed; the journal stays until they can.
TEST_F(Cli, RealProgram_ASetFolderThatCannotBeListedIsNeverTakenAsComplete) {
    const std::filesystem::path bin = root_ / "line1" / "bin";
    ASSERT_EQ(Run({"build", conf_}).code, Cli_Success);
    Write_Text(bin / "notes.txt", "mine"); // the set is moved file by file under its journal
    const std::string old_bank1 = Bank("bank1.bin");
    ASSERT_TRUE(Write_File_Atomic(root_ / "line1" / "ParGen.xml",
                                  "<Par_Gen><EtherCAT_Slave_Name>Line 2</EtherCAT_Slave_Name>"
                                  "</Par_Gen>")
                    .ok());
    // First case: the listing fails, but the build knows its own files by name, so it succeeds and
    // clears its journal.
    Process_Output run =
        Run_Program({"build", conf_}, "/dev/null", RLIM_INFINITY, VELLICOR_LISTING_FAULT_SHIM);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), Cli_Success) << run.err;
    EXPECT_NE(Bank("bank1.bin"), old_bank1);
    EXPECT_FALSE(std::filesystem::exists(bin / ".vlc-set.journal"));

    // A writer that died after its journal and the first rename.
    const std::string set_name = ".vlc4294967-7.set";
    std::filesystem::create_directory(root_ / "line1" / set_name);
    Write_Text(root_ / "line1" / set_name / "bank2.bin", "new2");
    Write_Text(bin / "bank1.bin", "new1");
    Write_Text(bin / ".vlc-set.journal", set_name + "\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"check", conf_},
                                                 {"dump", (bin / "bank1.bin").string()},
                                                 {"build", conf_}}) {
        SCOPED_TRACE(args[0]);
        run = Run_Program(args, "/dev/null", RLIM_INFINITY, VELLICOR_LISTING_FAULT_SHIM);
        ASSERT_TRUE(WIFEXITED(run.status));
        // All three commands give the same code here, although "check" and "dump" normally call an
        // unreadable input trouble.
        EXPECT_EQ(WEXITSTATUS(run.status), Cli_Bad_Input);
        EXPECT_NE(run.err.find("the new files of the set cannot be listed: " +
                               std::string(std::strerror(EIO))),
                  std::string::npos)
            << run.err;
        // The journal is the only sign that the set is incomplete. If a failed run removed it, the
        // next one would take the mix of old and new banks for a finished set.
        EXPECT_TRUE(std::filesystem::exists(bin / ".vlc-set.journal"));
    }
    // Without the preloaded library the listing works again, and even a command that only reads
    // finishes the move first. The exit code is not checked, since the four bytes of "new2" are no
    // valid bank.
    run = Run_Program({"dump", (bin / "bank2.bin").string()}, "/dev/null");
    EXPECT_EQ(Bank("bank2.bin"), "new2"); // completed before it was read
    EXPECT_FALSE(std::filesystem::exists(bin / ".vlc-set.journal"));
}
#endif

// "esi CONFIG /dev/stdout | head": the file written into the pipe, as "esi CONFIG -" writes it.
TEST_F(Cli, RealProgram_WritesIntoAPipeNamedAsDevStdout) {
    // Standard error is joined to the output, so an error message would show up in the comparison.
    // "head" makes the program's output a pipe, and its limit of 2,000,000 bytes is meant to lie
    // above the size of the file, so that nothing is cut off.
    const std::string command =
        std::string(VELLICOR_CLI) + " esi '" + conf_ + "' /dev/stdout 2>&1 | head -c 2000000";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    // The status is that of the last command in the pipeline, "head"; whether the program itself
    // did well shows in the text compared next.
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(out, Run({"esi", conf_, "-"}).out);
    EXPECT_TRUE(out.starts_with("<?xml")) << out.substr(0, 200);
}

TEST_F(Cli, RealProgram_AFullStandardOutputIsAFailure) {
    // The same cases as with the refusing stream buffer, this time through the real standard
    // output of a process.
    for (const auto& [args, code] : Unwritable_Output_Cases()) {
        SCOPED_TRACE(args[0]);
        // A first run with an output that accepts everything shows that the program starts and
        // ends normally with these arguments.
        ASSERT_TRUE(WIFEXITED(Run_Program(args, "/dev/null").status));
        // Each write to /dev/full fails as on a full disk. Output is often buffered, so the error
        // may show only at the flush, and the program has to check that as well before it picks
        // its exit code.
        const Process_Output run = Run_Program(args, "/dev/full");
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(WEXITSTATUS(run.status), code);
        EXPECT_TRUE(run.err.ends_with("Error! The file cannot be written: standard output\n"))
            << run.err;
    }
}
#endif

} // namespace
} // namespace vellicor

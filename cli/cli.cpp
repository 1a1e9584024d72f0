#include "cli/cli.hpp"

#include "app/app_state.hpp"
#include "app/configurations.hpp"
#include "app/settings.hpp"
#include "app/start_up.hpp"
#include "audit/consistency_check.hpp"
#include "audit/json_text.hpp"
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "cli/cli_command.hpp"
#include "image/image_build.hpp"

#include <algorithm>
#include <optional>
#include <system_error>
#include <variant>

namespace vellicor {
namespace {

struct Option_Rule {
    std::string_view name;
    bool takes_value = true;
    bool required = true;
    std::string_view values = {}; // the values it takes, as the usage shows them ("0|1|2")
};

// True when `value` is one of the "|"-separated `values`; any value is when there are none.
bool One_Of(std::string_view value, std::string_view values) {
    if (values.empty()) {
        return true;
    }
    for (std::size_t start = 0;;) {
        const std::size_t bar = values.find('|', start);
        if (values.substr(start, bar - start) == value) {
            return true;
        }
        if (bar == std::string_view::npos) {
            return false;
        }
        start = bar + 1;
    }
}

struct Subcommand {
    std::string_view name;
    std::vector<std::string_view> positionals; // their names, as the usage shows them
    std::vector<Option_Rule> options;
    int (*run)(const Cli_Invocation&, Cli_Io&);
    // The positional that names a file the subcommand writes, which must never be one of the
    // own files of the configuration the first positional names.
    std::optional<std::size_t> out_file = std::nullopt;
    // The first positional is a bank file, whose folder holds the set it belongs to.
    bool reads_bank_file = false;
};

constexpr Option_Rule Json_Flag{"--json", false, false};

// The dispatch table: one line per subcommand.
const std::vector<Subcommand>& Subcommands() {
    static const std::vector<Subcommand> subcommands = {
        {"build", {"CONFIG_DIR"}, {}, Run_Build},
        {"esi", {"CONFIG_DIR", "OUT_FILE"}, {}, Run_Esi, 1},
        {"script",
         {"CONFIG_DIR", "OUT_FILE"},
         {{"--ip"}, {"--option", true, true, "0|1|2"}, {"--read-back", true, true, "0|1"}},
         Run_Script,
         1},
        {"update",
         {"CONFIG_DIR"},
         {{"--ip", true, false},
          {"--ips", true, false},
          {"--option", true, false, "0|1|2"},
          {"--read-back", true, false, "0|1"}},
         Run_Update},
        {"check", {"CONFIG_DIR"}, {Json_Flag}, Run_Check},
        {"dump", {"FILE"}, {{"--bank", true, false, "1|2|3"}, Json_Flag}, Run_Dump, {}, true},
        {"diff", {"CONFIG_A", "CONFIG_B"}, {Json_Flag}, Run_Diff},
        {"export", {"CONFIG_DIR", "nmea|ethercat", "OUT.csv"}, {}, Run_Export, 2},
        {"import", {"CONFIG_DIR", "nmea|ethercat", "IN.csv"}, {}, Run_Import},
        {"report", {"CONFIG_DIR", "OUT_FILE"}, {}, Run_Report, 1},
    };
    return subcommands;
}

// Ends the options: every argument after it is a name, even one that starts with "-".
constexpr std::string_view End_Of_Options = "--";

bool Asks_For_Help(std::span<const std::string> args) {
    const auto end = std::find(args.begin(), args.end(), End_Of_Options);
    return std::any_of(args.begin(), end,
                       [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

struct Parsed {
    const Subcommand* subcommand = nullptr;
    Cli_Invocation invocation;
};

// Parses the arguments; the text is what is wrong when they do not fit the interface.
std::variant<Parsed, std::string> Parse(std::span<const std::string> args) {
    if (args.empty()) {
        return std::string("no subcommand given");
    }
    Parsed parsed;
    for (const Subcommand& s : Subcommands()) {
        if (args[0] == s.name) {
            parsed.subcommand = &s;
        }
    }
    if (parsed.subcommand == nullptr) {
        return "unknown subcommand '" + Quoted_Input(args[0]) + "'";
    }
    const Subcommand& s = *parsed.subcommand;
    Cli_Invocation& invocation = parsed.invocation;
    bool options_ended = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!options_ended && arg == End_Of_Options) {
            options_ended = true;
            continue;
        }
        // "-" alone stays a name; any other dash text is an option, so that a mistyped flag is
        // never taken for a folder.
        if (options_ended || !arg.starts_with('-') || arg == "-") {
            invocation.positionals.push_back(arg);
            continue;
        }
        const Option_Rule* rule = nullptr;
        for (const Option_Rule& option : s.options) {
            rule = arg == option.name ? &option : rule;
        }
        if (rule == nullptr) {
            return "unknown option '" + Quoted_Input(arg) + "' for " + std::string(s.name);
        }
        if (invocation.options.contains(arg)) {
            return "option '" + arg + "' given twice";
        }
        if (rule->takes_value && i + 1 >= args.size()) {
            return "option '" + arg + "' needs a value";
        }
        const std::string value = rule->takes_value ? args[++i] : std::string{};
        if (!One_Of(value, rule->values)) {
            return arg + " takes " + std::string(rule->values) + ", not '" + Quoted_Input(value) +
                   "'";
        }
        invocation.options.emplace(arg, value);
    }
    if (invocation.positionals.size() != s.positionals.size()) {
        std::string names;
        for (const std::string_view name : s.positionals) {
            names += " " + std::string(name);
        }
        return std::string(s.name) + " takes" + names;
    }
    for (const Option_Rule& option : s.options) {
        if (option.required && !invocation.options.contains(option.name)) {
            return "option '" + std::string(option.name) + "' is missing";
        }
    }
    return parsed;
}

// The bank sets that the subcommand reads or replaces: the "bin" folder of every configuration
// folder it names, the folder of the bank file it dumps.
std::vector<std::filesystem::path> Bank_Sets_Of(const Parsed& run) {
    std::vector<std::filesystem::path> sets;
    const std::vector<std::string>& given = run.invocation.positionals;
    if (run.subcommand->reads_bank_file) {
        sets.push_back(Full_Path(Utf8_Path(given[0])).parent_path());
    }
    for (std::size_t i = 0; i < run.subcommand->positionals.size(); ++i) {
        if (run.subcommand->positionals[i].starts_with("CONFIG")) {
            if (const Result<std::filesystem::path> folder = Config_Folder(given[i])) {
                sets.push_back(Join_Path(folder.value(), Bin_Folder_Name));
            }
        }
    }
    return sets;
}

// Messages and reports in the language the configurator beside this program uses; nothing of
// its workspace is created.
Lang_Strings Configurator_Strings(const std::filesystem::path& program_dir) {
    App_State state;
    if (!program_dir.empty()) {
        state.Exe_Dir = program_dir;
        state.Language_Dir = Join_Path(program_dir, Language_Folder_Name);
        (void)Load_Setting(state); // an unreadable settings file leaves English
        Load_State_Language(state);
    }
    return state.Lang_Strings;
}

int Run_Parsed(std::span<const std::string> args, const std::filesystem::path& program_dir,
               Cli_Io& io) {
    if (Asks_For_Help(args)) {
        io.out << Cli_Usage();
        return Cli_Success;
    }
    if (args.size() == 1 && args[0] == "--version") {
        io.out << "vellicor-cli " << SW_Version_Text << "\n";
        return Cli_Success;
    }
    auto parsed = Parse(args);
    if (const std::string* problem = std::get_if<std::string>(&parsed)) {
        return Usage_Error(*problem, io);
    }
    Parsed& run = std::get<Parsed>(parsed);
    run.invocation.program_dir = program_dir;
    io.strings = Configurator_Strings(program_dir);
    if (const std::optional<std::size_t> out = run.subcommand->out_file) {
        // A folder that is not there is the subcommand's to report.
        const Result<std::filesystem::path> folder = Config_Folder(run.invocation.positionals[0]);
        if (folder) {
            if (const Status own = Refuse_Configuration_File(
                    folder.value(), program_dir, Utf8_Path(run.invocation.positionals[*out]));
                !own) {
                return Report_Failure(own.error(), io);
            }
        }
    }
    // A set replacement that was cut off is completed before anything reads the set; a set that
    // cannot be made whole is not read at all.
    for (const std::filesystem::path& set : Bank_Sets_Of(run)) {
        if (const Status completed = Complete_File_Set(set); !completed) {
            return Report_Failure(completed.error(), io);
        }
    }
    return run.subcommand->run(run.invocation, io);
}

} // namespace

std::string Cli_Invocation::Value(std::string_view option, std::string fallback) const {
    const auto found = options.find(option);
    return found == options.end() ? fallback : found->second;
}

int Report_Failure(const Failure& failure, Cli_Io& io) {
    io.err << Compose_Message(failure, io.strings) << "\n";
    return Cli_Bad_Input;
}

int Report_Failure_Json(const Failure& failure, bool json, int exit_code, Cli_Io& io) {
    const std::string message = Compose_Message(failure, io.strings);
    io.err << message << "\n";
    if (json) {
        io.out << "{\"error\": " << Json_String(message) << "}\n";
    }
    return exit_code;
}

int Usage_Error(std::string_view problem, Cli_Io& io) {
    io.err << "vellicor-cli: " << problem << "\n" << Cli_Usage();
    return Cli_Wrong_Usage;
}

Result<std::filesystem::path> Config_Folder(const std::string& text) {
    // Resolved once by the system, so that a share or a "\\?\" path keeps its meaning; the
    // update script names this full path; without a trailing separator, so that its last part
    // names the configuration.
    const std::filesystem::path full = Full_Path(Utf8_Path(text));
    if (Path_Missing(full)) {
        return Failure::Text(Msg_Conf_Folder_Missing).literal(text);
    }
    if (!Folder_Exists(full)) {
        return Failure::Text(Msg_Project_Not_Valid).literal(": " + text);
    }
    return full;
}

Cli_Update_Choice Update_Choice_Of(const Cli_Invocation& invocation) {
    return {invocation.Value("--option", "0")[0] - '0', invocation.Value("--read-back") == "1"};
}

Result<Ipv4_Address> Ip_Option(const Cli_Invocation& invocation) {
    const std::string text = invocation.Value("--ip");
    const std::optional<Ipv4_Address> address = Parse_Ipv4_Text(text);
    if (!address) {
        return Failure::Text(Msg_Check_Ip_Address).literal(": '" + Quoted_Input(text) + "'");
    }
    return *address;
}

void Warn_Of_Check_Errors(const std::filesystem::path& folder, Cli_Io& io) {
    const Image_Sources files = Image_Sources_Of(folder);
    const std::vector<Finding> letter_case = File_Letter_Case_Findings(files);
    io.err << Findings_Text(letter_case, io.strings);
    const Result<std::vector<Finding>> findings =
        Check_Configuration_Files(files, User_Decimal_Separator());
    if (!findings) {
        return;
    }
    std::vector<Finding> errors;
    std::copy_if(findings.value().begin(), findings.value().end(), std::back_inserter(errors),
                 [](const Finding& f) { return f.Level == Severity::Error; });
    if (!errors.empty()) {
        io.err << io.strings[Msg_Severity_Warning] << ": " << io.strings[Msg_Prebuild_Errors]
               << "\n"
               << Findings_Text(errors, io.strings);
    }
}

std::string Cli_Usage() {
    return "Usage:\n"
           "  vellicor-cli build CONFIG_DIR\n"
           "  vellicor-cli esi CONFIG_DIR OUT_FILE\n"
           "  vellicor-cli script CONFIG_DIR OUT_FILE --ip A.B.C.D --option 0|1|2 --read-back 0|1\n"
           "  vellicor-cli update CONFIG_DIR --ip A.B.C.D [--option 0|1|2] [--read-back 0|1]\n"
           "  vellicor-cli update CONFIG_DIR --ips FILE [--option 0|1|2] [--read-back 0|1]\n"
           "  vellicor-cli check CONFIG_DIR [--json]\n"
           "  vellicor-cli dump FILE [--bank 1|2|3] [--json]\n"
           "  vellicor-cli diff CONFIG_A|REV:PATH CONFIG_B|REV:PATH [--json]\n"
           "  vellicor-cli export CONFIG_DIR nmea|ethercat OUT.csv\n"
           "  vellicor-cli import CONFIG_DIR nmea|ethercat IN.csv\n"
           "  vellicor-cli report CONFIG_DIR OUT_FILE\n"
           "  vellicor-cli --help | -h\n"
           "  vellicor-cli --version\n"
           "\n"
           "  Options may stand anywhere after the subcommand; after -- every argument is a name,\n"
           "  also one that starts with -. No OUT_FILE may be a file of CONFIG_DIR itself\n"
           "  (ParGen.xml, NMEA_0183_Set_Access.xml, EtherCAT_Slave.xml, anything in bin,\n"
           "  .vlc-set.lock) or one the update uses beside this program (Ethernet_Update.xml,\n"
           "  Ethernet_Update.lock, Ethernet_Update.exe, MASTER/Img4512A.sim).\n"
           "\n"
           "  build    compiles the configuration folder CONFIG_DIR and writes\n"
           "           CONFIG_DIR/bin/bank1.bin, bank2.bin and bank3.bin; the errors check\n"
           "           finds are shown as a warning on standard error first; refused while an\n"
           "           updater beside this program runs, as script is\n"
           "  esi      writes the EtherCAT Slave Information file of CONFIG_DIR to OUT_FILE\n"
           "  script   writes the updater's operation script for CONFIG_DIR to OUT_FILE; it names\n"
           "           MASTER/Img4512A.sim beside this program and the bank files of\n"
           "           CONFIG_DIR/bin\n"
           "           --ip A.B.C.D      the device's IPv4 address: four decimal octets 0 to 255\n"
           "                             without leading zeros\n"
           "           --option 0|1|2    0 Firmware + Configuration, 1 Firmware, 2 Configuration\n"
           "           --read-back 0|1   1 lets the updater read the written data back\n"
           "  update   builds the banks of CONFIG_DIR once (as build does), then updates each\n"
           "           device in turn: checks that it answers the echo, writes "
           "Ethernet_Update.xml\n"
           "           beside this program and runs Ethernet_Update.exe beside it; a table of\n"
           "           the results on standard output, progress on standard error; while\n"
           "           an updater that any run started still runs, nothing is built or sent\n"
           "           --ip A.B.C.D      one device (as for script)\n"
           "           --ips FILE        one address per line (FILE - reads standard input);\n"
           "                             blank lines and lines starting with # are skipped;\n"
           "                             every line is checked first\n"
           "           --option, --read-back as for script; defaults 0 and 0\n"
           "  check    reports every inconsistency of the internal data array (overlapping or\n"
           "           too long listeners, variables that read no or part of a field) and what\n"
           "           the build would refuse or skip, each with its severity and advice;\n"
           "           exit code 0 when there are warnings at most, 1 when there is an error\n"
           "           --json            the findings as JSON on standard output\n"
           "  dump     decodes bank1.bin, bank2.bin or bank3.bin (recognised by its size) into\n"
           "           its fields with their offsets, and verifies the checksum, the records,\n"
           "           the entry count and the name addresses; exit code 1 when it is damaged\n"
           "           or no bank file\n"
           "           --bank 1|2|3      decode the file as this bank\n"
           "           --json            the fields as JSON on standard output\n"
           "  diff     compares two configurations as the device sees them: settings, listener\n"
           "           rows and variables added, removed or changed (rows paired by what\n"
           "           they compile to, only the changed fields, decoded), the fields of the\n"
           "           banks and the line of the ESI file that differ; what the device never\n"
           "           reads (rows that are not compiled, DNS addresses with DNS off, the\n"
           "           gateway with the gateway off) under its own heading; exit code 0 when\n"
           "           the banks and the ESI file are the same, 1 when they differ. CONFIG_A\n"
           "           or CONFIG_B may be REV:PATH, a folder in a revision of the git\n"
           "           repository of the current folder, read with git show\n"
           "           --json            the differences as JSON on standard output, their\n"
           "                             values as fields\n"
           "  export   writes the listener table (nmea) or the Slave To Master table (ethercat)\n"
           "           as CSV (RFC 4180, UTF-8, a header row naming the file's attributes)\n"
           "  import   replaces that table from such a CSV file with the editor's checks and\n"
           "           recomputed EtherCAT positions; the first refused cell is reported with\n"
           "           its row and column, and then nothing is written\n"
           "  report   writes one self-contained HTML page for the commissioning file: the\n"
           "           settings, both tables, the check's findings and a picture of the\n"
           "           internal data array\n"
           "\n"
           "Exit codes: 0 success, 1 bad input (nothing is written), a device that update did\n"
           "not update, or standard output that cannot be written, 2 wrong usage. check, diff\n"
           "and dump: 0 clean, 1 findings, a difference or damage, 2 trouble (a missing folder,\n"
           "a file that cannot be read or is not well-formed) or wrong usage; with --json,\n"
           "trouble prints {\"error\": ...}.\n";
}

int Run_Cli(std::span<const std::string> args, const std::filesystem::path& program_dir,
            std::istream& in, std::ostream& out, std::ostream& err,
            const Cli_Update_Seams& update_seams) {
    Cli_Io io{in, out, err, {}, update_seams};
    const int code = Run_Parsed(args, program_dir, io);
    // A full disk or a closed pipe behind standard output is a failure like any other; for the
    // commands whose 1 means findings it is trouble, since their answer was not delivered.
    out.flush();
    if (!out) {
        Report_Failure(Failure::Text(Msg_File_Not_Writable).literal("standard output"), io);
        const bool findings_scheme =
            !args.empty() && (args[0] == "check" || args[0] == "diff" || args[0] == "dump");
        return findings_scheme ? Cli_Trouble : code == Cli_Success ? Cli_Bad_Input : code;
    }
    return code;
}

} // namespace vellicor

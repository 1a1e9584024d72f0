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
#include "image/bank_files.hpp"
#include "image/image_build.hpp"
#include "update/device_update.hpp"
#include "update/update_script.hpp"

#include <algorithm>
#include <optional>
#include <system_error>
#include <variant>

namespace vellicor {
namespace {

// One option a subcommand accepts. The defaults describe the strictest kind, so {"--ip"} alone
// means a mandatory option with a free value, and optional options or flags must say so.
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
        // At the last alternative bar is npos, and the huge count is cut at the end of the text.
        // With "0|1|2" and the value "1", the first pass compares "0", the second starts at 2 and
        // compares "1". An empty value matches no alternative here, which lets callers read the
        // first character of an accepted one.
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
    std::vector<std::string_view> positionals = {}; // their names, as the usage shows them
    std::vector<Option_Rule> options = {};
    int (*run)(const Cli_Invocation&, Cli_Io&) = nullptr;
    // The positional that names a file the subcommand writes, which must never be one of the
    // own files of the configuration the first positional names.
    std::optional<std::size_t> out_file = std::nullopt;
    // The first positional is a bank file, whose folder holds the set it belongs to.
    bool reads_bank_file = false;
    std::size_t optional_positionals = 0;        // how many of the last positionals may be left out
    bool repeats_last = false;                   // the last positional may be given again and again
    std::vector<std::string_view> synopsis = {}; // the forms of its arguments, one usage line each
    std::string_view help = {};                  // what it does, its options and its exit codes
};

constexpr Option_Rule Json_Flag{"--json", false, false};
constexpr Option_Rule Update_Option_Rule{"--option", true, false, "0|1|2"};
constexpr Option_Rule Read_Back_Rule{"--read-back", true, false, "0|1"};

// The dispatch table: one entry per subcommand, with its help.
const std::vector<Subcommand>& Subcommands() {
    static const std::vector<Subcommand> subcommands = {
        {.name = "build",
         .positionals = {"CONFIG_DIR"},
         .options = {{"--checked", false, false}},
         .run = Run_Build,
         .synopsis = {"CONFIG_DIR [--checked]"},
         .help = "compiles the configuration folder CONFIG_DIR and writes\n"
                 "CONFIG_DIR/bin/bank1.bin, bank2.bin and bank3.bin; the errors check finds are\n"
                 "shown as a warning on standard error first; refused while an updater beside\n"
                 "this program runs, as script is\n"
                 "--checked         write no bank when check finds an error (exit code 1)\n"},
        {.name = "esi",
         .positionals = {"CONFIG_DIR", "OUT_FILE"},
         .run = Run_Esi,
         .out_file = 1,
         .synopsis = {"CONFIG_DIR OUT_FILE"},
         .help = "writes the EtherCAT Slave Information file of CONFIG_DIR to OUT_FILE\n"},
        {.name = "script",
         .positionals = {"CONFIG_DIR", "OUT_FILE"},
         .options = {{"--ip"},
                     {"--option", true, true, "0|1|2"},
                     {"--read-back", true, true, "0|1"}},
         .run = Run_Script,
         .out_file = 1,
         .synopsis = {"CONFIG_DIR OUT_FILE --ip A.B.C.D --option 0|1|2 --read-back 0|1"},
         .help = "writes the updater's operation script for CONFIG_DIR to OUT_FILE; it names\n"
                 "MASTER/Img4512A.sim beside this program and the bank files of CONFIG_DIR/bin;\n"
                 "warns when the bank files are missing or older than the configuration's files,\n"
                 "and refuses options 0 and 1 while MASTER/Img4512A.sim is missing\n"
                 "--ip A.B.C.D      the device's IPv4 address: four decimal octets 0 to 255\n"
                 "                  without leading zeros\n"
                 "--option 0|1|2    0 Firmware + Configuration, 1 Firmware, 2 Configuration\n"
                 "--read-back 0|1   1 lets the updater read the written data back\n"},
        {.name = "update",
         .positionals = {"CONFIG_DIR"},
         .options = {{"--ip", true, false},
                     {"--ips", true, false},
                     {"--fleet", true, false},
                     Update_Option_Rule,
                     Read_Back_Rule,
                     {"--checked", false, false},
                     {"--dry-run", false, false},
                     Json_Flag},
         .run = Run_Update,
         .optional_positionals = 1,
         .synopsis = {"CONFIG_DIR --ip A.B.C.D [--option 0|1|2] [--read-back 0|1] [...]",
                      "CONFIG_DIR --ips FILE [--option 0|1|2] [--read-back 0|1] [...]",
                      "--fleet FILE [--option 0|1|2] [--read-back 0|1] [...]"},
         .help =
             "builds the banks of each configuration once (as build does), then updates each\n"
             "device in turn: checks that it answers the echo, writes Ethernet_Update.xml\n"
             "beside this program and runs Ethernet_Update.exe beside it; a table of the\n"
             "results on standard output, progress on standard error; while an updater that\n"
             "any run started still runs, nothing is built or sent; [...] stands for\n"
             "[--checked] [--dry-run] [--json]\n"
             "--ip A.B.C.D      one device (as for script)\n"
             "--ips FILE        one address per line (FILE - reads standard input); blank\n"
             "                  lines and lines starting with # are skipped; every line is\n"
             "                  checked first, a repeated address is updated once\n"
             "--fleet FILE      instead of CONFIG_DIR: one device per line, its address, its\n"
             "                  configuration folder (relative to FILE's folder) and an\n"
             "                  optional name after #: \"127.0.0.1  PROJECTS/Ship1  # bridge\"\n"
             "--option, --read-back as for script; defaults 0 and 0 (0 and 1 are refused\n"
             "                  while MASTER/Img4512A.sim is missing)\n"
             "--checked         send nothing when check finds an error in a configuration\n"
             "--dry-run         check and build each configuration in memory and echo each\n"
             "                  device; no bank, script or updater\n"
             "--json            one object per device and a summary on standard output\n"
             "exit codes: 0 every device updated (or answered, for --dry-run), 1 a device\n"
             "failed after the run started, 2 nothing sent (wrong usage, a bad address or\n"
             "fleet file, a refused configuration, an updater that still runs)\n"},
        {.name = "check",
         .positionals = {"CONFIG_DIR"},
         .options = {Json_Flag, {"--strict", false, false}},
         .run = Run_Check,
         .synopsis = {"CONFIG_DIR [--json] [--strict]"},
         .help = "reports every inconsistency of the internal data array (overlapping or too\n"
                 "long listeners, variables that read no or part of a field) and what the build\n"
                 "would refuse or skip, each with its severity and advice; exit code 0 when\n"
                 "there are warnings at most, 1 when there is an error\n"
                 "--json            the findings as JSON on standard output\n"
                 "--strict          warnings fail too (exit code 1)\n"},
        {.name = "dump",
         .positionals = {"FILE"},
         .options = {{"--bank", true, false, "1|2|3"}, Json_Flag},
         .run = Run_Dump,
         .reads_bank_file = true,
         .synopsis = {"FILE [--bank 1|2|3] [--json]"},
         .help = "decodes bank1.bin, bank2.bin or bank3.bin (recognised by its size; FILE -\n"
                 "reads standard input) into its fields with their offsets, and verifies the\n"
                 "checksum, the records, the entry count and the name addresses; exit code 1\n"
                 "when it is damaged or no bank file\n"
                 "--bank 1|2|3      decode the file as this bank\n"
                 "--json            the fields as JSON on standard output\n"},
        {.name = "diff",
         .positionals = {"CONFIG_A|REV:PATH", "CONFIG_B|REV:PATH"},
         .options = {Json_Flag},
         .run = Run_Diff,
         .synopsis = {"CONFIG_A|REV:PATH CONFIG_B|REV:PATH [--json]"},
         .help = "compares two configurations as the device sees them: settings, listener\n"
                 "rows and variables added, removed or changed (rows paired by what they\n"
                 "compile to, only the changed fields, decoded), the fields of the banks and the\n"
                 "line of the ESI file that differ; what the device never reads (rows that are\n"
                 "not compiled, DNS addresses with DNS off, the gateway with the gateway off)\n"
                 "under its own heading; exit code 0 when the banks and the ESI file are the\n"
                 "same, 1 when they differ. CONFIG_A or CONFIG_B may be REV:PATH, a folder in a\n"
                 "revision of the git repository of the current folder, read with git show\n"
                 "--json            the differences as JSON on standard output, their values\n"
                 "                  as fields\n"},
        {.name = "export",
         .positionals = {"CONFIG_DIR", "nmea|ethercat", "OUT.csv"},
         .run = Run_Export,
         .out_file = 2,
         .synopsis = {"CONFIG_DIR nmea|ethercat OUT.csv"},
         .help = "writes the listener table (nmea) or the Slave To Master table (ethercat) as\n"
                 "CSV (RFC 4180, UTF-8, a header row naming the file's attributes)\n"},
        {.name = "import",
         .positionals = {"CONFIG_DIR", "nmea|ethercat", "IN.csv"},
         .run = Run_Import,
         .synopsis = {"CONFIG_DIR nmea|ethercat IN.csv"},
         .help = "replaces that table from such a CSV file (IN.csv - reads standard input)\n"
                 "with the editor's checks and recomputed EtherCAT positions; the first refused\n"
                 "cell is reported with its row and column, and then nothing is written\n"},
        {.name = "report",
         .positionals = {"CONFIG_DIR", "OUT_FILE"},
         .run = Run_Report,
         .out_file = 1,
         .synopsis = {"CONFIG_DIR OUT_FILE"},
         .help = "writes one self-contained HTML page for the commissioning file: the\n"
                 "settings, both tables, the check's findings and a picture of the internal data\n"
                 "array\n"},
        {.name = "set",
         .positionals = {"CONFIG_DIR", "KEY=VALUE"},
         .options = {{"--from", true, false}, {"--to", true, false}},
         .run = Run_Set,
         .optional_positionals = 1, // with --from there is no CONFIG_DIR; Run_Set checks
         .repeats_last = true,
         .synopsis = {"CONFIG_DIR KEY=VALUE...", "--from TEMPLATE_DIR --to NEW_DIR KEY=VALUE..."},
         .help = "changes settings of ParGen.xml, each KEY named as in the file, with the\n"
                 "checks and messages of the communication dialog: lists and flags take the\n"
                 "values the file stores (RS232_BAUDRATE=9600, RS232_PARITY=EVEN,\n"
                 "Ethernet_EN_GAT=1); one refused value refuses the whole change, and the file\n"
                 "is written as the dialog's OK writes it\n"
                 "--from, --to      make NEW_DIR (which must not exist) as a copy of the\n"
                 "                  configuration TEMPLATE_DIR with these settings changed\n"},
        {.name = "get",
         .positionals = {"CONFIG_DIR", "KEY"},
         .run = Run_Get,
         .synopsis = {"CONFIG_DIR KEY"},
         .help = "prints the value of one setting of ParGen.xml as the file stores it\n"},
    };
    return subcommands;
}

const Subcommand* Subcommand_Named(std::string_view name) {
    for (const Subcommand& s : Subcommands()) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

// Ends the options: every argument after it is a name, even one that starts with "-".
constexpr std::string_view End_Of_Options = "--";

bool Asks_For_Help(std::span<const std::string> args) {
    // The search stops at the first "--", so a file really named "-h" can still be given after it.
    // Without a "--", end is args.end() and all arguments are searched.
    const auto end = std::find(args.begin(), args.end(), End_Of_Options);
    return std::any_of(args.begin(), end,
                       [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

// Result of a successful parse. The subcommand points into the static table and is not owned; it
// is null only until the name has been matched.
struct Parsed {
    const Subcommand* subcommand = nullptr;
    Cli_Invocation invocation;
};

// What is wrong with the arguments, and the subcommand whose help says how it is right.
struct Usage_Problem {
    std::string text;
    const Subcommand* subcommand = nullptr;
};

std::string Positional_Names(const Subcommand& s) {
    std::string names;
    const std::size_t required = s.positionals.size() - s.optional_positionals;
    for (std::size_t i = 0; i < s.positionals.size(); ++i) {
        const std::string name(s.positionals[i]);
        names += " " + (i < required ? name : "[" + name + "]");
    }
    return names + (s.repeats_last ? "..." : "");
}

// Parses the arguments after the subcommand's name.
std::variant<Parsed, Usage_Problem> Parse(std::span<const std::string> args) {
    if (args.empty()) {
        return Usage_Problem{"no subcommand given"};
    }
    Parsed parsed;
    parsed.subcommand = Subcommand_Named(args[0]);
    if (parsed.subcommand == nullptr) {
        return Usage_Problem{"unknown subcommand '" + Quoted_Input(args[0]) + "'"};
    }
    const Subcommand& s = *parsed.subcommand;
    const auto problem = [&s](std::string text) { return Usage_Problem{std::move(text), &s}; };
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
        // "--name=value" gives the value in the same argument.
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, equals);
        const Option_Rule* rule = nullptr;
        for (const Option_Rule& option : s.options) {
            rule = name == option.name ? &option : rule;
        }
        if (rule == nullptr) {
            return problem("unknown option '" + Quoted_Input(name) + "' for " +
                           std::string(s.name));
        }
        if (invocation.options.contains(name)) {
            return problem("option '" + name + "' given twice");
        }
        if (!rule->takes_value && equals != std::string::npos) {
            return problem("option '" + name + "' takes no value");
        }
        if (rule->takes_value && equals == std::string::npos && i + 1 >= args.size()) {
            return problem("option '" + name + "' needs a value");
        }
        const std::string value = !rule->takes_value            ? std::string{}
                                  : equals != std::string::npos ? arg.substr(equals + 1)
                                                                : args[++i];
        if (!One_Of(value, rule->values)) {
            return problem(name + " takes " + std::string(rule->values) + ", not '" +
                           Quoted_Input(value) + "'");
        }
        invocation.options.emplace(name, value);
    }
    const std::size_t given = invocation.positionals.size();
    if (given < s.positionals.size() - s.optional_positionals ||
        (given > s.positionals.size() && !s.repeats_last)) {
        return problem(std::string(s.name) + " takes" + Positional_Names(s));
    }
    for (const Option_Rule& option : s.options) {
        if (option.required && !invocation.options.contains(option.name)) {
            return problem("option '" + std::string(option.name) + "' is missing");
        }
    }
    return parsed;
}

// The bank sets that the subcommand reads or replaces: the "bin" folder of every configuration
// folder it names, the folder of the bank file it dumps.
std::vector<std::filesystem::path> Bank_Sets_Of(const Parsed& run) {
    std::vector<std::filesystem::path> sets;
    const std::vector<std::string>& given = run.invocation.positionals;
    if (run.subcommand->reads_bank_file && !given.empty() && given[0] != Standard_Stream_Name) {
        sets.push_back(Full_Path(Utf8_Path(given[0])).parent_path());
    }
    // Positionals that may be left out (update with --fleet) are not always there.
    const std::size_t named = std::min(run.subcommand->positionals.size(), given.size());
    for (std::size_t i = 0; i < named; ++i) {
        if (run.subcommand->positionals[i].starts_with("CONFIG")) {
            if (const Result<std::filesystem::path> folder = Config_Folder(given[i])) {
                sets.push_back(Join_Path(folder.value(), Bin_Folder_Name));
            }
        }
    }
    return sets;
}

std::string Usage_Lines(const Subcommand& s) {
    std::string lines;
    for (const std::string_view form : s.synopsis) {
        lines += "  vellicor-cli " + std::string(s.name) + " " + std::string(form) + "\n";
    }
    return lines;
}

// `text`, each line indented by `indent` blanks.
std::string Indented(std::string_view text, std::size_t indent) {
    std::string indented;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        indented += std::string(indent, ' ') + std::string(text.substr(start, end - start)) + "\n";
        start = end == std::string_view::npos ? text.size() : end + 1;
    }
    return indented;
}

// The help of one subcommand, as "vellicor-cli help NAME" prints it.
std::string Subcommand_Help(const Subcommand& s) {
    return "Usage:\n" + Usage_Lines(s) + "\n" + Indented(s.help, 2);
}

// Messages and reports in the language the configurator beside this program uses; nothing of
// its workspace is created.
Lang_Strings Configurator_Strings(const std::filesystem::path& program_dir) {
    // A temporary state that lives only for this call; only its strings are handed back. The
    // folders are set before the loading calls, and the settings are read before the language
    // because they name it.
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
    const Subcommand* named = args.empty() ? nullptr : Subcommand_Named(args[0]);
    if (!args.empty() && args[0] == "help") {
        const Subcommand* asked = args.size() == 2 ? Subcommand_Named(args[1]) : nullptr;
        if (args.size() == 1) {
            io.out << Cli_Usage();
            return Cli_Success;
        }
        if (asked == nullptr) {
            return Usage_Error(args.size() > 2 ? std::string("help takes one subcommand")
                                               : "no subcommand '" + args[1] + "'",
                               io);
        }
        io.out << Subcommand_Help(*asked);
        return Cli_Success;
    }
    if (Asks_For_Help(args)) {
        io.out << (named != nullptr ? Subcommand_Help(*named) : Cli_Usage());
        return Cli_Success;
    }
    if (args.size() == 1 && args[0] == "--version") {
        io.out << "vellicor-cli " << SW_Version_Text << "\n";
        return Cli_Success;
    }
    auto parsed = Parse(args);
    if (const Usage_Problem* problem = std::get_if<Usage_Problem>(&parsed)) {
        io.command = problem->subcommand != nullptr ? problem->subcommand->name : "";
        return Usage_Error(problem->text, io);
    }
    Parsed& run = std::get<Parsed>(parsed);
    io.command = run.subcommand->name;
    run.invocation.program_dir = program_dir;
    io.strings = Configurator_Strings(program_dir);
    if (const std::optional<std::size_t> out = run.subcommand->out_file;
        out && run.invocation.positionals[*out] != Standard_Stream_Name) {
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

// Gives the fallback only when the option is absent; a flag that was given yields its stored empty
// text.
std::string Cli_Invocation::Value(std::string_view option, std::string fallback) const {
    const auto found = options.find(option);
    return found == options.end() ? fallback : found->second;
}

int Report_Failure(const Failure& failure, Cli_Io& io, const std::optional<File_Place>& place) {
    io.err << Error_Line(failure, io, place) << "\n";
    return Cli_Bad_Input;
}

std::string Error_Line(const Failure& failure, const Cli_Io& io,
                       const std::optional<File_Place>& place) {
    // Findings in a file begin with their place, as compilers write them; every other error
    // with the program's name.
    const std::string start = place ? place->File + ":" + Decimal_Text(place->Line) + ":" +
                                          Decimal_Text(place->Column) + ": "
                                    : std::string(Program_Name) + ": ";
    return start + Compose_Message(failure, io.strings);
}

int Report_Failure_Json(const Failure& failure, bool json, int exit_code, Cli_Io& io,
                        const std::optional<File_Place>& place) {
    io.err << Error_Line(failure, io, place) << "\n";
    if (json) {
        io.out << "{\"error\": " << Json_String(Compose_Message(failure, io.strings)) << "}\n";
    }
    return exit_code;
}

int Usage_Error(std::string_view problem, Cli_Io& io) {
    io.err << Program_Name << ": " << problem << " (see '" << Program_Name << " "
           << (io.command.empty() ? std::string("--help") : "help " + std::string(io.command))
           << "')\n";
    return Cli_Wrong_Usage;
}

Result<std::string> Read_Input(const std::string& name, std::istream& in) {
    if (name != Standard_Stream_Name) {
        return Read_File(Utf8_Path(name));
    }
    std::string content;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (content.size() > Max_Input_File_Size) {
            return Failure::Text(Msg_File_Not_Readable)
                .literal("standard input: it holds more than " +
                         Decimal_Text(Max_Input_File_Size / (1024 * 1024)) + " MiB");
        }
    }
    if (in.bad()) {
        return Failure::Text(Msg_File_Not_Readable).literal("standard input");
    }
    return content;
}

int Write_Output(const std::string& name, const Result<std::string>& content, Cli_Io& io) {
    if (!content) {
        return Report_Failure(content.error(), io);
    }
    if (name == Standard_Stream_Name) {
        io.out << content.value(); // Run_Cli reports a standard output that cannot be written
        return Cli_Success;
    }
    const Status written = Write_Output_File(Utf8_Path(name), content.value());
    return written ? Cli_Success : Report_Failure(written.error(), io);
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
    // Reading the first character relies on Parse having limited the value to 0, 1 or 2: '2' - '0'
    // gives 2. The fallback "0" covers the option not being given.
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

Failure Checked_Refusal(const std::filesystem::path& folder) {
    return Failure::Text(Msg_Checked_Refused).literal(Path_Utf8(folder));
}

bool Show_Check_Errors(const std::filesystem::path& folder, bool checked, Cli_Io& io) {
    const Image_Sources files = Image_Sources_Of(folder);
    const std::vector<Finding> letter_case = File_Letter_Case_Findings(files);
    io.err << Findings_Text(letter_case, io.strings);
    const Result<std::vector<Finding>> findings =
        Check_Configuration_Files(files, User_Decimal_Separator());
    if (!findings) {
        return false;
    }
    std::vector<Finding> errors;
    std::copy_if(findings.value().begin(), findings.value().end(), std::back_inserter(errors),
                 [](const Finding& f) { return f.Level == Severity::Error; });
    if (errors.empty()) {
        return false;
    }
    if (checked) {
        io.err << Error_Line(Checked_Refusal(folder), io) << "\n";
    } else {
        io.err << Program_Name << ": " << io.strings[Msg_Severity_Warning] << ": "
               << io.strings[Msg_Prebuild_Errors] << "\n";
    }
    io.err << Findings_Text(errors, io.strings);
    return checked;
}

void Warn_Of_Stale_Banks(const std::filesystem::path& folder, Cli_Io& io) {
    const std::filesystem::path bin = Join_Path(folder, Bin_Folder_Name);
    std::optional<std::filesystem::file_time_type> oldest_bank;
    for (const std::string_view name : Bank_File_Names) {
        const std::filesystem::path bank = Join_Path(bin, name);
        std::error_code error;
        const auto written = std::filesystem::last_write_time(bank, error);
        if (error || !File_Exists(bank)) {
            io.err << Error_Line(Failure::Text(Msg_Banks_Not_Built).literal(Path_Utf8(bank)), io)
                   << "\n";
            return;
        }
        oldest_bank = oldest_bank ? std::min(*oldest_bank, written) : written;
    }
    const Image_Sources files = Image_Sources_Of(folder);
    for (const std::filesystem::path& file :
         {files.File_ParGen, files.File_NMEA_Access, files.File_EtherCAT_Slave}) {
        std::error_code error;
        const auto changed = std::filesystem::last_write_time(file, error);
        if (!error && changed > *oldest_bank) {
            io.err << Error_Line(Failure::Text(Msg_Banks_Older).literal(Path_Utf8(file)), io)
                   << "\n";
            return;
        }
    }
}

std::optional<Failure> Firmware_Refusal(const std::filesystem::path& master_dir, int option) {
    if (!Missing_Firmware_Question(master_dir, option)) {
        return std::nullopt;
    }
    return Failure::Text(Msg_Firmware_Refused)
        .literal(Path_Utf8(Join_Path(master_dir, Firmware_Image_Name)))
        .text(Msg_Firmware_Refused_End);
}

std::string Cli_Usage() {
    std::string usage = "Usage:\n";
    for (const Subcommand& s : Subcommands()) {
        usage += Usage_Lines(s);
    }
    usage += "  vellicor-cli help [SUBCOMMAND] | SUBCOMMAND --help | --help | -h\n"
             "  vellicor-cli --version\n"
             "\n"
             "  Options may stand anywhere after the subcommand, as --name value or --name=value;\n"
             "  after -- every argument is a name, also one that starts with -. No OUT_FILE may\n"
             "  be a file of CONFIG_DIR itself (ParGen.xml, NMEA_0183_Set_Access.xml,\n"
             "  EtherCAT_Slave.xml, anything in bin, .vlc-set.lock) or one the update uses beside\n"
             "  this program (Ethernet_Update.xml, Ethernet_Update.lock, Ethernet_Update.exe,\n"
             "  MASTER/Img4512A.sim); OUT_FILE - (and OUT.csv -) writes to standard output.\n"
             "\n";
    for (const Subcommand& s : Subcommands()) {
        const std::string name(s.name);
        const std::string help = Indented(s.help, 11);
        usage += "  " + name + std::string(9 - name.size(), ' ') + help.substr(11);
    }
    return usage +
           "\n"
           "Exit codes: 0 success, 1 bad input (nothing is written), a device that update did\n"
           "not update, or standard output that cannot be written, 2 wrong usage (and for\n"
           "update: nothing sent). check, diff and dump: 0 clean, 1 findings, a difference or\n"
           "damage, 2 trouble (a missing folder, a file that cannot be read or is not\n"
           "well-formed) or wrong usage; with --json, trouble prints {\"error\": ...}.\n"
           "Errors begin with \"vellicor-cli: \", or with FILE:LINE:COLUMN: for a line of a\n"
           "file that is refused.\n";
}

int Run_Cli(std::span<const std::string> args, const std::filesystem::path& program_dir,
            std::istream& in, std::ostream& out, std::ostream& err,
            const Cli_Update_Seams& update_seams) {
    // The strings start out empty and are filled by Run_Parsed once the arguments fit. The streams
    // are held by reference, the seams as a copy.
    Cli_Io io{in, out, err, {}, update_seams};
    const int code = Run_Parsed(args, program_dir, io);
    // A full disk or a closed pipe behind standard output is a failure like any other; for the
    // commands whose 1 means findings it is trouble, since their answer was not delivered.
    out.flush();
    // Meaningful only after the flush, as buffered text may fail no earlier than that.
    if (!out) {
        Report_Failure(Failure::Text(Msg_File_Not_Writable).literal("standard output"), io);
        const bool findings_scheme =
            !args.empty() && (args[0] == "check" || args[0] == "diff" || args[0] == "dump");
        // A build that returned 0 becomes 1 and a usage error keeps its 2, while check, diff and
        // dump give 2 whatever they had found.
        return findings_scheme ? Cli_Trouble : code == Cli_Success ? Cli_Bad_Input : code;
    }
    return code;
}

} // namespace vellicor

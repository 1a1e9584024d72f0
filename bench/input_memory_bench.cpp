// Peak memory of vellicor-cli over the size of a bad input, at 1, 10 and 60 MB: a CSV line of
// commas for import, files of empty rows for check and report (the listener table, the Slave To
// Master and the Master To Slave tables), and an address file with one long bad line for update.
// Each command's floor is its own run on an empty configuration, measured in the same run; the
// goal is at most 10 times the input above the floor and under 100 MB in all. POSIX only: the
// peak is the child's maximum resident set as wait4 reports it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Peak {
    double Megabytes = 0;      // the child's maximum resident set
    std::uintmax_t Errors = 0; // bytes it wrote to standard error
    int Exit_Code = -1;
};

// Runs vellicor-cli with `args`, standard output to nothing, standard error to `err_file`.
Peak Run_Cli(const std::vector<std::string>& args, const fs::path& err_file) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null_fd = ::open("/dev/null", O_WRONLY);
        const int err_fd = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (null_fd < 0 || err_fd < 0 || ::dup2(null_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) {
            ::_exit(127);
        }
        std::vector<char*> argv;
        static std::string program = VELLICOR_CLI_PATH;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    Peak peak;
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) {
        return peak;
    }
    peak.Megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    peak.Exit_Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::error_code ec;
    peak.Errors = fs::file_size(err_file, ec);
    return peak;
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        std::exit(1);
    }
}

// `size` bytes of empty rows, wrapped as `head` ... `tail` (the total is a few bytes more).
std::string Empty_Rows(std::size_t size, const std::string& head, const std::string& tail) {
    std::string text = head;
    text.reserve(size + tail.size());
    while (text.size() + 6 <= size) {
        text += "<row/>";
    }
    return text + tail;
}

struct Case {
    std::string Name;
    // Writes the input of `size` bytes into the configuration `conf` (or beside it) and gives
    // the arguments; with size 0 only the arguments of the floor's run on the empty folder.
    std::function<std::vector<std::string>(const fs::path& conf, std::size_t size)> Prepare;
};

const std::string Ethercat_Head = "<EtherCAT_Slave><EtherCAT_Slave_Variables>";
const std::string Ethercat_Tail = "</EtherCAT_Slave_Variables></EtherCAT_Slave>";

std::vector<Case> Cases() {
    const auto nmea = [](const fs::path& conf, std::size_t size) {
        if (size > 0) {
            Write(conf / "NMEA_0183_Set_Access.xml",
                  Empty_Rows(size, "<NMEA_0183><NMEA_Listener>", "</NMEA_Listener></NMEA_0183>"));
        }
    };
    return {
        {"import: a CSV line of commas",
         [](const fs::path& conf, std::size_t size) {
             Write(conf / "in.csv",
                   "Enable,Type,Length,Name,InitValue,Position,BitStart,Mnemonic\r\n" +
                       std::string(size, ',') + "\r\n");
             return std::vector<std::string>{"import", conf.string(), "ethercat",
                                             (conf / "in.csv").string()};
         }},
        {"check: listener rows",
         [nmea](const fs::path& conf, std::size_t size) {
             nmea(conf, size);
             return std::vector<std::string>{"check", conf.string()};
         }},
        {"report: listener rows",
         [nmea](const fs::path& conf, std::size_t size) {
             nmea(conf, size);
             return std::vector<std::string>{"report", conf.string(),
                                             (conf.parent_path() / "report.html").string()};
         }},
        {"check: Slave To Master rows",
         [](const fs::path& conf, std::size_t size) {
             if (size > 0) {
                 Write(conf / "EtherCAT_Slave.xml",
                       Empty_Rows(size, Ethercat_Head + "<EtherCAT_Slave_To_Master>",
                                  "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave/>" +
                                      Ethercat_Tail));
             }
             return std::vector<std::string>{"check", conf.string()};
         }},
        {"check: Master To Slave rows",
         [](const fs::path& conf, std::size_t size) {
             if (size > 0) {
                 Write(conf / "EtherCAT_Slave.xml",
                       Empty_Rows(size,
                                  Ethercat_Head + "<EtherCAT_Slave_To_Master/>" +
                                      "<EtherCAT_Master_To_Slave>",
                                  "</EtherCAT_Master_To_Slave>" + Ethercat_Tail));
             }
             return std::vector<std::string>{"check", conf.string()};
         }},
        {"update: a bad address line",
         [](const fs::path& conf, std::size_t size) {
             // The floor's line is bad as well, so that no run reaches a device.
             Write(conf / "ips.txt",
                   "127.0.0.1\n" + std::string(std::max<std::size_t>(size, 1), '1') + "\n");
             return std::vector<std::string>{"update", conf.string(), "--ips",
                                             (conf / "ips.txt").string()};
         }},
    };
}

} // namespace

int main() {
    const fs::path root =
        fs::temp_directory_path() / ("vellicor_memory_bench_" + std::to_string(::getpid()));
    const fs::path err_file = root / "stderr.txt";
    constexpr std::size_t Megabyte = 1'000'000;
    bool met = true;
    std::printf("%-30s %6s %10s %10s %8s %12s\n", "input", "MB", "peak MB", "floor MB", "ratio",
                "stderr bytes");
    for (const Case& c : Cases()) {
        double floor = 0;
        for (const std::size_t mb :
             {std::size_t{0}, std::size_t{1}, std::size_t{10}, std::size_t{60}}) {
            fs::remove_all(root);
            fs::create_directories(root / "conf" / "bin");
            const Peak peak = Run_Cli(c.Prepare(root / "conf", mb * Megabyte), err_file);
            if (mb == 0) {
                floor = peak.Megabytes;
                continue;
            }
            const double ratio = (peak.Megabytes - floor) / static_cast<double>(mb);
            const bool ok = ratio <= 10.0 && peak.Megabytes < 100.0;
            met = met && ok;
            std::printf("%-30s %6zu %10.1f %10.1f %8.2f %12ju%s\n", c.Name.c_str(), mb,
                        peak.Megabytes, floor, ratio, peak.Errors, ok ? "" : "  over the goal");
        }
    }
    fs::remove_all(root);
    std::printf("goal (at most 10 times the input above the floor, under 100 MB): %s\n",
                met ? "met" : "NOT met");
    return met ? 0 : 1;
}

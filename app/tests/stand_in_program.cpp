// The stand-in for an external program (the device's updater) that the launch and update tests
// start, on every platform. Each run records, in its working folder:
//   "run.txt"             its working folder, then each argument as "[argument]", one a line;
//                         on Windows then "show N", the window state it was asked for;
//   "ran.txt"             one more line: the device address of the "Ethernet_Update.xml" it
//                         finds there, or "-" when there is none;
//   "seen-ADDRESS.xml"    a copy of that script.
// Then it exits with 5 when a file "fail-ADDRESS" lies in its working folder; otherwise it
// follows "stand_in.txt" beside itself, one step a line: "sleep MILLISECONDS", "exit CODE",
// "kill" (POSIX: ends itself with SIGKILL), "out BYTES" or "err BYTES" (writes that many bytes
// "o" to standard output, or "e" to standard error), or "read MILLISECONDS": reads the files the
// script names (Ope_FileName) one after another, as the real updater does, that many
// milliseconds apart, copying each into "read-NAME". Without steps it exits with 0.

#include "base/program_folder.hpp"
#include "base/text_rules.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The device address named in the script text, "-" when there is none.
std::string Address_In(const std::string& script) {
    const std::string open = "<IP_Address_Dev>";
    const std::size_t start = script.find(open);
    const std::size_t end = script.find("</IP_Address_Dev>");
    if (start == std::string::npos || end == std::string::npos || end < start) {
        return "-";
    }
    return script.substr(start + open.size(), end - start - open.size());
}

// The texts of the script's Ope_FileName elements, in order.
std::vector<std::string> Files_In(const std::string& script) {
    const std::string open = "<Ope_FileName>";
    const std::string close = "</Ope_FileName>";
    std::vector<std::string> files;
    for (std::size_t start = script.find(open); start != std::string::npos;
         start = script.find(open, start)) {
        start += open.size();
        const std::size_t end = script.find(close, start);
        if (end == std::string::npos) {
            break;
        }
        files.push_back(script.substr(start, end - start));
    }
    return files;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path here = fs::current_path();
    {
        std::ofstream run(here / "run.txt", std::ios::binary);
        run << vellicor::Path_Utf8(here) << "\n";
        for (const std::string& argument : vellicor::Program_Arguments(argc, argv)) {
            run << "[" << argument << "]\n";
        }
#if defined(_WIN32)
        STARTUPINFOW startup{};
        GetStartupInfoW(&startup);
        run << "show "
            << ((startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow
                                                              : SW_SHOWDEFAULT)
            << "\n";
#endif
    }
    const fs::path script_path = here / "Ethernet_Update.xml";
    const std::string script = fs::exists(script_path) ? Read(script_path) : std::string{};
    const std::string address = Address_In(script);
    std::ofstream(here / "ran.txt", std::ios::binary | std::ios::app) << address << "\n";
    if (address != "-") {
        std::ofstream(here / ("seen-" + address + ".xml"), std::ios::binary) << script;
    }
    if (fs::exists(here / ("fail-" + address))) {
        return 5;
    }

    const vellicor::Result<fs::path> folder = vellicor::Program_Folder();
    std::istringstream steps(folder ? Read(folder.value() / "stand_in.txt") : std::string{});
    for (std::string step; steps >> step;) {
        if (step == "sleep") {
            long long milliseconds = 0;
            steps >> milliseconds;
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        } else if (step == "exit") {
            int code = 0;
            steps >> code;
            return code;
        } else if (step == "out" || step == "err") {
            long long bytes = 0;
            steps >> bytes;
            std::FILE* stream = step == "out" ? stdout : stderr;
            for (long long i = 0; i < bytes; ++i) {
                std::fputc(step == "out" ? 'o' : 'e', stream);
            }
            std::fflush(stream);
        } else if (step == "read") {
            long long milliseconds = 0;
            steps >> milliseconds;
            const std::vector<std::string> files = Files_In(script);
            for (std::size_t i = 0; i < files.size(); ++i) {
                if (i > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
                }
                const fs::path file = vellicor::Utf8_Path(files[i]);
                std::ofstream(here / ("read-" + vellicor::Path_Utf8(file.filename())),
                              std::ios::binary)
                    << Read(file);
            }
        } else if (step == "kill") {
#if !defined(_WIN32)
            std::raise(SIGKILL);
#endif
        }
    }
    return 0;
}

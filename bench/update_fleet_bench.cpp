// The per-device cost of "vellicor-cli update" over a fleet, against the floor of what it cannot
// avoid: starting the updater stand-in once per device and waiting for it. The echo answers at
// once, so what remains per device is the update step's own work (the lock, the script, the
// progress and the result). Prints both totals and the overhead per device, and fails when that
// exceeds 2 ms.
//   vellicor_update_fleet_bench [DEVICES]   (default 2000)

#include "app/start_program.hpp"
#include "base/file_io.hpp"
#include "base/tests/temp_folder.hpp"
#include "cli/cli.hpp"
#include "update/device_update.hpp"
#include "update/send_ping.hpp"
#include "update/tests/stand_in_updater.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif
#include <vector>

namespace {

using namespace vellicor;
using Clock = std::chrono::steady_clock;

// An echo that every device answers at once and that keeps nothing per request.
class Answering_Echo final : public Echo_Client {
public:
    Status Send_Request(const Ipv4_Address&) override {
        answered_ = false;
        return {};
    }
    Result<Echo_Reply> Wait_Reply(std::chrono::milliseconds) override {
        return std::exchange(answered_, true) ? Echo_Reply::None : Echo_Reply::With_Data;
    }

private:
    bool answered_ = true;
};

// Standard output that takes everything and keeps nothing, so that the memory measured is the
// update's own.
struct Discarding_Buffer : std::streambuf {
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A distinct loopback address for each device: 127.x.y.z from 127.0.1.1 on.
std::string Address(int index) {
    const int n = index + 257;
    return "127." + std::to_string((n >> 16) & 0xFF) + "." + std::to_string((n >> 8) & 0xFF) + "." +
           std::to_string(n & 0xFF);
}

double Seconds_Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "vellicor_update_fleet_bench: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const int devices = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (devices <= 0 || devices > 1000000) {
        return Fail("DEVICES is 1 to 1000000");
    }
    testing::Temp_Folder temp;
    const std::filesystem::path program = temp.path() / "program";
    const std::filesystem::path floor_program = temp.path() / "floor";
    const std::filesystem::path conf = temp.path() / "Ship1";
    for (const std::filesystem::path& folder : {program, floor_program, conf}) {
        std::filesystem::create_directories(folder);
    }
    std::filesystem::create_directories(program / "MASTER");
    testing::Install_Stand_In_Updater(program, "");
    testing::Install_Stand_In_Updater(floor_program, "");
    testing::Write_Text(conf / "ParGen.xml", "<Par_Gen/>");

    // The floor: the stand-in started and awaited once per device, a script naming the device
    // beside it (it records its run and copies the script for each address, as under update).
    const Clock::time_point floor_start = Clock::now();
    for (int i = 0; i < devices; ++i) {
        testing::Write_Text(floor_program / "Ethernet_Update.xml",
                            "<Ethernet_Update><IP_Address_Dev>" + Address(i) +
                                "</IP_Address_Dev></Ethernet_Update>");
        Result<Program_Run> run =
            Start_Program(floor_program / std::string(Updater_Program_Name), {}, 0, floor_program,
                          Start_Program_Limit, Program_Output::To_Error, nullptr);
        if (!run || run.value().Exit_Code() != 0) {
            return Fail("the stand-in did not run");
        }
    }
    const double floor_seconds = Seconds_Since(floor_start);

    std::string list;
    for (int i = 0; i < devices; ++i) {
        list += Address(i) + " Ship1\n";
    }
    testing::Write_Text(temp.path() / "fleet.txt", list);
    Answering_Echo echo;
    std::istringstream in;
    Discarding_Buffer discarded;
    std::ostream out(&discarded);
    std::ostream err(&discarded);
    const std::vector<std::string> args{"update",   "--fleet", (temp.path() / "fleet.txt").string(),
                                        "--option", "2",       "--json"};
    const Clock::time_point update_start = Clock::now();
    const int code = Run_Cli(args, program, in, out, err, {&echo, {}, Start_Program_Limit});
    const double update_seconds = Seconds_Since(update_start);
    if (code != Cli_Success) {
        return Fail("update failed with " + std::to_string(code));
    }

    const double overhead_ms = (update_seconds - floor_seconds) * 1000.0 / devices;
    long largest_kib = 0; // where the system says
#if !defined(_WIN32)
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    largest_kib = usage.ru_maxrss;
#endif
    std::printf("devices %d: updater alone %.3f s (%.3f ms each), update %.3f s (%.3f ms each), "
                "overhead %.3f ms per device; largest resident set %ld KiB\n",
                devices, floor_seconds, floor_seconds * 1000.0 / devices, update_seconds,
                update_seconds * 1000.0 / devices, overhead_ms, largest_kib);
    return overhead_ms <= 2.0 ? 0 : Fail("more than 2 ms per device beside the updater");
}

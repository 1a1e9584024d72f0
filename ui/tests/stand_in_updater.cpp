// The updater as the update dialog's tests see it, for every platform: started in its own
// folder, it notes its run in "ran.txt", keeps the script it found there as "seen.xml" and, when
// "stand_in_wait.txt" names a number of milliseconds, runs that long before it ends; then it
// runs on while a file "stand_in_hold" is there (a minute at most).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

int main() {
    {
        std::ofstream ran("ran.txt", std::ios::app | std::ios::binary); // "\n", also on Windows
        ran << "ran\n";
    }
    std::error_code ignored; // a missing script shows as a missing "seen.xml"
    std::filesystem::copy_file("Ethernet_Update.xml", "seen.xml",
                               std::filesystem::copy_options::overwrite_existing, ignored);
    int wait_ms = 0;
    std::ifstream("stand_in_wait.txt") >> wait_ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::filesystem::exists("stand_in_hold", ignored) &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

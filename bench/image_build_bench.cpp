// The largest configuration the editors allow, built and written as the update step does, and
// its ESI file; beside them the floor of the same file work: parsing the three settings files
// with pugixml and writing three files of the banks' sizes the same safe way.
#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "comm/pargen_settings.hpp"
#include "ethercat/esi_file.hpp"
#include "image/image_build.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <unistd.h>

namespace vellicor {
namespace {

// Shared state of the whole run: Generate_Configuration sets it, each benchmark derives its paths
// from it, and main deletes the folder at the end. A benchmark body that ran before
// Generate_Configuration would work on an empty path.
std::filesystem::path Conf_Dir;
// Sizes taken from one real build, so that the floor writes as many bytes as the banks hold. Bank
// n is kept at index n - 1.
std::array<std::size_t, Bank_Count> Bank_Sizes{};

// The number stands before the padding, so names of different rows stay distinct at equal length.
// For i = 7 the text "Process_value_7_" has 16 characters and gets 44 times 'x'.
std::string Name_Of_60(std::size_t i) {
    std::string name = "Process_value_" + std::to_string(i) + "_";
    name.resize(60, 'x');
    return name;
}

// Ends the process at the first failure, so that a step that did not do its work never yields a
// time that enters a ratio.
void Check(const Status& status, const char* what) {
    if (!status) {
        std::cerr << what << " failed\n";
        std::exit(1);
    }
}

void Generate_Configuration() {
    // The process id keeps two runs at the same time apart; the removal below clears what an
    // earlier process with the same id may have left.
    Conf_Dir =
        std::filesystem::temp_directory_path() / ("vellicor_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(Conf_Dir);
    std::filesystem::create_directories(Conf_Dir);
    const Image_Sources sources = Image_Sources_Of(Conf_Dir);

    TParGen_Settings settings;
    settings.Eth_Conn_Device_Name = "line-1-gateway-with-a-long-host";
    settings.Eth_Conn_Enable_DNS = true;
    settings.Ethernet_EN_GAT = true;
    settings.EtherCAT_Slave_Name = Name_Of_60(0);
    Check(Save_ParGen(sources.File_ParGen, settings), "ParGen.xml");

    static constexpr std::array<std::string_view, 3> Fields{
        "UTC of position, Hours [decimal]", "Latitude, Minutes [floating point]",
        "Differential reference station ID [decimal]"};
    std::string nmea = "<NMEA_0183>\n  <NMEA_Listener>\n";
    // The fields rotate with the row (row 4 takes Fields[1]) and the positions advance by 4, from
    // 0 to 396 in the last row.
    for (std::size_t row = 0; row < 100; ++row) {
        nmea += "    <row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"GGA\" Index=\"\" "
                "DataField=\"" +
                std::string(Fields[row % Fields.size()]) +
                "\" PortOperation=\"x 10\" SwapAll=\"N\" Swap16=\"Y\" Position=\"" +
                std::to_string(row * 4) + "\" Mnemonic=\"listener " + std::to_string(row) +
                "\"/>\n";
    }
    // The version comment comes after the root, because readers of configuration files take the
    // first top-level node as their root.
    nmea += "  </NMEA_Listener>\n</NMEA_0183>\n<!--SW_VERSION = 1.001-->\n";
    Check(Write_File_Atomic(sources.File_NMEA_Access, nmea), "NMEA_0183_Set_Access.xml");

    // Both tables full, as the editor allows; only Slave To Master reaches the bank, but the
    // whole file is read and the ESI file describes both.
    static constexpr std::array<std::string_view, 5> Types{"Bool", "Int16", "Float32", "UInt32",
                                                           "String"};
    // Builds one table's rows. The type rotates through the five entries: row 4 is a String of
    // length 20, row 5 is a Bool again with length 4. Only the Slave To Master table gets the
    // InitValue attribute.
    const auto table = [](std::string_view element, bool with_init_value) {
        std::string rows = "    <" + std::string(element) + ">\n";
        for (std::size_t row = 0; row < 256; ++row) {
            const std::string_view type = Types[row % Types.size()];
            rows += "      <row Enable=\"Y\" Type=\"" + std::string(type) + "\" Length=\"" +
                    (type == "String" ? "20" : "4") + "\" Name=\"" + Name_Of_60(row) + "\"" +
                    (with_init_value
                         ? std::string(" InitValue=\"") + (type == "Float32" ? "1.5" : "3") + "\""
                         : std::string()) +
                    " Position=\"0\" BitStart=\"0\" Mnemonic=\"\"/>\n";
        }
        return rows + "    </" + std::string(element) + ">\n";
    };
    const std::string ethercat =
        "<EtherCAT_Slave>\n  <EtherCAT_Slave_Variables>\n" +
        table("EtherCAT_Slave_To_Master", true) + table("EtherCAT_Master_To_Slave", false) +
        "  </EtherCAT_Slave_Variables>\n</EtherCAT_Slave>\n<!--SW_VERSION = 1.001-->\n";
    Check(Write_File_Atomic(sources.File_EtherCAT_Slave, ethercat), "EtherCAT_Slave.xml");

    // An untimed build that proves the generated files usable before anything is measured and
    // supplies the bank sizes for the floor.
    Image_Build image;
    Check(image.Build_Banks(sources, '.'), "build");
    for (std::size_t n = 1; n <= Bank_Count; ++n) {
        Bank_Sizes[n - 1] = image.Bank(n).size();
    }
}

void BM_Build_And_Write_Banks(benchmark::State& state) {
    Image_Build image; // lives as long as the configurator, like the application's
    const Image_Sources sources = Image_Sources_Of(Conf_Dir);
    for (auto _ : state) {
        Check(image.Build_Banks(sources, '.'), "build");
        Check(image.Write_Bank_Files(Conf_Dir / "bin"), "bank files");
    }
}

// Overwrites the same esi.xml in every iteration. The listener file takes no part, unlike in the
// other two benchmarks.
void BM_Esi_File(benchmark::State& state) {
    const Image_Sources sources = Image_Sources_Of(Conf_Dir);
    const auto esi = Conf_Dir / "esi.xml";
    for (auto _ : state) {
        Check(Create_ESI_File(sources.File_ParGen, sources.File_EtherCAT_Slave, esi), "ESI file");
    }
}

void BM_Floor_Parse_And_Write(benchmark::State& state) {
    const Image_Sources sources = Image_Sources_Of(Conf_Dir);
    const auto floor_dir = Conf_Dir / "floor";
    std::filesystem::create_directories(floor_dir);
    // Prepared ahead of the timed loop, so that the floor counts reading, parsing and writing but
    // not the making of the contents. Only the length matters here, hence one repeated byte.
    std::vector<Named_Content> files;
    for (std::size_t n = 0; n < Bank_Count; ++n) {
        files.push_back({std::string(Bank_File_Names[n]), std::string(Bank_Sizes[n], '\x5A')});
    }
    for (auto _ : state) {
        for (const auto* path :
             {&sources.File_ParGen, &sources.File_NMEA_Access, &sources.File_EtherCAT_Slave}) {
            // A new document for each file, so its allocation and release belong to the floor.
            // DoNotOptimize keeps the compiler from dropping a parse whose result nobody reads.
            pugi::xml_document document;
            const Result<std::string> text = Read_File(*path);
            benchmark::DoNotOptimize(
                document.load_buffer(text.value().data(), text.value().size()).status);
        }
        Check(Replace_File_Set(floor_dir, files), "floor files");
    }
}

// The function names registered here are the keys that main passes to Ratio_Reporter::Time; after
// a rename on one side only, the ratio is silently left out. All three need the same time unit,
// since the ratios divide the reported numbers directly.
BENCHMARK(BM_Build_And_Write_Banks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Esi_File)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_Parse_And_Write)->Unit(benchmark::kMicrosecond);

// Keeps the mean real time of each benchmark for the final ratio.
class Ratio_Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The mean of repetitions when there are several, else the one run.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean") {
                // A later run overwrites an earlier one, and the library reports the mean after
                // the single repetitions: times of 10, 12 and 14 end as 12. The function name is
                // the key because the full name can carry suffixes such as the repetition count.
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Gives 0.0 for a benchmark that did not run, for instance one excluded by a command-line
    // filter; main tests for it before it divides.
    double Time(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> times_;
};

} // namespace
} // namespace vellicor

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Has to come before RunSpecifiedBenchmarks, whose benchmark bodies read Conf_Dir and
    // Bank_Sizes.
    vellicor::Generate_Configuration();
    // Lets the generated files reach the disk first, so that their writeback burdens no run.
    ::sync();
    vellicor::Ratio_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double build = reporter.Time("BM_Build_And_Write_Banks");
    const double floor = reporter.Time("BM_Floor_Parse_And_Write");
    std::cout << "bank sizes: " << vellicor::Bank_Sizes[0] << ", " << vellicor::Bank_Sizes[1]
              << ", " << vellicor::Bank_Sizes[2] << " bytes\n";
    const double esi = reporter.Time("BM_Esi_File");
    // Both times must be present, which also rules out a division by zero. A build of 900 against
    // a floor of 600 prints 1.5. The limit is only printed: a higher ratio does not change the
    // exit status.
    if (build > 0.0 && floor > 0.0) {
        std::cout << "build/floor ratio: " << build / floor << " (should stay under 2)\n";
    }
    if (esi > 0.0 && floor > 0.0) {
        std::cout << "esi/floor ratio: " << esi / floor << "\n";
    }
    std::filesystem::remove_all(vellicor::Conf_Dir);
    benchmark::Shutdown();
    return 0;
}

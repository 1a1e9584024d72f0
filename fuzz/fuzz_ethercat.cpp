// "EtherCAT_Slave.xml" with the EtherCAT bank, the ESI writer, the editor's tables and the
// integrator tools (the consistency check and the report of the configuration it belongs to).
#include "ethercat/esi_text.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "fuzz/fuzz_configuration.hpp"
#include "fuzz/fuzz_support.hpp"
#include "image/ethercat_bank.hpp"

#include <vector>

using namespace vellicor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzz::Put_Input("EtherCAT_Slave.xml", data, size);
    static EtherCAT_Bank bank; // large: kept for the run, as the configurator keeps its own
    Init_EtherCAT_Bank(bank);
    if (Fill_EtherCAT_Bank(path, 0xA0000, '.', bank)) {
        static std::vector<std::uint8_t> buffer(131072);
        (void)Put_EtherCAT_Bank(bank, 0, buffer);
    }
    const Result<ESI_Data> esi = Load_ESI_Data(fuzz::Scratch_Folder() / "no_ParGen.xml", path);
    if (esi) {
        const std::string text = ESI_Text(esi.value());
        fuzz::Require(text.ends_with("\r\n"), "the ESI text ends its last line");
    }
    fuzz::Check_And_Report_Configuration();
    EtherCAT_Tables tables;
    if (!Load_EtherCAT_Tables(path, tables)) {
        return 0;
    }
    const auto copy = fuzz::Scratch_Folder() / "EtherCAT_saved.xml";
    if (!Save_EtherCAT_Tables(tables, copy)) {
        return 0;
    }
    // The file keeps the Slave To Master rows whose Type is not blank, in order, and they read
    // back as the first rows of the table.
    const Grid& table = tables.Slave_To_Master;
    EtherCAT_Tables again;
    fuzz::Require(Load_EtherCAT_Tables(copy, again).ok(), "saved tables load");
    int kept = 0;
    for (int row = 1; row <= table.Data_Rows(); ++row) {
        if (Is_Blank_Type(table.Text(Slave_To_Master_Columns.Type, row))) {
            continue;
        }
        ++kept;
        for (int column = 1; column <= table.Column_Count(); ++column) {
            fuzz::Require(table.Text(column, row) == again.Slave_To_Master.Text(column, kept) &&
                              table.Checked(column, row) ==
                                  again.Slave_To_Master.Checked(column, kept),
                          "saved tables read back the same");
        }
    }
    return 0;
}

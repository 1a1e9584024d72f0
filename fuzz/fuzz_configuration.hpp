#pragma once

// The integrator tools over the configuration that a fuzz target's input belongs to: the files
// of the scratch folder read as one configuration, checked and reported on. Whatever numbers the
// input holds, each step ends (a hang or a sanitizer report is a finding).

#include "audit/configuration_report.hpp"
#include "audit/consistency_check.hpp"
#include "fuzz/fuzz_support.hpp"

namespace vellicor::fuzz {

inline void Check_And_Report_Configuration() {
    static const Lang_Strings strings;
    const Result<Configuration_View> view =
        Read_Configuration(Image_Sources_Of(Scratch_Folder()), '.');
    if (!view) {
        return;
    }
    const std::vector<Finding> findings = Check_Configuration(view.value(), '.');
    Require(!Configuration_Report("fuzz", view.value(), findings, strings).empty(),
            "the report is written");
}

} // namespace vellicor::fuzz

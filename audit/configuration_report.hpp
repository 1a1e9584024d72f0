#pragma once

#include "audit/configuration_view.hpp"
#include "audit/consistency_check.hpp"
#include "lang/lang_strings.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// One self-contained HTML page for the commissioning file: the communication settings, the
// listener table, the variable table, the check's findings and a picture of the internal data
// array (an inline SVG: byte offsets along the axis, the listeners' fields above it, the
// variables below, what a finding names marked). Headings and column names come from
// `strings`. A cell of the tables shows at most the first 1024 bytes of its text, so that the
// page's size follows its rows. The page is XHTML as well, so that any XML parser reads it.
// Cannot fail.
std::string Configuration_Report(std::string_view name, const Configuration_View& view,
                                 const std::vector<Finding>& findings, const Lang_Strings& strings);

} // namespace vellicor

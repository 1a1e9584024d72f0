/*
 * Builds the web addresses and decides whether a version reply is newer than the program.
 * Check_Version passes the text from Query_Version to Reply_Reports_Newer, which has Conv_Version
 * turn both versions into whole numbers. Failures travel as an empty text or -1 and end as false,
 * so a caller cannot tell a failed query from an up-to-date program.
 */
#include "options/version_check.hpp"

#include "app/app_state.hpp"
#include "base/text_rules.hpp"

#include <limits>

namespace vellicor {

std::string_view Maker_Web_Host() {
    return VELLICOR_MAKER_WEB_HOST;
}

Version_Server Maker_Version_Server() {
    return Version_Server{std::string(Maker_Web_Host())};
}

std::string Maker_Web_Address_Text() {
    const std::string_view host = Maker_Web_Host();
    return std::string(host.starts_with("www.") ? host.substr(4) : host);
}

std::string Home_Page_Url() {
    return "http://" + std::string(Maker_Web_Host()) + std::string(Home_Page_Path);
}

std::string Download_Page_Url() {
    return "http://" + std::string(Maker_Web_Host()) + std::string(Download_Page_Path);
}

int Conv_Version(std::string_view Ver_str) {
    const std::size_t blank = Ver_str.find(' ');
    const std::string t =
        Trim_Blanks(blank == std::string_view::npos ? Ver_str : Ver_str.substr(blank + 1));
    const std::size_t point = t.find('.');
    if (point == 0 || point == std::string::npos || t.size() != point + 4) {
        return -1;
    }
    long long value = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i == point) {
            // Only the first point is skipped; a second one fails the digit test.
            continue;
        }
        if (!Is_Decimal_Digit(t[i])) {
            return -1;
        }
        value = value * 10 + (t[i] - '0');
        // Tested after each digit, so `value` cannot overflow however long the text is.
        if (value > std::numeric_limits<int>::max()) {
            return -1;
        }
    }
    return static_cast<int>(value);
}

bool Reply_Reports_Newer(std::string_view reply, std::string_view mine) {
    const std::string trimmed = Trim_Blanks_And_Controls(reply);
    const std::string r = Upper_Ascii(trimmed);
    if (r.empty() || r == "VER. 0.000") {
        return false;
    }
    const int own = Conv_Version(mine);
    // Needs the trimmed text: a leading blank would be taken as the cut, leaving "VER. 2.000",
    // which gives -1.
    const int theirs = Conv_Version(trimmed);
    return own != -1 && theirs != -1 && own < theirs;
}

bool Check_Version(const Version_Server& server) {
    return Reply_Reports_Newer(Query_Version(server, SW_Code_Constant), SW_Version_Text);
}

} // namespace vellicor

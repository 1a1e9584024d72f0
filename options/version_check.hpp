#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vellicor {

// Pages of the maker's web server, with exactly this letter case.
inline constexpr std::string_view Home_Page_Path = "/HOME/default.asp?frompg=CX4512A";
inline constexpr std::string_view Download_Page_Path = "/Home/download/download.asp#DV4512A";
inline constexpr std::string_view Version_Query_Path = "/home/download/GetversionSW.asp?nomesw=";

// The request's headers, as the server expects them.
inline constexpr std::string_view Version_Query_Accept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
inline constexpr std::string_view Version_Query_User_Agent =
    "Mozilla/3.0 (compatible; Indy Library)";

// The longest reply read; a longer one is no version reply.
inline constexpr std::size_t Version_Reply_Limit = 4096;

// Where the version query goes and how long it may take in all (name lookup, connection and
// reply under one deadline).
struct Version_Server {
    std::string host;
    unsigned short port = 80;
    std::chrono::milliseconds deadline{5000};
};

// The maker's web server, a build setting.
std::string_view Maker_Web_Host();
Version_Server Maker_Version_Server();

// The maker's web address as the windows show it: the host without a leading "www.".
std::string Maker_Web_Address_Text();

// "http://" + Maker_Web_Host + the page's path: the fixed targets of every link.
std::string Home_Page_Url();
std::string Download_Page_Url();

// The version in `Ver_str` (the part after its first blank, trimmed) as major * 1000 + minor:
// one or more digits, ".", three digits ("1.001" gives 1001, "10.000" gives 10000). Any other
// form, or a value beyond the int range, gives -1.
int Conv_Version(std::string_view Ver_str);

// Whether a reply of the version server reports a version newer than `mine`: an empty reply and
// "VER. 0.000" in any letter case report none, as does a reply that is no version.
bool Reply_Reports_Newer(std::string_view reply, std::string_view mine);

// Sends the version query for `sw_code` to `server` (HTTP/1.0 GET, the Accept and User-Agent
// headers above, no cookies, no proxy, redirects not followed) and returns the reply's body.
// Every failure (no connection, a status other than 200, a redirect, the deadline passed, a
// reply longer than Version_Reply_Limit) gives an empty text. Blocks for at most the deadline.
std::string Query_Version(const Version_Server& server, std::string_view sw_code);

// The version query for the program's own code: true when `server` reports a version newer
// than the program's "1.001". Failures report none. Blocks for at most the server's deadline,
// so the windows run it off their thread.
bool Check_Version(const Version_Server& server);

} // namespace vellicor

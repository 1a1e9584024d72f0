#include "options/version_check.hpp"

#include "app/app_state.hpp"
#include "base/text_rules.hpp"

#include <curl/curl.h>
#include <limits>
#include <memory>
#include <mutex>

namespace vellicor {
namespace {

// curl_global_init is not safe to race with other threads' use of curl: run it once.
void Init_Curl_Once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Reply {
    std::string body;
    bool too_long = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* reply = static_cast<Reply*>(user);
    const std::size_t bytes = size * count;
    if (reply->body.size() + bytes > Version_Reply_Limit) {
        reply->too_long = true;
        return 0; // curl ends the transfer with a write error
    }
    reply->body.append(data, bytes);
    return bytes;
}

struct Curl_Deleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct Header_List_Deleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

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
            continue;
        }
        if (!Is_Decimal_Digit(t[i])) {
            return -1;
        }
        value = value * 10 + (t[i] - '0');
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
    const int theirs = Conv_Version(trimmed);
    return own != -1 && theirs != -1 && own < theirs;
}

std::string Query_Version(const Version_Server& server, std::string_view sw_code) {
    Init_Curl_Once();
    const std::unique_ptr<CURL, Curl_Deleter> curl(curl_easy_init());
    if (!curl) {
        return {};
    }
    const std::string url = "http://" + server.host + ":" + std::to_string(server.port) +
                            std::string(Version_Query_Path) + std::string(sw_code);
    const std::string accept = "Accept: " + std::string(Version_Query_Accept);
    const std::unique_ptr<curl_slist, Header_List_Deleter> headers(
        curl_slist_append(nullptr, accept.c_str()));
    if (!headers) {
        return {};
    }
    Reply reply;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, std::string(Version_Query_User_Agent).c_str());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // The program reads no environment: no proxy from http_proxy and the like.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    // One deadline for name lookup, connection and the whole reply; no signals in a thread.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(server.deadline.count()));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    if (curl_easy_perform(c) != CURLE_OK || reply.too_long) {
        return {};
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        return {}; // an error status or a redirect
    }
    return reply.body;
}

bool Check_Version(const Version_Server& server) {
    return Reply_Reports_Newer(Query_Version(server, SW_Code_Constant), SW_Version_Text);
}

} // namespace vellicor

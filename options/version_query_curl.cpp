// The version query through libcurl, loaded when the first query runs: the programs are not
// linked against it, so starting them loads none of its libraries, and a system without it
// only finds no newer version.

#include "options/version_check.hpp"

#include <curl/curl.h>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <string>

namespace vellicor {
namespace {

// The library's versioned name: its interface of that soname is what the calls below rely on.
constexpr const char* Curl_Library = "libcurl.so.4";

// The few functions the query uses, with the library's own types.
struct Curl_Api {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

template <class Function>
bool Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Loads the library once for the process and keeps it; nothing when it or one of its functions
// is missing, or its initialisation fails.
std::optional<Curl_Api> Load_Curl() {
    void* library = dlopen(Curl_Library, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return std::nullopt;
    }
    Curl_Api api;
    const bool bound = Bind(library, "curl_global_init", api.global_init) &&
                       Bind(library, "curl_easy_init", api.easy_init) &&
                       Bind(library, "curl_easy_setopt", api.easy_setopt) &&
                       Bind(library, "curl_easy_perform", api.easy_perform) &&
                       Bind(library, "curl_easy_getinfo", api.easy_getinfo) &&
                       Bind(library, "curl_easy_cleanup", api.easy_cleanup) &&
                       Bind(library, "curl_slist_append", api.slist_append) &&
                       Bind(library, "curl_slist_free_all", api.slist_free_all);
    // curl_global_init is not safe to race with other threads' use of curl: it runs here, once.
    if (!bound || api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        dlclose(library);
        return std::nullopt;
    }
    return api;
}

const Curl_Api* Curl() {
    static const std::optional<Curl_Api> api = Load_Curl();
    return api ? &*api : nullptr;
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

} // namespace

std::string Query_Version(const Version_Server& server, std::string_view sw_code) {
    const Curl_Api* api = Curl();
    if (api == nullptr) {
        return {};
    }
    const auto easy_cleanup = [api](CURL* curl) { api->easy_cleanup(curl); };
    const std::unique_ptr<CURL, decltype(easy_cleanup)> curl(api->easy_init(), easy_cleanup);
    if (!curl) {
        return {};
    }
    const std::string url = "http://" + server.host + ":" + std::to_string(server.port) +
                            std::string(Version_Query_Path) + std::string(sw_code);
    const std::string accept = "Accept: " + std::string(Version_Query_Accept);
    const std::string user_agent(Version_Query_User_Agent);
    const auto free_all = [api](curl_slist* list) { api->slist_free_all(list); };
    const std::unique_ptr<curl_slist, decltype(free_all)> headers(
        api->slist_append(nullptr, accept.c_str()), free_all);
    if (!headers) {
        return {};
    }
    Reply reply;
    CURL* c = curl.get();
    const auto set = api->easy_setopt;
    // Only an older library may lack the protocol list; the address is http:// and redirects
    // are never followed either way.
    set(c, CURLOPT_PROTOCOLS_STR, "http");
    const bool configured =
        set(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        set(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0)) == CURLE_OK &&
        set(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
        set(c, CURLOPT_USERAGENT, user_agent.c_str()) == CURLE_OK &&
        set(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
        // The program reads no environment: no proxy from http_proxy and the like.
        set(c, CURLOPT_PROXY, "") == CURLE_OK &&
        // One deadline for name lookup, connection and the whole reply; no signals in a thread.
        set(c, CURLOPT_TIMEOUT_MS, static_cast<long>(server.deadline.count())) == CURLE_OK &&
        set(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        set(c, CURLOPT_WRITEFUNCTION, &Collect) == CURLE_OK &&
        set(c, CURLOPT_WRITEDATA, &reply) == CURLE_OK;
    if (!configured || api->easy_perform(c) != CURLE_OK || reply.too_long) {
        return {};
    }
    long status = 0;
    if (api->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
        return {}; // an error status or a redirect
    }
    return reply.body;
}

} // namespace vellicor

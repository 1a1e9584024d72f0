// The version query through the system's HTTP client, WinHTTP. Its time-outs count per network
// operation (a server that sends one byte at a time never runs out of them), so the request runs
// on a thread of its own and the caller waits for it until the one deadline for name lookup,
// connection and the whole reply, then goes on without it. The thread ends by itself: its
// operations time out by the deadline, and it stops at the first step it finishes after it.

#include "base/text_rules.hpp"
#include "options/version_check.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <winhttp.h>
// clang-format on

namespace vellicor {
namespace {

std::wstring Wide(std::string_view utf8) {
    const std::u16string utf16 = Utf8_To_Utf16(utf8);
    return std::wstring(utf16.begin(), utf16.end());
}

using Clock = std::chrono::steady_clock;

// The handles of one query and its outcome, shared by the caller and the thread that runs the
// request; only that thread uses the handles, and whichever of the two comes last closes them.
class Transfer {
public:
    Transfer(HINTERNET session, HINTERNET connection, HINTERNET request, Clock::time_point deadline)
        : session_(session), connection_(connection), request_(request), deadline_(deadline) {}
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        for (HINTERNET handle : {request_, connection_, session_}) {
            if (handle != nullptr) {
                WinHttpCloseHandle(handle);
            }
        }
    }

    // Sends the request and reads the body of a 200 reply of at most Version_Reply_Limit
    // bytes; nothing on any failure. Run on the request's own thread.
    void Run() {
        std::string body;
        const bool received = Receive(body);
        const std::lock_guard lock(mutex_);
        finished_ = true;
        if (received) {
            body_ = std::move(body);
        }
        done_.notify_all();
    }

    // The body when Run has finished by the deadline; nothing otherwise.
    std::string Wait() {
        std::unique_lock lock(mutex_);
        return done_.wait_until(lock, deadline_, [this] { return finished_; }) ? body_
                                                                               : std::string{};
    }

private:
    bool In_Time() const { return Clock::now() < deadline_; }

    bool Receive(std::string& body) {
        HINTERNET request = request_;
        if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                                0, 0, 0) ||
            !WinHttpReceiveResponse(request, nullptr) || !In_Time()) {
            return false;
        }
        DWORD status = 0;
        DWORD size = sizeof(status);
        // A redirect, which is never followed, is a failure like any status but 200.
        if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                                 WINHTTP_NO_HEADER_INDEX) ||
            status != 200) {
            return false;
        }
        std::array<char, 1024> buffer{};
        for (;;) {
            DWORD read = 0;
            if (!WinHttpReadData(request, buffer.data(), static_cast<DWORD>(buffer.size()),
                                 &read) ||
                !In_Time()) {
                return false;
            }
            if (read == 0) {
                return true; // the whole body has arrived
            }
            if (body.size() + read > Version_Reply_Limit) {
                return false;
            }
            body.append(buffer.data(), read);
        }
    }

    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::string body_;
    HINTERNET session_;
    HINTERNET connection_;
    HINTERNET request_;
    const Clock::time_point deadline_;
};

} // namespace

std::string Query_Version(const Version_Server& server, std::string_view sw_code) {
    const Clock::time_point deadline = Clock::now() + server.deadline;
    // No proxy: the program reads no system or user settings.
    HINTERNET session =
        WinHttpOpen(Wide(Version_Query_User_Agent).c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY,
                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connection = session == nullptr
                               ? nullptr
                               : WinHttpConnect(session, Wide(server.host).c_str(),
                                                static_cast<INTERNET_PORT>(server.port), 0);
    const std::wstring path = Wide(std::string(Version_Query_Path) + std::string(sw_code));
    HINTERNET request = connection == nullptr ? nullptr
                                              : WinHttpOpenRequest(connection, L"GET", path.c_str(),
                                                                   L"HTTP/1.0", WINHTTP_NO_REFERER,
                                                                   WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
    const auto transfer = std::make_shared<Transfer>(session, connection, request, deadline);
    if (request == nullptr) {
        return {};
    }
    // Each network operation ends by the deadline too; headers sent slowly end at a limit of
    // their size far above any real reply's.
    const int each = static_cast<int>(std::max<long long>(server.deadline.count(), 1));
    DWORD disabled = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS |
                     WINHTTP_DISABLE_AUTHENTICATION | WINHTTP_DISABLE_KEEP_ALIVE;
    DWORD header_limit = 16 * 1024;
    const std::wstring accept = L"Accept: " + Wide(Version_Query_Accept);
    if (!WinHttpSetTimeouts(request, each, each, each, each) ||
        !WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof(disabled)) ||
        !WinHttpSetOption(request, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &header_limit,
                          sizeof(header_limit)) ||
        !WinHttpAddRequestHeaders(request, accept.c_str(), static_cast<DWORD>(-1L),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
        return {};
    }
    std::thread([transfer] { transfer->Run(); }).detach();
    return transfer->Wait();
}

} // namespace vellicor

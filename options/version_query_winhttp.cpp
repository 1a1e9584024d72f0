// The version query through the system's HTTP client, WinHTTP, in its asynchronous mode: its
// time-outs count per network operation, so only a request that the caller closes at the
// deadline keeps the one deadline for name lookup, connection and the whole reply.

#include "base/text_rules.hpp"
#include "options/version_check.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <winhttp.h>
// clang-format on

namespace vellicor {
namespace {

using Clock = std::chrono::steady_clock;

std::wstring Wide(std::string_view utf8) {
    const std::u16string utf16 = Utf8_To_Utf16(utf8);
    return std::wstring(utf16.begin(), utf16.end());
}

// Closes a WinHTTP handle when it goes.
struct Handle {
    HINTERNET handle = nullptr;
    explicit Handle(HINTERNET h) : handle(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }
    void Close() {
        if (handle != nullptr) {
            WinHttpCloseHandle(handle);
            handle = nullptr;
        }
    }
    explicit operator bool() const { return handle != nullptr; }
};

// One request's state, shared by the caller and WinHTTP's callbacks, which run on its own
// threads and may still come after the caller has closed the request and gone: each holds a
// reference until the request's handle is closed for good.
struct Transfer {
    std::mutex mutex;
    std::string body;
    bool finished = false;
    bool succeeded = false;
    std::array<char, 1024> buffer{};
    HANDLE finished_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (finished_event != nullptr) {
            CloseHandle(finished_event);
        }
    }

    void Finish(bool success) {
        const std::lock_guard lock(mutex);
        if (!finished) {
            finished = true;
            succeeded = success;
            SetEvent(finished_event);
        }
    }

    // Appends a chunk of the body; false when the body would exceed Version_Reply_Limit.
    bool Append(DWORD length) {
        const std::lock_guard lock(mutex);
        if (body.size() + length > Version_Reply_Limit) {
            return false;
        }
        body.append(buffer.data(), length);
        return true;
    }
};

// What the request's context value holds: the callbacks' reference to the transfer.
using Transfer_Reference = std::shared_ptr<Transfer>;

// Whether the reply's status is 200; a redirect, which is never followed, is not.
bool Status_Is_Ok(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof(status);
    return WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                               WINHTTP_NO_HEADER_INDEX) &&
           status == 200;
}

// Drives the request from one completed step to the next: response, then the body chunk by
// chunk up to Version_Reply_Limit.
void CALLBACK On_Progress(HINTERNET request, DWORD_PTR context, DWORD status, LPVOID info,
                          DWORD length) {
    auto* reference = reinterpret_cast<Transfer_Reference*>(context);
    if (reference == nullptr) {
        return;
    }
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) { // the request's last callback
        const std::unique_ptr<Transfer_Reference> released(reference);
        return;
    }
    Transfer* transfer = reference->get();
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        if (!WinHttpReceiveResponse(request, nullptr)) {
            transfer->Finish(false);
        }
        break;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        if (!Status_Is_Ok(request) || !WinHttpQueryDataAvailable(request, nullptr)) {
            transfer->Finish(false);
        }
        break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE: {
        const DWORD available = *static_cast<const DWORD*>(info);
        if (available == 0) {
            transfer->Finish(true); // the whole body has arrived
            break;
        }
        const DWORD chunk = std::min(available, static_cast<DWORD>(transfer->buffer.size()));
        if (!WinHttpReadData(request, transfer->buffer.data(), chunk, nullptr)) {
            transfer->Finish(false);
        }
        break;
    }
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        if (length == 0) {
            transfer->Finish(true);
            break;
        }
        if (!transfer->Append(length) || !WinHttpQueryDataAvailable(request, nullptr)) {
            transfer->Finish(false);
        }
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        transfer->Finish(false);
        break;
    default:
        break;
    }
}

DWORD Remaining(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<DWORD>(std::max<long long>(left.count(), 0));
}

} // namespace

std::string Query_Version(const Version_Server& server, std::string_view sw_code) {
    const Clock::time_point deadline = Clock::now() + server.deadline;
    // No proxy: the program reads no system or user settings.
    const Handle session(WinHttpOpen(Wide(Version_Query_User_Agent).c_str(),
                                     WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session) {
        return {};
    }
    // Each network operation also ends at the deadline, should the close below come late.
    const int each = static_cast<int>(std::max<long long>(server.deadline.count(), 1));
    WinHttpSetTimeouts(session.handle, each, each, each, each);
    const Handle connection(WinHttpConnect(session.handle, Wide(server.host).c_str(),
                                           static_cast<INTERNET_PORT>(server.port), 0));
    if (!connection) {
        return {};
    }
    const std::wstring path = Wide(std::string(Version_Query_Path) + std::string(sw_code));
    Handle request(WinHttpOpenRequest(connection.handle, L"GET", path.c_str(), L"HTTP/1.0",
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0));
    if (!request) {
        return {};
    }
    DWORD disabled = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS |
                     WINHTTP_DISABLE_AUTHENTICATION | WINHTTP_DISABLE_KEEP_ALIVE;
    const std::wstring accept = L"Accept: " + Wide(Version_Query_Accept);
    if (!WinHttpSetOption(request.handle, WINHTTP_OPTION_DISABLE_FEATURE, &disabled,
                          sizeof(disabled)) ||
        !WinHttpAddRequestHeaders(request.handle, accept.c_str(), static_cast<DWORD>(-1L),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
        return {};
    }

    const auto transfer = std::make_shared<Transfer>();
    if (transfer->finished_event == nullptr ||
        WinHttpSetStatusCallback(request.handle, &On_Progress,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                                     WINHTTP_CALLBACK_FLAG_HANDLES,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
        return {};
    }
    auto reference = std::make_unique<Transfer_Reference>(transfer);
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(reference.get());
    if (!WinHttpSetOption(request.handle, WINHTTP_OPTION_CONTEXT_VALUE, &context,
                          sizeof(context))) {
        return {};
    }
    reference.release(); // from here on the request's callbacks own it
    if (WinHttpSendRequest(request.handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                           WINHTTP_NO_REQUEST_DATA, 0, 0, context)) {
        WaitForSingleObject(transfer->finished_event, Remaining(deadline));
    }
    // Closing cancels whatever still runs.
    request.Close();
    const std::lock_guard lock(transfer->mutex);
    return transfer->finished && transfer->succeeded ? transfer->body : std::string{};
}

} // namespace vellicor

#pragma once

#include "base/failure.hpp"
#include "update/ipv4_address.hpp"

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace vellicor {

// The data every echo request carries.
inline constexpr std::string_view Echo_Data = "abcdefghijklmnopqrstuvwa";

// What came back for the latest echo request.
enum class Echo_Reply {
    None,        // nothing yet
    With_Data,   // an echo reply from the target with this request's identifier and sequence
    Without_Data // such a reply that carried no data
};

// The first words of an echo failure when the system lets this user open no ICMP socket (on
// Linux: no datagram socket admitted by net.ipv4.ping_group_range and no right to a raw one).
inline constexpr char Echo_Not_Permitted_Reason[] = "ICMP socket (not allowed to this user)";

// One way of sending ICMP echo requests, so that the update step can be tried without a
// device. Replies to earlier requests, from other hosts, or of other kinds (a router's
// "unreachable") are never reported as replies.
class Echo_Client {
public:
    virtual ~Echo_Client() = default;

    // Sends one echo request with Echo_Data to `target`; a later reply to an earlier request
    // no longer counts. Fails with the system's reason (no socket, no route).
    virtual Status Send_Request(const Ipv4_Address& target) = 0;

    // Waits at most `wait` for the reply to the latest request and says what came; a reply
    // already reported is not reported again. Fails with the system's reason.
    virtual Result<Echo_Reply> Wait_Reply(std::chrono::milliseconds wait) = 0;
};

enum class Ping_Result {
    Answered,     // the device answered
    Not_Found,    // no answer (message 836)
    Address_Error // not an address, or the echo failed (message 837)
};

struct Ping_Outcome {
    Ping_Result Result = Ping_Result::Not_Found;
    std::string Reason;         // the echo's failure for Address_Error when it had one, else empty
    bool Not_Permitted = false; // that failure says this user may send no echo at all
};

// The times of the device check; tests shorten them.
struct Ping_Timing {
    std::chrono::milliseconds Reply_Timeout{400};
    std::chrono::milliseconds Limit{5000};
    std::chrono::milliseconds Step{10};
};

// Checks that the device at the four address fields answers: requests one after the other,
// each waiting for its own reply up to Reply_Timeout in Steps that each end with
// `process_events`, until two requests were answered or Limit has passed (the check never runs
// longer). Answered when the last request got a reply with data. Address_Error at once for
// fields that are not a dotted decimal IPv4 address (nothing is sent or looked up) and on any
// failure of the echo (Not_Permitted when its reason begins with Echo_Not_Permitted_Reason).
Ping_Outcome Send_Ping(const std::array<std::string, 4>& fields, Echo_Client& echo,
                       const std::function<void()>& process_events, const Ping_Timing& timing = {});

} // namespace vellicor

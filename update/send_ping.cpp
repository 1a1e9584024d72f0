/*
 * Finds out whether a device answers by driving an Echo_Client against a deadline. The fields are
 * parsed first, so a bad one returns before the client is touched. The outer loop sends a request,
 * the inner one polls for its reply in short steps, and a failure of either call ends the check
 * through Echo_Failed.
 */
#include "update/send_ping.hpp"

#include <algorithm>

namespace vellicor {
namespace {

Ping_Outcome Echo_Failed(const Failure& failure) {
    std::string reason = failure.pieces.empty() ? std::string{} : failure.pieces.back().literal;
    // Tested before the return moves the text away.
    const bool not_permitted = reason.starts_with(Echo_Not_Permitted_Reason);
    return {Ping_Result::Address_Error, std::move(reason), not_permitted};
}

} // namespace

Ping_Outcome Send_Ping(const std::array<std::string, 4>& fields, Echo_Client& echo,
                       const std::function<void()>& process_events, const Ping_Timing& timing) {
    using Clock = std::chrono::steady_clock;
    const std::optional<Ipv4_Address> target = Parse_Ipv4_Fields(fields);
    if (!target) {
        return {Ping_Result::Address_Error, {}, false};
    }
    const Clock::time_point t0 = Clock::now();
    const Clock::time_point end = t0 + timing.Limit;
    int replies = 0;
    Echo_Reply last = Echo_Reply::None;
    while (replies < 2 && Clock::now() < end) {
        // Each request starts from no reply and waits for its own answer.
        last = Echo_Reply::None;
        if (Status sent = echo.Send_Request(*target); !sent) {
            return Echo_Failed(sent.error());
        }
        // Limit also cuts the last wait: with the default times, a request sent at 4900 ms waits
        // until 5000, not 5300.
        const Clock::time_point reply_end = std::min(Clock::now() + timing.Reply_Timeout, end);
        while (last == Echo_Reply::None && Clock::now() < reply_end) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(reply_end - Clock::now());
            // The clock may pass reply_end after the loop's test, which would make the rest
            // negative.
            Result<Echo_Reply> reply =
                echo.Wait_Reply(std::clamp(left, std::chrono::milliseconds(0), timing.Step));
            if (!reply) {
                return Echo_Failed(reply.error());
            }
            last = reply.value();
            if (process_events) {
                process_events();
            }
        }
        if (last == Echo_Reply::With_Data) {
            ++replies;
        }
    }
    return {
        last == Echo_Reply::With_Data ? Ping_Result::Answered : Ping_Result::Not_Found, {}, false};
}

} // namespace vellicor

#pragma once

// A stand-in for the ICMP echo: answers each request as told and records every target, so that
// tests never send anything on the network.

#include "update/send_ping.hpp"

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace vellicor::testing {

class Scripted_Echo final : public Echo_Client {
public:
    // The reply to every request to `target`, unless `Replies` says otherwise for that request.
    struct Host {
        Ipv4_Address Target;
        Echo_Reply Reply;
    };
    std::vector<Host> Hosts;
    std::vector<Echo_Reply> Replies;     // by request number, before Hosts
    std::optional<Failure> Send_Failure; // every request fails with it
    std::vector<Ipv4_Address> Targets;   // every request's target, in order

    Status Send_Request(const Ipv4_Address& target) override {
        if (Send_Failure) {
            return *Send_Failure;
        }
        Targets.push_back(target);
        pending_ = Echo_Reply::None;
        if (Targets.size() <= Replies.size()) {
            pending_ = Replies[Targets.size() - 1];
        } else {
            for (const Host& host : Hosts) {
                if (host.Target == target) {
                    pending_ = host.Reply;
                }
            }
        }
        return {};
    }

    Result<Echo_Reply> Wait_Reply(std::chrono::milliseconds wait) override {
        if (pending_ == Echo_Reply::None) {
            std::this_thread::sleep_for(wait); // as a real echo waits for a reply that never comes
        }
        return std::exchange(pending_, Echo_Reply::None);
    }

private:
    Echo_Reply pending_ = Echo_Reply::None;
};

inline Ipv4_Address Loopback(std::uint8_t last) {
    return Ipv4_Address{{127, 0, 0, last}};
}

} // namespace vellicor::testing

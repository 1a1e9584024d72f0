#pragma once

#include "update/send_ping.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vellicor {

inline constexpr std::size_t Icmp_Header_Size = 8;

// The request an answer must match: its target, identifier and sequence number.
struct Echo_Request_Id {
    Ipv4_Address Target;
    std::uint16_t Identifier = 0;
    std::uint16_t Sequence = 0;
};

// What one received ICMP packet (`with_ip_header` when a raw socket delivered it) from `sender`
// means for `request`: a reply only when it is an echo reply from the request's target with its
// identifier and sequence, With_Data when it carries data; None for anything else (another
// host's or an earlier request's reply, an "unreachable" report, a truncated packet).
Echo_Reply Classify_Echo_Packet(std::span<const std::uint8_t> packet, bool with_ip_header,
                                const Ipv4_Address& sender, const Echo_Request_Id& request);

// The system's ICMP echo. On Linux an unprivileged ICMP datagram socket, or a raw socket where
// datagram sockets are not allowed to this user; on Windows the system's echo service.
class Icmp_Echo final : public Echo_Client {
public:
    Icmp_Echo() = default;
    Icmp_Echo(const Icmp_Echo&) = delete;
    Icmp_Echo& operator=(const Icmp_Echo&) = delete;
    ~Icmp_Echo() override;

    // Opens the socket (done by the first request otherwise). Fails with the system's reason
    // when neither kind of socket may be opened.
    Status Open();

    Status Send_Request(const Ipv4_Address& target) override;
    Result<Echo_Reply> Wait_Reply(std::chrono::milliseconds wait) override;

private:
#ifdef _WIN32
    void* handle_ = nullptr; // the echo service's handle
    void* event_ = nullptr;  // signalled when the pending request has its answer
    bool pending_ = false;
    std::array<std::uint8_t, 256> reply_buffer_{};
#else
    int socket_ = -1;
    bool raw_ = false;             // raw sockets also see other traffic and IP headers
    std::uint16_t identifier_ = 0; // the identifier the replies carry
#endif
    Ipv4_Address target_;
    std::uint16_t sequence_ = 0;
    bool answered_ = true; // the latest request has been reported (or none was sent)
};

} // namespace vellicor

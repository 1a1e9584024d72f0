/*
 * Sends ICMP echo requests to an IPv4 address and waits for the matching reply, through the
 * Windows ICMP service or through a POSIX socket. Send_Request opens the channel on first use and
 * notes the target; Wait_Reply may then be called repeatedly with short waits, and reports a
 * request's reply once. On Windows an event signals that the service has finished with the shared
 * reply buffer. On a socket, Classify_Echo_Packet picks the reply out of other traffic by target,
 * identifier and sequence. No answer is Echo_Reply::None, while a failing system call is a
 * Failure.
 */
#include "update/icmp_echo.hpp"

#include <cstring>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
// The system's order: each header builds on the ones before it.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vellicor {
namespace {

constexpr std::uint8_t Echo_Reply_Type = 0;

// The error code is an argument so that the caller reads it before building the text can change
// it.
Failure System_Failure(const char* what, int error) {
    return Failure::Literal(std::string(what) + ": " + std::system_category().message(error));
}

// Reads byte by byte, so neither alignment nor the host's byte order matters: 0x12, 0x34 gives
// 0x1234.
std::uint16_t Big_Endian_16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

} // namespace

Echo_Reply Classify_Echo_Packet(std::span<const std::uint8_t> packet, bool with_ip_header,
                                const Ipv4_Address& sender, const Echo_Request_Id& request) {
    std::size_t offset = 0;
    if (with_ip_header) { // its length in 32-bit words in the low nibble of the first byte
        if (packet.empty()) {
            return Echo_Reply::None;
        }
        // A first byte of 0x45 has the low nibble 5, so the ICMP part starts at byte 20.
        offset = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
    }
    // Guards the reads below: with offset 20 the packet needs at least 20 + Icmp_Header_Size
    // bytes. A header length that points past the packet's end fails here too.
    if (packet.size() < offset + Icmp_Header_Size || sender != request.Target) {
        return Echo_Reply::None;
    }
    const std::uint8_t* icmp = packet.data() + offset;
    // Type and code are bytes 0 and 1, the identifier bytes 4 and 5, the sequence bytes 6 and 7.
    // The type test also drops echo requests, which a raw socket can see when the target is this
    // machine.
    if (icmp[0] != Echo_Reply_Type || icmp[1] != 0 ||
        Big_Endian_16(icmp + 4) != request.Identifier ||
        Big_Endian_16(icmp + 6) != request.Sequence) {
        return Echo_Reply::None;
    }
    return packet.size() > offset + Icmp_Header_Size ? Echo_Reply::With_Data
                                                     : Echo_Reply::Without_Data;
}

#ifdef _WIN32

// The event goes last, because a request under way signals it and the wait here depends on it.
Icmp_Echo::~Icmp_Echo() {
    if (pending_) { // the service writes into the buffer until the request is answered
        WaitForSingleObject(static_cast<HANDLE>(event_), INFINITE);
    }
    if (handle_ != nullptr) {
        IcmpCloseHandle(static_cast<HANDLE>(handle_));
    }
    if (event_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(event_));
    }
}

Status Icmp_Echo::Open() {
    if (handle_ != nullptr) {
        return {};
    }
    // Manual reset, initially unsignalled: once signalled it stays so through any number of waits,
    // until Send_Request resets it.
    event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event_ == nullptr) {
        return System_Failure("CreateEvent", static_cast<int>(GetLastError()));
    }
    HANDLE handle = IcmpCreateFile();
    // Failure is INVALID_HANDLE_VALUE, not null, so the member is set only after this test; null
    // in handle_ keeps meaning "not open".
    if (handle == INVALID_HANDLE_VALUE) {
        return System_Failure("IcmpCreateFile", static_cast<int>(GetLastError()));
    }
    handle_ = handle;
    return {};
}

Status Icmp_Echo::Send_Request(const Ipv4_Address& target) {
    if (Status opened = Open(); !opened) {
        return opened;
    }
    if (pending_) { // the service answers every request within its own timeout
        WaitForSingleObject(static_cast<HANDLE>(event_), INFINITE);
        pending_ = false;
    }
    // Without the reset, the previous request's signal would end the next wait at once.
    ResetEvent(static_cast<HANDLE>(event_));
    target_ = target;
    ++sequence_; // the service matches its replies itself
    IPAddr destination = 0;
    std::memcpy(&destination, target.Octets.data(), 4); // network order: first octet first
    // With an event given, the call returns without waiting for the reply; the service fills
    // reply_buffer_ later and gives up after 400 milliseconds.
    const DWORD sent = IcmpSendEcho2(
        static_cast<HANDLE>(handle_), static_cast<HANDLE>(event_), nullptr, nullptr, destination,
        const_cast<char*>(Echo_Data.data()), static_cast<WORD>(Echo_Data.size()), nullptr,
        reply_buffer_.data(), static_cast<DWORD>(reply_buffer_.size()), 400);
    // Zero with ERROR_IO_PENDING is the normal result of an asynchronous request, not a failure.
    if (sent == 0 && GetLastError() != ERROR_IO_PENDING) {
        return System_Failure("IcmpSendEcho2", static_cast<int>(GetLastError()));
    }
    // Set only for an accepted request: after a refused one nothing would signal the event, and
    // the endless waits on it would hang.
    pending_ = true;
    answered_ = false;
    return {};
}

Result<Echo_Reply> Icmp_Echo::Wait_Reply(std::chrono::milliseconds wait) {
    if (answered_ || !pending_) {
        return Echo_Reply::None;
    }
    // Running out of time leaves pending_ set, so the caller can wait again for the same request.
    if (WaitForSingleObject(static_cast<HANDLE>(event_), static_cast<DWORD>(wait.count())) !=
        WAIT_OBJECT_0) {
        return Echo_Reply::None;
    }
    pending_ = false;
    // Set for a timeout or an error as well: the request is finished, and further waits return
    // None at once.
    answered_ = true;
    if (IcmpParseReplies(reply_buffer_.data(), static_cast<DWORD>(reply_buffer_.size())) == 0) {
        return Echo_Reply::None; // a timeout, or an error such as "unreachable"
    }
    const auto* reply = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply_buffer_.data());
    IPAddr destination = 0;
    std::memcpy(&destination, target_.Octets.data(), 4);
    if (reply->Status != IP_SUCCESS || reply->Address != destination) {
        return Echo_Reply::None;
    }
    return reply->DataSize > 0 ? Echo_Reply::With_Data : Echo_Reply::Without_Data;
}

#else

namespace {

constexpr std::uint8_t Echo_Request_Type = 8;

// The Internet checksum: the one's complement of the sum of big-endian 16-bit words. The bytes 08
// 00 00 00 00 01 00 02 add up to 0x0803 and give 0xF7FC.
std::uint16_t Checksum(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    }
    // An odd last byte counts as the high half of a word padded with zero: 0x61 adds 0x6100.
    if (size % 2 != 0) {
        sum += static_cast<std::uint32_t>(bytes[size - 1] << 8);
    }
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0x10000, then 1.
    while (sum > 0xFFFF) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

} // namespace

Icmp_Echo::~Icmp_Echo() {
    // Zero is a valid descriptor, so only a negative value means "not open".
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

Status Icmp_Echo::Open() {
    if (socket_ >= 0) {
        return {};
    }
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (socket_ >= 0) {
        raw_ = false;
        return {};
    }
    // Saved because the second socket call overwrites errno. The first error chooses the message
    // below, the second supplies the system's text.
    const int datagram_error = errno;
    socket_ = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (socket_ >= 0) {
        // Received packets then start with the IP header, which Wait_Reply passes on to
        // Classify_Echo_Packet through this flag.
        raw_ = true;
        // A raw socket carries no identifier of its own: pick one that is this process's.
        identifier_ = static_cast<std::uint16_t>(::getpid());
        return {};
    }
    return System_Failure(datagram_error == EACCES || datagram_error == EPERM
                              ? Echo_Not_Permitted_Reason
                              : "ICMP socket",
                          errno);
}

Status Icmp_Echo::Send_Request(const Ipv4_Address& target) {
    if (Status opened = Open(); !opened) {
        return opened;
    }
    target_ = target;
    // A new number for each request keeps a late reply to an earlier one from matching.
    ++sequence_;
    // Zeroed because the checksum field must be zero while the sum is taken.
    std::array<std::uint8_t, Icmp_Header_Size + Echo_Data.size()> packet{};
    packet[0] = Echo_Request_Type;
    packet[4] = static_cast<std::uint8_t>(identifier_ >> 8);
    packet[5] = static_cast<std::uint8_t>(identifier_);
    packet[6] = static_cast<std::uint8_t>(sequence_ >> 8);
    packet[7] = static_cast<std::uint8_t>(sequence_);
    std::memcpy(packet.data() + Icmp_Header_Size, Echo_Data.data(), Echo_Data.size());
    const std::uint16_t sum = Checksum(packet.data(), packet.size()); // a datagram socket redoes it
    packet[2] = static_cast<std::uint8_t>(sum >> 8);
    packet[3] = static_cast<std::uint8_t>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    std::memcpy(&to.sin_addr, target.Octets.data(), 4);
    if (::sendto(socket_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof(to)) < 0) {
        return System_Failure("ICMP echo request", errno);
    }
    if (!raw_) {
        // The kernel writes the socket's own identifier into the request: match that one.
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length) < 0) {
            return System_Failure("ICMP socket", errno);
        }
        // For a datagram ICMP socket the local port is the identifier. It is read after sendto,
        // since the first send is what binds the socket.
        identifier_ = ntohs(local.sin_port);
    }
    answered_ = false;
    return {};
}

Result<Echo_Reply> Icmp_Echo::Wait_Reply(std::chrono::milliseconds wait) {
    using Clock = std::chrono::steady_clock;
    if (answered_) {
        return Echo_Reply::None;
    }
    // The end is fixed once, so unrelated packets cannot prolong the wait.
    const Clock::time_point end = Clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd ready{socket_, POLLIN, 0};
        // Past the end the remainder turns negative, which poll would take as "wait forever"; zero
        // only looks.
        const int polled =
            ::poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (polled < 0 && errno != EINTR) {
            return System_Failure("ICMP echo reply", errno);
        }
        if (polled <= 0) {
            return Echo_Reply::None;
        }
        std::array<std::uint8_t, 2048> buffer{};
        sockaddr_in from{};
        socklen_t from_length = sizeof(from);
        // MSG_DONTWAIT matters because poll may announce a packet that is gone by now, and a
        // blocking read would overrun the end.
        const ssize_t received = ::recvfrom(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&from), &from_length);
        if (received < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            // An error queued by the network ("unreachable") is no answer.
            if (errno == EHOSTUNREACH || errno == ENETUNREACH || errno == ECONNREFUSED) {
                continue;
            }
            return System_Failure("ICMP echo reply", errno);
        }
        Ipv4_Address sender;
        std::memcpy(sender.Octets.data(), &from.sin_addr, 4);
        const Echo_Reply reply =
            Classify_Echo_Packet({buffer.data(), static_cast<std::size_t>(received)}, raw_, sender,
                                 {target_, identifier_, sequence_});
        if (reply == Echo_Reply::None) {
            continue; // someone else's traffic, an earlier request's reply, or an error report
        }
        // A duplicate of this reply is not reported: the next wait returns None until another
        // request is sent.
        answered_ = true;
        return reply;
    }
}

#endif

} // namespace vellicor

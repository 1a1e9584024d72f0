/*
 * Checks the device ping from the address texts down to single ICMP packets. The Ping fixture runs
 * Send_Ping against a Scripted_Echo: a test sets the replies, runs the check with short timings,
 * then reads the result, the recorded targets and the count of event calls. Packets for
 * Classify_Echo_Packet are built byte by byte, good replies beside near misses. The last test uses
 * a real ICMP socket on the loopback address and skips itself where the system allows none.
 */
#include "update/icmp_echo.hpp"
#include "update/ipv4_address.hpp"
#include "update/send_ping.hpp"
#include "update/tests/scripted_echo.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::Loopback;
using testing::Scripted_Echo;

// The strict form of command lines and address files, and the update dialog's fields.
TEST(Ipv4_Address, OnlyFourDecimalOctetsAreAnAddress) {
    const struct {
        const char* text;
        const char* canonical; // nullptr: refused
    } cases[] = {
        {"192.168.2.205", "192.168.2.205"},
        {"010.000.001.099", nullptr}, // no leading zeros on a command line
        {"127.000.0.1", nullptr},
        {"0.0.0.0", "0.0.0.0"},
        {"255.255.255.255", "255.255.255.255"},
        {"1.2.3.256", nullptr},
        {"1.2.3", nullptr},
        {"1.2.3.4.5", nullptr},
        {"1..3.4", nullptr},
        {"1.2.3.4.", nullptr},
        {" 1.2.3.4", nullptr},
        {"1.2.3.4 ", nullptr},
        {"+1.2.3.4", nullptr},
        {"0x7f.0.0.1", nullptr},
        {"$7F.0.0.1", nullptr},
        {"0001.2.3.4", nullptr},
        {"localhost", nullptr},
        {"device.example", nullptr},
        {"2130706433", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Ipv4_Address> address = Parse_Ipv4_Text(c.text);
        // Must end the test on a mismatch: an address where none is expected would otherwise be
        // compared with a null text below.
        ASSERT_EQ(address.has_value(), c.canonical != nullptr);
        if (address) {
            EXPECT_EQ(address->Text(), c.canonical);
        }
    }
    // The dialog's fields may carry blanks around their digits and leading zeros, read in
    // decimal, never octal.
    EXPECT_EQ(Parse_Ipv4_Fields({" 10", "0 ", "00", "5"})->Text(), "10.0.0.5");
    // Read as octal, 010 would be 8 and 099 would not be a number at all.
    EXPECT_EQ(Parse_Ipv4_Fields({"010", "000", "001", "099"})->Text(), "10.0.1.99");
    // The value 10 would fit, but a field of four digits is refused where the three of 010 pass.
    EXPECT_FALSE(Parse_Ipv4_Fields({"0010", "0", "0", "5"}));
    EXPECT_FALSE(Parse_Ipv4_Fields({"10", "0", "", "5"}));
    EXPECT_FALSE(Parse_Ipv4_Fields({"10", "0", "0", "5.1"}));
}

// googletest builds a new fixture for each test, so the echo and the event count start fresh;
// within a test they carry over from one Run to the next.
class Ping : public ::testing::Test {
protected:
    Ping_Outcome Run(const std::array<std::string, 4>& fields) {
        return Send_Ping(
            fields, echo_, [this] { ++events_; }, timing_);
    }

    Scripted_Echo echo_;
    int events_ = 0;
    // In order: the wait for one reply, the limit of the whole check and the step between event
    // calls. With no answer that makes about 300 / 40 = 7 requests and 300 / 10 = 30 steps.
    const Ping_Timing timing_{40ms, 300ms, 10ms};
};

// The scripted reply is ready at once, so Wait_Reply does not sleep and success costs no timeout.
// One answer is not enough: the target must be recorded exactly twice.
TEST_F(Ping, TwoAnsweredRequestsEndTheCheckAtOnce) {
    echo_.Hosts = {{Loopback(1), Echo_Reply::With_Data}};
    const auto start = Clock::now();
    EXPECT_EQ(Run({"127", "0", "0", "01"}).Result, Ping_Result::Answered);
    EXPECT_LT(Clock::now() - start, 100ms);
    EXPECT_EQ(echo_.Targets, (std::vector<Ipv4_Address>{Loopback(1), Loopback(1)}));
    EXPECT_GE(events_, 2);
}

// Hosts is empty here, so each Wait_Reply sleeps for the time it is given and returns None.
TEST_F(Ping, NoAnswerIsNotFoundWithinTheLimitWhileEventsAreProcessed) {
    const auto start = Clock::now();
    EXPECT_EQ(Run({"127", "0", "0", "9"}).Result, Ping_Result::Not_Found);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 300ms);
    // The 100 ms above the limit leave room for the last sleep and a busy machine. The counts
    // below ask for less than the computed 7 and 30 for the same reason, as a sleep may overrun.
    EXPECT_LT(took, 400ms);
    EXPECT_GE(echo_.Targets.size(), 6U); // one request per reply timeout
    EXPECT_GE(events_, 20);              // in 10 ms steps
}

TEST_F(Ping, OnlyTheLastRequestsOwnReplyCounts) {
    // An answer to the first request does not carry over to the ones that get none.
    echo_.Replies = {Echo_Reply::With_Data};
    // Request 1 is answered; later ones find neither an entry in Replies nor a host, so the check
    // goes on to its limit.
    EXPECT_EQ(Run({"127", "0", "0", "1"}).Result, Ping_Result::Not_Found);
    EXPECT_GT(echo_.Targets.size(), 2U);

    // Replies without data never count.
    echo_ = Scripted_Echo{};
    echo_.Hosts = {{Loopback(1), Echo_Reply::Without_Data}};
    EXPECT_EQ(Run({"127", "0", "0", "1"}).Result, Ping_Result::Not_Found);

    // A device that answers again after a miss is found.
    echo_ = Scripted_Echo{};
    // Needs the fresh echo above: the size of Targets picks the entry of Replies, so old targets
    // would skip the start of the script. Request 1 alone is not enough, request 2 misses, and
    // request 3 ends the check.
    echo_.Replies = {Echo_Reply::With_Data, Echo_Reply::None, Echo_Reply::With_Data};
    EXPECT_EQ(Run({"127", "0", "0", "1"}).Result, Ping_Result::Answered);
    EXPECT_EQ(echo_.Targets.size(), 3U);
}

TEST_F(Ping, NoAddressOrAFailedEchoIsAnAddressErrorAndNothingIsSent) {
    // The rows fail on a name, an octet over 255, a hexadecimal octet and an empty field.
    for (const std::array<std::string, 4>& fields :
         std::vector<std::array<std::string, 4>>{{"localhost", "", "", ""},
                                                 {"127", "0", "0", "256"},
                                                 {"0x7F", "0", "0", "1"},
                                                 {"127", "0", "0", ""}}) {
        SCOPED_TRACE(fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3]);
        EXPECT_EQ(Run(fields).Result, Ping_Result::Address_Error);
    }
    // One look after the loop covers all rows, as they share one echo.
    EXPECT_TRUE(echo_.Targets.empty());

    // With this set, the echo fails before it records a target. A bad address and a failed echo
    // share one Result; the failure's text reaches the caller in Reason.
    echo_.Send_Failure = Failure::Literal("ICMP socket: Operation not permitted");
    const Ping_Outcome failed = Run({"127", "0", "0", "1"});
    EXPECT_EQ(failed.Result, Ping_Result::Address_Error);
    EXPECT_EQ(failed.Reason, "ICMP socket: Operation not permitted");
}

// An ICMP packet: type, code, checksum (left 0), identifier, sequence, then `data`.
std::vector<std::uint8_t> Icmp(std::uint8_t type, std::uint16_t identifier, std::uint16_t sequence,
                               std::string_view data) {
    // Identifier and sequence go in network byte order, high byte first: 0x1234 becomes 0x12,
    // 0x34. The header takes 8 bytes.
    std::vector<std::uint8_t> packet{type,
                                     0,
                                     0,
                                     0,
                                     static_cast<std::uint8_t>(identifier >> 8),
                                     static_cast<std::uint8_t>(identifier),
                                     static_cast<std::uint8_t>(sequence >> 8),
                                     static_cast<std::uint8_t>(sequence)};
    for (const char c : data) {
        packet.push_back(static_cast<std::uint8_t>(c));
    }
    return packet;
}

// The same behind an IP header of `words` 32-bit words, as a raw socket delivers it.
std::vector<std::uint8_t> With_Ip_Header(std::vector<std::uint8_t> icmp, std::uint8_t words = 5) {
    // `words` must be 1 to 15: the first byte is written below, and the length has only four bits
    // there.
    std::vector<std::uint8_t> packet(4U * words, 0);
    // IP version 4 in the high half, the header length in words in the low half: 5 words give 0x45
    // and 20 bytes, 6 give 0x46 and 24.
    packet[0] = static_cast<std::uint8_t>(0x40 | words);
    packet.insert(packet.end(), icmp.begin(), icmp.end());
    return packet;
}

TEST(Icmp_Echo, OnlyTheTargetsReplyToThisRequestCounts) {
    const Echo_Request_Id request{Loopback(1), 0x1234, 7};
    // ICMP type 0 is an echo reply, 8 an echo request and 3 an unreachable message.
    const auto reply = Icmp(0, 0x1234, 7, Echo_Data);
    // A router's "unreachable" quotes the request, identifier and sequence included.
    auto unreachable = Icmp(3, 0, 0, "");
    const auto quoted = With_Ip_Header(Icmp(8, 0x1234, 7, ""));
    unreachable.insert(unreachable.end(), quoted.begin(), quoted.end());
    // `raw` tells whether the packet starts with an IP header or with the ICMP type. The truncated
    // reply has 7 bytes, one short of the ICMP header.
    const struct {
        const char* what;
        std::vector<std::uint8_t> packet;
        bool raw;
        Ipv4_Address sender;
        Echo_Reply expected;
    } cases[] = {
        {"the reply", reply, false, Loopback(1), Echo_Reply::With_Data},
        {"the reply without data", Icmp(0, 0x1234, 7, ""), false, Loopback(1),
         Echo_Reply::Without_Data},
        {"the reply behind its IP header", With_Ip_Header(reply), true, Loopback(1),
         Echo_Reply::With_Data},
        {"the reply behind a longer IP header", With_Ip_Header(reply, 6), true, Loopback(1),
         Echo_Reply::With_Data},
        {"another host's reply", reply, false, Loopback(2), Echo_Reply::None},
        {"an earlier request's reply", Icmp(0, 0x1234, 6, Echo_Data), false, Loopback(1),
         Echo_Reply::None},
        {"another program's reply", Icmp(0, 0x4321, 7, Echo_Data), false, Loopback(1),
         Echo_Reply::None},
        {"the request itself, seen on a raw socket", With_Ip_Header(Icmp(8, 0x1234, 7, Echo_Data)),
         true, Loopback(1), Echo_Reply::None},
        {"a router's unreachable", With_Ip_Header(unreachable), true, Loopback(1),
         Echo_Reply::None},
        {"a truncated reply", {0, 0, 0, 0, 0x12, 0x34, 0}, false, Loopback(1), Echo_Reply::None},
        {"an empty packet", {}, true, Loopback(1), Echo_Reply::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Classify_Echo_Packet(c.packet, c.raw, c.sender, request), c.expected);
    }
    // With a true header length this packet would count as Without_Data. Skipping the claimed 15 *
    // 4 bytes without a look at the size would read past its 20 + 8 bytes.
    auto bogus_header = With_Ip_Header(Icmp(0, 0x1234, 7, ""));
    bogus_header[0] = 0x4F; // claims 60 bytes of header in a 28-byte packet
    EXPECT_EQ(Classify_Echo_Packet(bogus_header, true, Loopback(1), request), Echo_Reply::None);
}

// The system's echo, to this machine only.
TEST(Icmp_Echo, TheLoopbackAddressAnswersOnceForEachRequest) {
    Icmp_Echo echo;
    // The right to open an ICMP socket depends on the machine and the user, so a refusal skips the
    // test instead of failing it.
    if (Status opened = echo.Open(); !opened) {
        GTEST_SKIP() << "this machine allows this user no ICMP socket (neither datagram nor raw): "
                     << opened.error().pieces.back().literal;
    }
    EXPECT_EQ(Send_Ping({"127", "0", "0", "1"}, echo, {}).Result, Ping_Result::Answered);

    ASSERT_TRUE(echo.Send_Request(Loopback(1)));
    Result<Echo_Reply> reply = echo.Wait_Reply(400ms);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply.value(), Echo_Reply::With_Data);
    Result<Echo_Reply> again = echo.Wait_Reply(50ms); // the same reply is never counted twice
    // A wait that ends without a reply is still a success, one that holds None.
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value(), Echo_Reply::None);
}

} // namespace
} // namespace vellicor

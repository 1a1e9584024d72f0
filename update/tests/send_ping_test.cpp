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

TEST(Ipv4_Address, OnlyFourDecimalOctetsAreAnAddress) {
    const struct {
        const char* text;
        const char* canonical; // nullptr: refused
    } cases[] = {
        {"192.168.2.205", "192.168.2.205"},
        {"010.000.001.099", "10.0.1.99"}, // decimal, never octal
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
        ASSERT_EQ(address.has_value(), c.canonical != nullptr);
        if (address) {
            EXPECT_EQ(address->Text(), c.canonical);
        }
    }
    // The dialog's fields may carry blanks around their digits.
    EXPECT_EQ(Parse_Ipv4_Fields({" 10", "0 ", "00", "5"})->Text(), "10.0.0.5");
    EXPECT_FALSE(Parse_Ipv4_Fields({"10", "0", "", "5"}));
    EXPECT_FALSE(Parse_Ipv4_Fields({"10", "0", "0", "5.1"}));
}

class Ping : public ::testing::Test {
protected:
    Ping_Outcome Run(const std::array<std::string, 4>& fields) {
        return Send_Ping(
            fields, echo_, [this] { ++events_; }, timing_);
    }

    Scripted_Echo echo_;
    int events_ = 0;
    const Ping_Timing timing_{40ms, 300ms, 10ms};
};

TEST_F(Ping, TwoAnsweredRequestsEndTheCheckAtOnce) {
    echo_.Hosts = {{Loopback(1), Echo_Reply::With_Data}};
    const auto start = Clock::now();
    EXPECT_EQ(Run({"127", "0", "0", "01"}).Result, Ping_Result::Answered);
    EXPECT_LT(Clock::now() - start, 100ms);
    EXPECT_EQ(echo_.Targets, (std::vector<Ipv4_Address>{Loopback(1), Loopback(1)}));
    EXPECT_GE(events_, 2);
}

TEST_F(Ping, NoAnswerIsNotFoundWithinTheLimitWhileEventsAreProcessed) {
    const auto start = Clock::now();
    EXPECT_EQ(Run({"127", "0", "0", "9"}).Result, Ping_Result::Not_Found);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 400ms);
    EXPECT_GE(echo_.Targets.size(), 6U); // one request per reply timeout
    EXPECT_GE(events_, 20);              // in 10 ms steps
}

TEST_F(Ping, OnlyTheLastRequestsOwnReplyCounts) {
    // An answer to the first request does not carry over to the ones that get none.
    echo_.Replies = {Echo_Reply::With_Data};
    EXPECT_EQ(Run({"127", "0", "0", "1"}).Result, Ping_Result::Not_Found);
    EXPECT_GT(echo_.Targets.size(), 2U);

    // Replies without data never count.
    echo_ = Scripted_Echo{};
    echo_.Hosts = {{Loopback(1), Echo_Reply::Without_Data}};
    EXPECT_EQ(Run({"127", "0", "0", "1"}).Result, Ping_Result::Not_Found);

    // A device that answers again after a miss is found.
    echo_ = Scripted_Echo{};
    echo_.Replies = {Echo_Reply::With_Data, Echo_Reply::None, Echo_Reply::With_Data};
    EXPECT_EQ(Run({"127", "0", "0", "1"}).Result, Ping_Result::Answered);
    EXPECT_EQ(echo_.Targets.size(), 3U);
}

TEST_F(Ping, NoAddressOrAFailedEchoIsAnAddressErrorAndNothingIsSent) {
    for (const std::array<std::string, 4>& fields :
         std::vector<std::array<std::string, 4>>{{"localhost", "", "", ""},
                                                 {"127", "0", "0", "256"},
                                                 {"0x7F", "0", "0", "1"},
                                                 {"127", "0", "0", ""}}) {
        SCOPED_TRACE(fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3]);
        EXPECT_EQ(Run(fields).Result, Ping_Result::Address_Error);
    }
    EXPECT_TRUE(echo_.Targets.empty());

    echo_.Send_Failure = Failure::Literal("ICMP socket: Operation not permitted");
    const Ping_Outcome failed = Run({"127", "0", "0", "1"});
    EXPECT_EQ(failed.Result, Ping_Result::Address_Error);
    EXPECT_EQ(failed.Reason, "ICMP socket: Operation not permitted");
}

// The system's echo, to this machine only.
TEST(Icmp_Echo, TheLoopbackAddressAnswersOnceForEachRequest) {
    Icmp_Echo echo;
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
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value(), Echo_Reply::None);
}

} // namespace
} // namespace vellicor

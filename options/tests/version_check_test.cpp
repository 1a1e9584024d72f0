/*
 * Covers the version check from the parsing of texts up to whole queries over HTTP. The first
 * tests need no connection; those of Version_Query talk to a Loopback_Http_Server on the same
 * machine, so no outside network is involved. Most replies that must be refused carry "VER.
 * 9.000", which would count as newer, so a negative result shows that the reply was dropped and
 * not merely found old.
 */
#include "loopback_http_server.hpp"
#include "options/version_check.hpp"

#include <chrono>
#include <gtest/gtest.h>

namespace vellicor {
namespace {

using testing::Loopback_Http_Server;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(Conv_Version, Forms) {
    struct Case {
        const char* text;
        int value;
    };
    // The failures each break one rule: "1.0" and "1.0025" have the wrong number of digits after
    // the point, "1,002" has no point, ".001" has no major part. "99999999.999" is well formed but
    // its value, 99999999999, exceeds an int. In "V  3.010 " the cut is after the first blank and
    // trimming removes the rest.
    const Case cases[] = {
        {"1.001", 1001},      {"VER. 1.002", 1002},
        {"ver. 2.000", 2000}, {"V  3.010 ", 3010},
        {"10.000", 10000},    {"1.999", 1999},
        {"0.000", 0},         {"x.FFF", -1},
        {"1.0", -1},          {"1.0025", -1},
        {"1,002", -1},        {".001", -1},
        {"1.00a", -1},        {"", -1},
        {"VER.", -1},         {"-1.001", -1},
        {"99999999.999", -1}, {"VER. 1.002 extra", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Conv_Version(c.text), c.value);
    }
}

TEST(Reply_Reports_Newer, Replies) {
    struct Case {
        const char* reply;
        bool newer;
    };
    // The program's side is fixed at "1.001", so an equal version is not newer. Line ends and
    // blanks around a reply must not spoil it, while an HTML page has no version form and reports
    // nothing.
    const Case cases[] = {
        {"VER. 1.002", true},
        {"ver. 1.005", true},
        {"VER. 1.001", false},
        {"VER. 1.000", false},
        {"VER. 0.000", false},
        {"ver. 0.000", false},
        {"", false},
        {"VER. 10.000", true},
        {"VER. x.FFF", false},
        {"VER. 2.000\r\n", true},
        {"  VER. 2.000  ", true},
        {"<html>error</html>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(Reply_Reports_Newer(c.reply, "1.001"), c.newer);
    }
    // "10.000" is newer than "1.999": the major part is a number, not one digit.
    EXPECT_TRUE(Reply_Reports_Newer("VER. 10.000", "1.999"));
    // An unreadable own version gives -1, which is below 2000; without a test for it this would
    // count as newer.
    EXPECT_FALSE(Reply_Reports_Newer("VER. 2.000", "x.FFF"));
}

TEST(Maker_Pages, FixedAddresses) {
    // The host is a build setting, so the expected addresses are built from it and the test holds
    // for any host.
    const std::string host(Maker_Web_Host());
    EXPECT_EQ(Home_Page_Url(), "http://" + host + "/HOME/default.asp?frompg=CX4512A");
    EXPECT_EQ(Download_Page_Url(), "http://" + host + "/Home/download/download.asp#DV4512A");
    EXPECT_EQ(Maker_Version_Server().host, host);
    EXPECT_EQ(Maker_Version_Server().port, 80);
}

class Version_Query : public ::testing::Test {
protected:
    // The numeric address needs no name lookup, and each test sets its own deadline.
    static Version_Server Server(const Loopback_Http_Server& server, milliseconds deadline) {
        return Version_Server{"127.0.0.1", server.port(), deadline};
    }
};

TEST_F(Version_Query, SendsTheRequestOfTheServerAndReadsTheBody) {
    Loopback_Http_Server server(Loopback_Http_Server::Mode::Reply,
                                Loopback_Http_Server::Http_Reply("200 OK", "VER. 1.002"));
    ASSERT_NE(server.port(), 0);
    EXPECT_EQ(Query_Version(Server(server, milliseconds(3000)), "CX4512A"), "VER. 1.002");
    EXPECT_TRUE(Check_Version(Server(server, milliseconds(3000))));

    const std::vector<std::string> requests = server.requests();
    // Query_Version and Check_Version above sent one request each. This must be an ASSERT, as
    // requests[0] is read next.
    ASSERT_EQ(requests.size(), 2U);
    const std::string& request = requests[0];
    // rfind with position 0 matches at the start only, so the request line has to come first.
    EXPECT_EQ(request.rfind("GET /home/download/GetversionSW.asp?nomesw=CX4512A HTTP/1.0\r\n", 0),
              0U)
        << request;
    // The leading "\r\n" makes sure that the header begins a line of its own.
    EXPECT_NE(request.find("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,"
                           "*/*;q=0.8\r\n"),
              std::string::npos)
        << request;
    EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"),
              std::string::npos)
        << request;
    EXPECT_EQ(request.find("Cookie"), std::string::npos) << request;
}

TEST_F(Version_Query, RepliesThatReportNoNewerVersion) {
    // Where the redirect leads: a server that would report a newer version.
    Loopback_Http_Server elsewhere(Loopback_Http_Server::Mode::Reply,
                                   Loopback_Http_Server::Http_Reply("200 OK", "VER. 9.000"));
    ASSERT_NE(elsewhere.port(), 0);
    const std::string elsewhere_url = "http://127.0.0.1:" + std::to_string(elsewhere.port()) +
                                      "/home/download/GetversionSW.asp?nomesw=CX4512A";
    // The last body is 10 + 5000 = 5010 bytes, above the limit of 4096; with its blanks trimmed it
    // would read as a newer version, so only its length can rule it out.
    const struct {
        const char* name;
        std::string reply;
    } cases[] = {
        {"no version known", Loopback_Http_Server::Http_Reply("200 OK", "VER. 0.000")},
        {"the same version", Loopback_Http_Server::Http_Reply("200 OK", "VER. 1.001")},
        {"a redirect", Loopback_Http_Server::Http_Reply("302 Found", "VER. 9.000",
                                                        "Location: " + elsewhere_url + "\r\n")},
        {"an error status",
         Loopback_Http_Server::Http_Reply("500 Internal Server Error", "VER. 9.000")},
        {"a reply beyond the limit",
         Loopback_Http_Server::Http_Reply("200 OK", "VER. 9.000" + std::string(5000, ' '))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so that its request count starts at zero.
        Loopback_Http_Server server(Loopback_Http_Server::Mode::Reply, c.reply);
        ASSERT_NE(server.port(), 0);
        EXPECT_FALSE(Check_Version(Server(server, milliseconds(3000))));
        // The redirect is not followed: one request only.
        EXPECT_EQ(server.requests().size(), 1U);
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(Version_Query, ServersThatNeverFinishEndWithinTheDeadline) {
    const std::string reply = Loopback_Http_Server::Http_Reply("200 OK", "VER. 9.000");
    // Dribble sends a byte every 100 ms, so a limit on idle time would never end it; only a
    // deadline for the whole query does. Its 74-byte reply would take over seven seconds.
    for (const auto mode :
         {Loopback_Http_Server::Mode::Silent, Loopback_Http_Server::Mode::Dribble}) {
        SCOPED_TRACE(mode == Loopback_Http_Server::Mode::Silent ? "silent" : "dribbling");
        Loopback_Http_Server server(mode, reply);
        ASSERT_NE(server.port(), 0);
        const auto start = Clock::now();
        EXPECT_EQ(Query_Version(Server(server, milliseconds(800)), "CX4512A"), "");
        const auto took = Clock::now() - start;
        // The lower bound shows that the wait ran to the 800 ms deadline and did not fail early;
        // the upper one leaves room for a slow machine.
        EXPECT_GE(took, milliseconds(700));
        EXPECT_LT(took, milliseconds(2500));
    }
}

TEST_F(Version_Query, NoServerListening) {
    unsigned short closed_port = 0;
    {
        // Starts and ends a server just to learn a port on which nothing listens afterwards.
        Loopback_Http_Server gone(Loopback_Http_Server::Mode::Reply, "");
        closed_port = gone.port();
    }
    const auto start = Clock::now();
    EXPECT_FALSE(Check_Version(Version_Server{"127.0.0.1", closed_port, milliseconds(2000)}));
    // A refused connection must end the query before its deadline.
    EXPECT_LT(Clock::now() - start, milliseconds(2000));
}

} // namespace
} // namespace vellicor

// Run with a library under libcurl's name that is not libcurl (curl_stub.cpp) found first.
#include "loopback_http_server.hpp"
#include "options/version_check.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

using testing::Loopback_Http_Server;

TEST(Version_Query_Without_Curl, ReportsNoNewerVersionAndSendsNothing) {
    Loopback_Http_Server server(Loopback_Http_Server::Mode::Reply,
                                Loopback_Http_Server::Http_Reply("200 OK", "VER. 9.000"));
    ASSERT_NE(server.port(), 0);
    const Version_Server version_server{"127.0.0.1", server.port(),
                                        std::chrono::milliseconds(2000)};
    EXPECT_EQ(Query_Version(version_server, "CX4512A"), "");
    EXPECT_FALSE(Check_Version(version_server));
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace vellicor

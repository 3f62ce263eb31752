// Fetching URLs: what is returned, what is refused, and the limits.
#include "httpfetch.h"
#include "loopbackserver.h"

#include <gtest/gtest.h>

namespace imbrelle {
namespace {

using test::LoopbackServer;

std::string text(const std::optional<std::vector<uint8_t>>& body)
{
    return body ? std::string(body->begin(), body->end()) : "(nothing)";
}

TEST(FetchUrl, ReturnsTheBodyOfASuccessfulAnswerAndFollowsRedirects)
{
    LoopbackServer server;
    server.route("/image", {200, "pixels", {}, false});
    server.route("/moved", {302, {}, "/image", false});
    EXPECT_EQ(text(fetchUrl(server.url("/image"))), "pixels");
    EXPECT_EQ(text(fetchUrl(server.url("/moved"))), "pixels");
    EXPECT_EQ(server.agents(), (std::vector<std::string>{"Mozilla", "Mozilla", "Mozilla"}));
}

TEST(FetchUrl, GivesNothingForErrorsLoopsAndOtherSchemes)
{
    LoopbackServer server;
    server.route("/gone", {404, "missing", {}, false});
    server.route("/failing", {500, "broken", {}, false});
    server.route("/loop", {302, {}, "/loop", false});
    for (const std::string& url : {server.url("/gone"), server.url("/failing"), server.url("/loop"),
                                   std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/x"),
                                   std::string("http://127.0.0.1:1/closed-port"), std::string("not a url")})
        EXPECT_EQ(text(fetchUrl(url)), "(nothing)") << url;
}

TEST(FetchUrl, StopsAtTheTimeOutAndTheSizeCap)
{
    LoopbackServer server;
    server.route("/slow", {200, {}, {}, true});
    server.route("/big", {200, std::string(4096, 'x'), {}, false});
    FetchLimits limits;
    limits.transferTimeoutMs = 300;
    limits.maxBytes = 4095;
    EXPECT_EQ(text(fetchUrl(server.url("/slow"), limits)), "(nothing)");
    EXPECT_EQ(text(fetchUrl(server.url("/big"), limits)), "(nothing)");
    limits.maxBytes = 4096;
    EXPECT_EQ(text(fetchUrl(server.url("/big"), limits)).size(), 4096u);
}

}  // namespace
}  // namespace imbrelle

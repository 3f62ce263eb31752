// Fetching URLs: what is returned, what is refused, and the limits.
#include "httpfetch.h"
#include "loopbackserver.h"

#include <gtest/gtest.h>

#include <chrono>

namespace imbrelle {
namespace {

using test::LoopbackServer;

// Turns a fetch result into text for comparison; an empty optional becomes "(nothing)", the marker
// every refused fetch is compared against.
std::string text(const std::optional<std::vector<uint8_t>>& body) {
    return body ? std::string(body->begin(), body->end()) : "(nothing)";
}

TEST(FetchUrl, ReturnsTheBodyOfASuccessfulAnswerAndFollowsRedirects) {
    LoopbackServer server;
    server.route("/image", {200, "pixels", {}, false});
    server.route("/moved", {302, {}, "/image", false});
    EXPECT_EQ(text(fetchUrl(server.url("/image"))), "pixels");
    EXPECT_EQ(text(fetchUrl(server.url("/moved"))), "pixels");
    // Three requests reach the server, /image, /moved and the redirected /image, and each carried
    // a user agent recorded as "Mozilla".
    EXPECT_EQ(server.agents(), (std::vector<std::string>{"Mozilla", "Mozilla", "Mozilla"}));
}

TEST(FetchUrl, GivesNothingForErrorsLoopsAndOtherSchemes) {
    LoopbackServer server;
    server.route("/gone", {404, "missing", {}, false});
    server.route("/failing", {500, "broken", {}, false});
    server.route("/loop", {302, {}, "/loop", false});
    // Each of these must give an empty optional: a 404 or 500 answer, a redirect to itself, a file
    // or ftp scheme, a port where nothing listens, and text that is not a URL.
    for (const std::string& url :
         {server.url("/gone"), server.url("/failing"), server.url("/loop"), std::string("file:///etc/hostname"),
          std::string("ftp://127.0.0.1/x"), std::string("http://127.0.0.1:1/closed-port"), std::string("not a url")})
        EXPECT_EQ(text(fetchUrl(url)), "(nothing)") << url;
}

TEST(FetchUrl, StopsAtTheSizeCap) {
    LoopbackServer server;
    server.route("/big", {200, std::string(4096, 'x'), {}, false});
    FetchLimits limits;
    // The cap is inclusive: with maxBytes 4095 a 4096-byte body gives nothing, and with maxBytes
    // 4096 all 4096 bytes come back.
    limits.maxBytes = 4095;
    EXPECT_EQ(text(fetchUrl(server.url("/big"), limits)), "(nothing)");
    limits.maxBytes = 4096;
    EXPECT_EQ(text(fetchUrl(server.url("/big"), limits)).size(), 4096u);
}

// A transfer is given up only when no data moves for the stall time, however long it takes in all.
TEST(FetchUrl, GivesUpOnAStalledTransferButNotOnASlowOne) {
    using namespace std::chrono_literals;
    const std::string body(2000, 'x');
    LoopbackServer server;
    server.route("/silent", {200, body, {}, true});
    server.route("/stalls", {200, body, {}, false}, {.stallAfter = 500});
    // 2000 bytes in 250-byte pieces make 8 pieces with 100 ms pauses, about 0.8 s in all; that is
    // longer than the 400 ms stall time, yet no single gap reaches it.
    server.route("/slow", {200, body, {}, false}, {.pieceSize = 250, .pause = 100ms}); // 0.8 s in all
    FetchLimits limits;
    limits.stallTimeoutMs = 400;
    struct Case {
        const char* path;
        bool delivered;
    };
    for (const Case c : {Case{"/silent", false}, Case{"/stalls", false}, Case{"/slow", true}}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(text(fetchUrl(server.url(c.path), limits)), c.delivered ? body : "(nothing)") << c.path;
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, 5s) << c.path;
        if (c.delivered) {
            // The slow route must take over 800 ms, twice the stall time, which shows that the
            // stall time does not cap the total.
            EXPECT_GT(took, 2 * std::chrono::milliseconds(limits.stallTimeoutMs))
                << "longer than the stall time in all";
        }
    }
}

} // namespace
} // namespace imbrelle

/*
 * Tests the run log. statusLine puts a text on the chosen status display when ctx has a view and
 * also appends it to ctx.runLog, stamped from the fake clock. Subscribers receive each new line
 * until they unsubscribe. escapeLogText turns control characters and invalid UTF-8 into \xNN
 * escapes.
 */
#include "core/base/context.h"
#include "core/base/runlog.h"
#include "platform/fakes/fakes.h"
#include "tests/support/fakecontext.h"

#include <gtest/gtest.h>

using namespace orvex;

namespace {

struct RunLogTest : orvex::test::FakeServices, ::testing::Test {
    // The fixed clock gives every expected line one known stamp.
    RunLogTest() { clock.set(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))); }

    // Records what the code writes to the label and the panel.
    orvex::test::FakeStatusView view;
};

} // namespace

TEST_F(RunLogTest, StatusLineGoesToItsDisplayAndTheLog) {
    ctx.services.view = &view;
    statusLine(ctx, StatusDisplay::Label2, "Orvex Is Running");
    statusLine(ctx, StatusDisplay::Panel1, "File x did not encrypt!");
    statusLine(ctx, StatusDisplay::None, "only logged");
    EXPECT_EQ(view.label, "Orvex Is Running");
    EXPECT_EQ(view.panel, "File x did not encrypt!");
    EXPECT_EQ(ctx.runLog.lines(), (std::vector<std::string>{"2026-01-02 03:04:05 Orvex Is Running",
                                                            "2026-01-02 03:04:05 File x did not encrypt!",
                                                            "2026-01-02 03:04:05 only logged"}));
    // Showing a status does not store it in ctx.StatusText.
    EXPECT_TRUE(ctx.StatusText.empty());

    view.label.clear();
    statusLogCurrent(ctx, StatusDisplay::Label2); // an empty label logs the date, the time and a blank
    EXPECT_EQ(ctx.runLog.lines().back(), "2026-01-02 03:04:05 ");
}

TEST_F(RunLogTest, WithoutAWindowTextsAreStillLogged) {
    // ctx.services.view is not set here, so nothing is displayed, yet the line is still logged.
    statusLine(ctx, StatusDisplay::Label2, "no window yet");
    ASSERT_EQ(ctx.runLog.size(), 1u);
    EXPECT_EQ(ctx.runLog.lines()[0], "2026-01-02 03:04:05 no window yet");
}

TEST_F(RunLogTest, ListenersSeeNewLines) {
    std::vector<std::string> seen;
    // unsubscribe takes the id that subscribe returned; b arrives after it, so only a is seen.
    const int id = ctx.runLog.subscribe([&](const std::string& l) { seen.push_back(l); });
    logLine(ctx, "a");
    ctx.runLog.unsubscribe(id);
    logLine(ctx, "b");
    EXPECT_EQ(seen, std::vector<std::string>{"2026-01-02 03:04:05 a"});
}

// A CR LF inside a name would otherwise end the line and let the rest pass as a newly stamped
// entry.
TEST(LogEscaping, ControlCharactersAndBadBytesCannotForgeLines) {
    // Bytes become \xNN in upper-case hex when they are C0 controls, DEL, C1 controls, the line or
    // paragraph separator, or not valid UTF-8. Any other valid UTF-8 is kept as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"evil\r\n2026-01-01 00:00:00 forged", "evil\\x0D\\x0A2026-01-01 00:00:00 forged"},
        {"tab\there", "tab\\x09here"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // valid UTF-8 stays
        {"bad\xFFname", "bad\\xFFname"}, // a byte that is not UTF-8 is escaped
        {"trunc\xC3", "trunc\\xC3"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7F", "del\\x7F"},
        {"nel\xC2\x85x", "nel\\xC2\\x85x"},                                     // C1 control characters
        {"c1\xC2\x9F\xC2\xA0", "c1\\xC2\\x9F\xC2\xA0"},                         // U+00A0 is not one
        {"ls\xE2\x80\xA8ps\xE2\x80\xA9", "ls\\xE2\\x80\\xA8ps\\xE2\\x80\\xA9"}, // line and paragraph separators
        {"dash\xE2\x80\x94", "dash\xE2\x80\x94"},                               // other punctuation stays
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(escapeLogText(in), out);
}

// A client that runs no Qt: a copy, with the window asked for and an event sink, loads no Qt library into
// the process, and copies as anywhere else.

#include "recorder.h"
#include "testing/tempdir.h"

#include <duplix/Duplix.h>

#include <gtest/gtest.h>

#include <fstream>

namespace duplixor {
namespace {

// The libraries mapped into this process whose names hold `part`.
std::vector<std::string> loaded(const std::string& part) {
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> found;
    for (std::string line; std::getline(maps, line);)
        if (const auto slash = line.find('/');
            slash != std::string::npos && line.find(part, slash) != std::string::npos)
            found.push_back(line.substr(slash));
    return found;
}

TEST(DuplixWithoutQt, ACopyWithTheWindowAskedForLoadsNoQt) {
    orvex::test::TempDir tmp;
    const std::string bytes(70000, 'q');
    orvex::test::writeFile(tmp / "source", bytes);
    const auto d = Duplix::create();
    d->UseGUI(true);
    const auto sink = std::make_shared<test::Recorder>();
    d->Advise(sink);
    ASSERT_FALSE(loaded("/libduplix.so").empty());
    EXPECT_TRUE(d->CopyFile(tmp / "source", tmp / "copy"));
    d->AddFileToCopy(tmp / "source", tmp / "batch");
    EXPECT_TRUE(d->CopyAllFiles());
    d->CloseDown();
    EXPECT_EQ(orvex::test::readFile(tmp / "copy"), bytes);
    EXPECT_EQ(orvex::test::readFile(tmp / "batch"), bytes);
    EXPECT_EQ(sink->events.size(), 10u); // per copy: two blocks read and written, and FinishedCopying
    EXPECT_EQ(loaded("Qt6"), std::vector<std::string>{});
    EXPECT_EQ(loaded("duplix_window"), std::vector<std::string>{});
}

} // namespace
} // namespace duplixor

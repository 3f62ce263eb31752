#include "core/base/context.h"
#include "core/base/runlog.h"
#include "core/config/daylog.h"
#include "platform/fakes/fakes.h"
#include "testing/tempdir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace orvex;
using orvex::test::readFile;
using orvex::test::TempDir;
using orvex::test::writeFile;
namespace fs = std::filesystem;

namespace {

const QDate kDay(2026, 3, 14);

// One run of the program: its own context, run log and day log, over a shared data folder and clock.
struct ProgramRun {
    ProgramRun(const std::string& dataFolder, FakeClock& clock) : ctx(boxes, clock, env, sys, launcher), log(ctx) {
        ctx.paths.DataFolder = dataFolder;
        ctx.services.logWriter = &log;
    }
    void line(const std::string& text) { logLine(ctx, text); }

    FakeMessageBoxes boxes;
    FakeEnvironment env;
    FakeSystemInfo sys;
    FakeLauncher launcher;
    Context ctx;
    DayLog log;
};

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct DayLogTest : ::testing::Test {
    TempDir dir;
    FakeClock clock{QDateTime(kDay, QTime(9, 30, 0))};
    std::string data = dir / "Bin";
    std::string folder = data + "/Daily Activity Logs";
    std::string today = folder + "/20260314 Activity.Log";
    std::unique_ptr<ProgramRun> run;

    DayLogTest() {
        orvex::test::makeDir(data);
        run = std::make_unique<ProgramRun>(data, clock);
    }
    // Log lines as the program writes them: "<date> <time> <text>" and CR LF.
    std::string lines(std::initializer_list<std::string> texts, const QDateTime& at) const {
        std::string out;
        for (const auto& t : texts)
            out += generalDateTime(at).toStdString() + " " + t + "\r\n";
        return out;
    }
    std::string lines(std::initializer_list<std::string> texts) const { return lines(texts, clock.now()); }
};

} // namespace

TEST_F(DayLogTest, EachWriteAddsTheNewLinesOnce) {
    run->line("Loading");
    run->line("Loaded");
    run->log.writetofile();
    EXPECT_EQ(run->log.LogFilePath, today);
    EXPECT_EQ(dayLogPath(run->ctx, kDay), today);
    EXPECT_EQ(readFile(today), lines({"Loading", "Loaded"}));

    run->line("File a.txt encrypted");
    run->log.writetofile();
    run->log.writetofile(); // nothing new: nothing changes
    EXPECT_EQ(readFile(today), lines({"Loading", "Loaded", "File a.txt encrypted"}));
}

TEST_F(DayLogTest, WhileTheFileIsUnchangedNewLinesAreAppended) {
    run->line("a");
    run->log.writetofile();
    const ino_t first = inodeOf(today);
    for (int i = 0; i < 3; ++i) {
        run->line("more");
        run->log.writetofile();
    }
    EXPECT_EQ(inodeOf(today), first); // appended in place, not rebuilt
    EXPECT_EQ(readFile(today), lines({"a", "more", "more", "more"}));
}

TEST_F(DayLogTest, AFileChangedByAnotherProgramIsRebuiltWithItsContentFirst) {
    run->line("a");
    run->log.writetofile();

    // Someone else appends a line with LF alone and a line with no end at all.
    writeFile(today, readFile(today) + "other writer\nunfinished");
    run->line("b");
    run->log.writetofile();
    EXPECT_EQ(readFile(today), lines({"a"}) + "other writer\r\nunfinished\r\n" + lines({"b"}));

    // Replaced by another file of the same size: still this run's lines are not written twice.
    const std::string replaced = readFile(today);
    writeFile(today + ".new", replaced);
    fs::rename(today + ".new", today);
    run->line("c");
    run->log.writetofile();
    EXPECT_EQ(readFile(today), replaced + lines({"c"}));
}

TEST_F(DayLogTest, ASecondRunOnTheSameDayKeepsTheFirstRunsLinesFirst) {
    run->line("first run 1");
    run->line("first run 2");
    run->log.writetofile();
    const std::string firstRun = readFile(today);

    clock.advanceSecs(600);
    ProgramRun second(data, clock);
    second.line("second run 1");
    second.log.writetofile();
    second.line("second run 2");
    second.log.writetofile();
    EXPECT_EQ(readFile(today), firstRun + lines({"second run 1", "second run 2"}));

    // The first run, still going, adds its next line after the second run's.
    run->line("first run 3");
    run->log.writetofile();
    EXPECT_EQ(readFile(today), firstRun + lines({"second run 1", "second run 2", "first run 3"}));
}

// A run's first write onto a file it finds: the user's own file of mode 0600 whose every line ends in CR LF
// (or that is empty) gets the run's lines appended, the same file; any other gets them by an atomic rewrite that
// makes its line ends whole, and the day log comes out the user's, mode 0600, whatever mode stood there. Either
// way the file holds what the rewrite makes of it.
TEST_F(DayLogTest, ARunsFirstWriteAppendsOnlyWhereEveryLineEndsInCrLf) {
    struct Case {
        const char* what;
        std::string found;
        unsigned mode;
        bool appended;
        std::string kept; // what the file holds before the run's lines
    };
    const std::string earlier = lines({"earlier run"});
    const Case cases[] = {
        {"whole lines, the user's own", earlier, 0600, true, earlier},
        {"empty", "", 0600, true, ""},
        {"planted for anyone to read and write", earlier, 0666, false, earlier},
        {"readable by the group", earlier, 0640, false, earlier},
        {"a last line without its end", earlier + "cut", 0600, false, earlier + "cut\r\n"},
        {"a last line ended by LF", earlier + "lf\n", 0600, false, earlier + "lf\r\n"},
        {"a last line ended by CR", earlier + "cr\r", 0600, false, earlier + "cr\r\n"},
        {"an earlier line ended by LF", "lf\n" + earlier, 0600, false, "lf\r\n" + earlier},
        {"a line ended by LF a block and more before the end", "lf\n" + std::string(70000, 'x') + "\r\n" + earlier,
         0600, false, "lf\r\n" + std::string(70000, 'x') + "\r\n" + earlier},
        {"a CR inside a line", "a\rb\r\n" + earlier, 0600, true, "a\rb\r\n" + earlier},
        {"blank lines ended by CR LF", "\r\n\r\n" + earlier, 0600, true, "\r\n\r\n" + earlier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(folder);
        writeFile(today, c.found);
        ASSERT_EQ(::chmod(today.c_str(), c.mode), 0);
        const ino_t before = inodeOf(today);
        ProgramRun next(data, clock);
        next.line("this run");
        next.log.writetofile();
        EXPECT_EQ(readFile(today), c.kept + lines({"this run"}));
        EXPECT_EQ(inodeOf(today) == before, c.appended);
        EXPECT_EQ(orvex::test::modeOf(today), 0600u);
        next.line("later");
        next.log.writetofile();
        EXPECT_EQ(readFile(today), c.kept + lines({"this run", "later"}));
        fs::remove(today);
    }
}

TEST_F(DayLogTest, AfterMidnightTheNewDaysFileGetsAllOfTheRunsLines) {
    clock.set(QDateTime(kDay, QTime(23, 59, 58)));
    const QDateTime before = clock.now();
    run->line("before midnight");
    run->log.writetofile();
    const std::string yesterday = readFile(today);

    clock.advanceSecs(4);
    const QDateTime after = clock.now();
    run->line("after midnight");
    run->log.writetofile();
    const std::string tomorrow = folder + "/20260315 Activity.Log";
    EXPECT_EQ(run->log.LogFilePath, tomorrow);
    EXPECT_EQ(readFile(today), yesterday);
    EXPECT_EQ(readFile(tomorrow), lines({"before midnight"}, before) + lines({"after midnight"}, after));

    run->line("later");
    run->log.writetofile();
    EXPECT_EQ(readFile(tomorrow), lines({"before midnight"}, before) + lines({"after midnight", "later"}, after));
    EXPECT_EQ(readFile(today), yesterday);
}

TEST_F(DayLogTest, LinesLoggedWhileLoggingIsOffReachTheFileWhenItIsOn) {
    Context& ctx = run->ctx;
    run->line("a");
    ctx.writeLogUnlessOff();

    ctx.settings.LoggingOff = true;
    run->line("switched off");
    run->log.writetofile(); // the switch itself still writes
    run->line("b");
    ctx.writeLogUnlessOff();
    EXPECT_EQ(readFile(today), lines({"a", "switched off"}));
    EXPECT_EQ(ctx.runLog.size(), 3u); // the run log keeps everything

    ctx.settings.LoggingOff = false;
    run->line("switched on");
    ctx.writeLogUnlessOff();
    EXPECT_EQ(readFile(today), lines({"a", "switched off", "b", "switched on"}));
}

TEST_F(DayLogTest, ADeletedLogFolderIsCreatedAgainWithTheRunsLines) {
    run->line("a");
    run->log.writetofile();
    fs::remove_all(folder);

    run->line("b");
    run->log.writetofile();
    EXPECT_EQ(orvex::test::modeOf(folder), 0700u);
    EXPECT_EQ(readFile(today), lines({"a", "b"}));

    // Only one level is created: without the data folder nothing is written.
    fs::remove_all(data);
    run->line("c");
    run->log.writetofile();
    EXPECT_FALSE(orvex::test::exists(data));
}

// Panel 1 and the status label, as the main window has them.
struct StatusPanel : StatusView {
    void setLabel2(const std::string& t) override { label = t; }
    std::string label2() const override { return label; }
    void setPanel1(const std::string& t) override { panel.push_back(t); }
    std::string panel1() const override { return panel.empty() ? std::string() : panel.back(); }
    std::string label;
    std::vector<std::string> panel;
};

// The lines wait for the next write; the first failure is shown in panel 1 (once), and logged with its
// reason once the file can be written again.
TEST_F(DayLogTest, AnUnwritableFolderSkipsTheWriteAndKeepsTheLinesPending) {
    StatusPanel view;
    run->ctx.services.view = &view;
    run->line("a");
    run->log.writetofile();
    fs::remove_all(folder);
    writeFile(folder, "not a folder"); // permission bits do not stop root; a file in the way does

    run->line("b");
    EXPECT_NO_THROW(run->log.writetofile());
    EXPECT_EQ(readFile(folder), "not a folder");
    const std::string failed = "The day's log could not be written: " + today + ": Not a directory.";
    EXPECT_EQ(view.panel, std::vector<std::string>{failed + " Its lines are kept for the next write."});
    clock.advanceSecs(60);
    run->line("c");
    run->log.writetofile();
    EXPECT_EQ(view.panel.size(), 1u) << "shown once";

    fs::remove(folder);
    run->line("d");
    run->log.writetofile();
    const QDateTime at(kDay, QTime(9, 30, 0));
    EXPECT_EQ(readFile(today), lines({"a", "b"}, at) + lines({"c", "d"}, at.addSecs(60)) +
                                   lines({"The day's log could not be written from 2026-03-14 09:30:00: " + today +
                                          ": Not a directory."},
                                         at.addSecs(60)));
}

// The journal (standard error) is told of the first failure as it happens; at exit it gets the reason and
// every line of the run that the day's file lacks, so none is lost. Once the file can be written again,
// there is nothing to tell.
TEST_F(DayLogTest, LinesTheFileCannotTakeGoToTheJournalAtExit) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* journal = ::open_memstream(&text, &size);
    ASSERT_NE(journal, nullptr);
    const auto told = [&] {
        std::fflush(journal);
        return std::string(text, size);
    };
    DayLog log(run->ctx, journal);
    run->ctx.services.logWriter = &log;

    run->line("a");
    log.writetofile();
    log.reportUnwritten();
    EXPECT_EQ(told(), "");
    EXPECT_EQ(log.failureText(), "");

    fs::remove_all(folder);
    writeFile(folder, "not a folder");
    run->line("b");
    log.writetofile();
    run->line("c\r\nforged");
    log.writetofile();
    const std::string failed = "The day's log could not be written: " + today + ": Not a directory.";
    EXPECT_EQ(log.failureText(), failed + " Its lines are kept for the next write.");
    log.reportUnwritten();
    EXPECT_EQ(told(), failed + " Its lines are kept for the next write.\n" + failed +
                          " These lines were not written to it:\n" + "2026-03-14 09:30:00 b\n" +
                          "2026-03-14 09:30:00 c\\x0D\\x0Aforged\n");

    fs::remove(folder);
    log.writetofile();
    EXPECT_EQ(log.failureText(), "");
    const size_t before = told().size();
    log.reportUnwritten();
    EXPECT_EQ(told().size(), before);
    std::fclose(journal);
    std::free(text);
}

TEST_F(DayLogTest, AnUnwritableDayFileIsNeverReplaced) {
    run->line("a");
    run->log.writetofile();
    const std::string before = readFile(today);

    // A read-only file.
    ASSERT_EQ(::chmod(today.c_str(), 0444), 0);
    run->line("b");
    run->log.writetofile();
    EXPECT_EQ(readFile(today), before);
    EXPECT_EQ(orvex::test::modeOf(today), 0444u);
    ASSERT_EQ(::chmod(today.c_str(), 0644), 0);
    run->line("c");
    run->log.writetofile();
    EXPECT_EQ(readFile(today), lines({"a", "b", "c",
                                      "The day's log could not be written from 2026-03-14 09:30:00: " + today +
                                          ": It is not a writable file."}));

    // A folder, or a link, where the file should be.
    fs::remove(today);
    fs::create_directory(today);
    run->line("d");
    run->log.writetofile();
    EXPECT_TRUE(fs::is_directory(today));
    fs::remove(today);
    writeFile(dir / "elsewhere", "kept\r\n");
    fs::create_symlink(dir / "elsewhere", today);
    run->log.writetofile();
    EXPECT_TRUE(fs::is_symlink(today));
    EXPECT_EQ(readFile(dir / "elsewhere"), "kept\r\n");

    // Nothing left behind in the folder but the link.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(DayLogTest, LoggedControlCharactersCannotForgeALine) {
    run->line("File evil\r\n2026-03-14 09:30:00 File forged encrypted");
    run->ctx.runLog.append("raw\nline"); // even a line that bypassed the escaping
    run->line("Ünïcode ✓");
    run->log.writetofile();
    EXPECT_EQ(readFile(today), lines({"File evil\\x0D\\x0A2026-03-14 09:30:00 File forged encrypted"}) +
                                   "raw\\x0Aline\r\n" + lines({"Ünïcode ✓"}));
}

TEST_F(DayLogTest, LoadTodaysLogAppendsTheFilesLines) {
    std::string buffer = "kept\r\n";
    run->log.LoadTodaysLog(buffer); // no file yet
    EXPECT_EQ(buffer, "kept\r\n");
    EXPECT_EQ(run->log.LogFilePath, today);

    orvex::test::makeDir(folder);
    writeFile(today, "one\r\ntwo\nthree");
    run->log.LoadTodaysLog(buffer);
    EXPECT_EQ(buffer, "kept\r\none\r\ntwo\r\nthree\r\n");

    fs::remove(today);
    fs::create_directory(today);
    run->log.LoadTodaysLog(buffer);
    EXPECT_EQ(buffer, "kept\r\none\r\ntwo\r\nthree\r\n");
}

TEST_F(DayLogTest, WithoutADataFolderNothingIsWritten) {
    run->ctx.paths.DataFolder.clear();
    run->line("a");
    run->log.writetofile();
    std::string buffer;
    run->log.LoadTodaysLog(buffer);
    EXPECT_TRUE(buffer.empty());
    EXPECT_FALSE(orvex::test::exists(folder));
}

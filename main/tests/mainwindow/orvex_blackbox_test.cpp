// Runs the built Orvex on the offscreen platform (or on a virtual X display of its own, where a test
// must see a window) with its folders pointed at a temporary folder, then ends it the way a desktop
// session would: SIGTERM.
#include "core/files/leftovers.h"
#include "core/files/toolbox.h"
#include "platform/files.h"
#include "testing/killedwrite.h"
#include "testing/tempdir.h"
#include "tests/support/orvexprocess.h"
#include "tests/support/peers.h"
#include "tests/support/seed.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace orvex::test;
namespace fs = std::filesystem;

TEST(OrvexBlackBox, FirstRun) {
    Orvex o;
    o.start();
    ASSERT_TRUE(waitFor([&] { return o.started(); }));
    // The program has turned core dumps off for itself: its memory (passwords) never reaches a core file.
    const std::string limits = readFile("/proc/" + std::to_string(o.process.processId()) + "/limits");
    EXPECT_TRUE(QRegularExpression("Max core file size +0 +0 ").match(QString::fromStdString(limits)).hasMatch())
        << limits;
    EXPECT_EQ(o.terminate(), 0);

    EXPECT_EQ(readFile(o.data() + "/Orvex.cfg"), kEmptyRecord);
    EXPECT_EQ(readFile(o.data() + "/Last Config Backup/Orvex.cfg"), kEmptyRecord);
    const auto lines = split(readFile(o.dayLog()), "\r\n");
    ASSERT_EQ(lines.size(), 4u) << readFile(o.dayLog());
    const char* expected[] = {"Loading", "One or all of the folders are missing. Please check below.",
                              "One or all of the folder  parameters are missing. Please check below.", "Loaded"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].substr(20), expected[i]);
        EXPECT_TRUE(
            QDateTime::fromString(QString::fromStdString(lines[i].substr(0, 19)), "yyyy-MM-dd HH:mm:ss").isValid());
    }
}

TEST(OrvexBlackBox, EncryptsWhatIsInTheSourceFolder) {
    Orvex o;
    seedConfigured(o, {{"old", 0}, {"s3cret pass", 1}});
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a.txt", "alpha"}, {"b.bin", std::string(70000, '\x07')}, {"empty", ""}};
    const std::string src = o.dir / "src", dst = o.dir / "dst", done = o.dir / "done";
    for (const auto& [name, content] : files)
        writeRestingFile(src + "/" + name, content);

    o.start();
    ASSERT_TRUE(waitFor([&] {
        for (const auto& f : files)
            if (!exists(done + "/" + f.first))
                return false;
        return true;
    }));
    EXPECT_EQ(o.terminate(), 0);

    for (const auto& [name, content] : files) {
        EXPECT_FALSE(exists(src + "/" + name));
        EXPECT_EQ(readFile(done + "/" + name), content);
        const std::string plain = o.dir.path() + "/plain-" + name;
        const auto r = opensslDecrypt(dst + "/" + name + ".enc", plain, "s3cret pass");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(readFile(plain), content);
    }
    const std::string log = readFile(o.dayLog());
    size_t last = 0;
    for (const std::string& text :
         {std::string("Loading"), std::string("Loaded"), std::string("Orvex Is Running at "),
          std::string("Please Wait Encrypting files."), std::string("Encryped:  a.txt"),
          std::string("Encryped:  b.bin"), std::string("Encryped:  empty"), std::string("Orvex Is PAUSED at ")}) {
        const size_t at = log.find(text, last);
        ASSERT_NE(at, std::string::npos) << text << "\n" << log;
        last = at;
    }
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
    EXPECT_TRUE(exists(o.data() + "/Last Config Backup/ZIVavevazud.mdb"));
    EXPECT_EQ(modeOf(o.data() + "/Last Config Backup/ZIVavevazud.mdb"), 0600u);
}

TEST(OrvexBlackBox, SecondInstanceStartsOpenedMsgAndLeavesTheFirstAlone) {
    Orvex o;
    o.useOwnProgramFolder();
    o.addMarkerProgram("OpenedMsg.exe");
    o.addMarkerProgram("KillOrvex.exe");
    o.start();
    ASSERT_TRUE(waitFor([&] { return o.started(); }));
    const std::string cfgBefore = readFile(o.data() + "/Orvex.cfg");

    EXPECT_TRUE(secondInstanceRefused(o));
    EXPECT_EQ(o.markerOf("OpenedMsg.exe"), "started\n");
    EXPECT_FALSE(exists(o.dir / "KillOrvex.exe.ran"));

    EXPECT_EQ(o.terminate(), 0);
    EXPECT_EQ(o.markerOf("KillOrvex.exe"), "started\n"); // once
    EXPECT_EQ(o.markerOf("OpenedMsg.exe"), "started\n");
    EXPECT_EQ(cfgBefore, kEmptyRecord);
}

TEST(OrvexBlackBox, SigtermWhileAMessageBoxIsOpenRunsTheExitSteps) {
    Orvex o;
    o.useOwnProgramFolder();
    o.addMarkerProgram("KillOrvex.exe");
    seedConfigured(o, {{"inactive", 0}});
    writeRestingFile(o.dir / "src/waiting.txt", "w");
    Display display;
    o.display = display.name;
    o.start();
    // With no active password the first pass stops at a modal box: "There is no active password.  ...",
    // titled with the product name. A start on a busy machine may be slow; the wait ends when the box shows
    // or the program ends.
    // Until start-up gives the main window its caption, that window too is titled with the product name.
    const auto boxShows = [&] {
        return display.hasWindow("Corrin Engineering Inc - Folvance(Orvex)") &&
               display.showsWindow("Pellmark Folvance");
    };
    waitFor([&] { return boxShows() || o.process.state() != QProcess::Running; }, 60000);
    ASSERT_EQ(o.process.state(), QProcess::Running) << o.process.readAllStandardError().toStdString();
    ASSERT_TRUE(boxShows()) << "windows on " << display.name.toStdString() << ":\n"
                            << display.windows() << "\nOrvex's standard error:\n"
                            << o.process.readAllStandardError().toStdString();
    EXPECT_EQ(o.terminate(), 0);
    EXPECT_TRUE(exists(o.data() + "/Last Config Backup/Orvex.cfg"));
    EXPECT_TRUE(exists(o.data() + "/Last Config Backup/ZIVavevazud.mdb"));
    EXPECT_EQ(o.markerOf("KillOrvex.exe"), "started\n");
    EXPECT_TRUE(exists(o.dir / "src/waiting.txt")); // untouched
    EXPECT_NE(readFile(o.dayLog()).find("Loaded"), std::string::npos);
}

TEST(OrvexBlackBox, SigtermDuringAPassEndsItBeforeTheNextFile) {
    Orvex o;
    seedConfigured(o, {{"pass word", 1}});
    const int count = 2000; // each costs a key derivation and a sync to the disk: the pass takes seconds
    for (int i = 0; i < count; ++i)
        writeRestingFile(o.dir / ("src/f" + std::to_string(1000 + i)), "content " + std::to_string(i));
    o.start();
    ASSERT_TRUE(waitFor([&] { return countFiles(o.dir / "done") >= 3; }));
    EXPECT_EQ(o.terminate(), 0);

    const size_t done = countFiles(o.dir / "done");
    const size_t left = countFiles(o.dir / "src");
    EXPECT_LT(done, size_t(count)) << "the pass finished before the signal";
    EXPECT_EQ(done + left, size_t(count));      // every file is in exactly one place
    EXPECT_EQ(countFiles(o.dir / "dst"), done); // no output without its original in done, no temporary left
    for (const auto& e : fs::directory_iterator(o.dir / "done")) {
        const std::string name = e.path().filename().string();
        const std::string plain = o.dir.path() + "/check-" + name;
        ASSERT_EQ(opensslDecrypt(o.dir.path() + "/dst/" + name + ".enc", plain, "pass word").exitCode, 0) << name;
        EXPECT_EQ(readFile(plain), readFile(e.path().string()));
    }
    EXPECT_TRUE(exists(o.data() + "/Last Config Backup/Orvex.cfg"));
    const std::string log = readFile(o.dayLog());
    EXPECT_NE(log.find("Encryped:  "), std::string::npos);
    EXPECT_EQ(log.find("PAUSED"), std::string::npos); // the pass did not reach its end
}

// A writer keeps appending to a file of the source folder, holding it open: the pass leaves it where it is,
// untaken and uncounted, and says so; once the writer is done, the next start takes it whole.
TEST(OrvexBlackBox, AFileStillBeingWrittenWaitsForALaterPass) {
    Orvex o;
    seedConfigured(o, {{"pw", 1}});
    const std::string growing = o.dir / "src/growing.log";
    writeRestingFile(o.dir / "src/a.txt", "alpha");
    QProcess writer;
    writer.start("sh", {"-c", "exec 3>>\"$0\"; while :; do head -c 1024 /dev/zero >&3; sleep 0.3 3>&-; done",
                        QString::fromStdString(growing)});
    ASSERT_TRUE(writer.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return exists(growing); }));

    o.start();
    ASSERT_TRUE(waitFor([&] { return readFile(o.dayLog()).find("Orvex Is PAUSED at ") != std::string::npos; }));
    EXPECT_EQ(o.terminate(), 0);
    writer.kill();
    writer.waitForFinished();
    // Until its last child has gone, the file may still be open for writing.
    ASSERT_TRUE(waitFor([&] {
        return !orvex::ArclabFileIOSystemToolbox().FileStillBeingWritten(growing, QDateTime::currentDateTime());
    }));

    EXPECT_EQ(readFile(o.dir / "done/a.txt"), "alpha");
    EXPECT_TRUE(exists(growing));
    EXPECT_FALSE(exists(o.dir / "done/growing.log"));
    EXPECT_FALSE(exists(o.dir / "dst/growing.log.enc"));
    EXPECT_FALSE(exists(o.dir / "rej/growing.log"));
    const std::string log = readFile(o.dayLog());
    EXPECT_NE(log.find("Still being written, left for the next pass: " + growing + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("growing.log - "), std::string::npos) << "neither encrypted nor failed";

    const std::string whole = readFile(growing);
    o.start();
    ASSERT_TRUE(waitFor([&] { return exists(o.dir / "done/growing.log"); }));
    EXPECT_EQ(o.terminate(), 0);
    EXPECT_EQ(readFile(o.dir / "done/growing.log"), whole);
    ASSERT_EQ(opensslDecrypt(o.dir / "dst/growing.log.enc", o.dir / "plain", "pw").exitCode, 0);
    EXPECT_EQ(readFile(o.dir / "plain"), whole);
}

// A run killed mid-encryption (on a file system without nameless files) leaves its temporary file in the
// destination folder; the next start removes what the program's record holds and says how many. Files that
// only look like temporaries stay, whatever their names.
TEST(OrvexBlackBox, StartUpRemovesLeftoverTemporaries) {
    Orvex o;
    seedConfigured(o, {{"pw", 1}});
    const std::string dst = o.dir / "dst";
    orvex::setTemporaryRecord(o.data() + "/" + orvex::kTemporaryRecordName);
    const std::vector<std::string> leftovers = {leaveKilledWrite(dst + "/big.bin.enc", std::string(1 << 20, 'x')),
                                                leaveKilledWrite(dst + "/b.enc", "x")};
    orvex::setTemporaryRecord(fs::path());
    for (const auto& path : leftovers)
        ASSERT_TRUE(exists(path)) << path;
    const std::vector<std::string> kept = {"notes.part",        ".x.enc.part",
                                           ".y.enc.abc.part",   ".z.enc.Ab3dE9.part.enc",
                                           "old.txt.enc",       ".big.bin.enc.Ab3dE9.part",
                                           ".b.enc.000000.part"};
    for (const auto& name : kept)
        writeFile(dst + "/" + name, name);
    makeDir(dst + "/.folder.enc.Ab3dE9.part");
    fs::create_symlink(dst + "/old.txt.enc", dst + "/.link.enc.Ab3dE9.part");

    o.start();
    ASSERT_TRUE(waitFor([&] { return readFile(o.dayLog()).find("Orvex Is PAUSED at ") != std::string::npos; }));
    EXPECT_EQ(o.terminate(), 0);

    for (const auto& path : leftovers)
        EXPECT_FALSE(exists(path)) << path;
    for (const auto& name : kept)
        EXPECT_EQ(readFile(dst + "/" + name), name);
    EXPECT_TRUE(isDirectory(dst + "/.folder.enc.Ab3dE9.part"));
    EXPECT_TRUE(fs::is_symlink(dst + "/.link.enc.Ab3dE9.part"));
    EXPECT_NE(readFile(o.dayLog()).find("Leftover temporary files removed from " + dst + ": 2\r\n"), std::string::npos);
}

// Settings files written by hand: a byte order mark and LF line ends are read; a file that still does not
// read whole (an unquoted path, a flag in lower case) is kept beside as Orvex.cfg.unreadable before start-up
// writes the record over it.
TEST(OrvexBlackBox, AHandWrittenSettingsFileIsReadOrKept) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string& line)> file;
        bool readsWhole;
    };
    const Case cases[] = {
        {"byte order mark", [](const std::string& line) { return "\xEF\xBB\xBF" + line + "\r\n"; }, true},
        {"LF line end", [](const std::string& line) { return line + "\n"; }, true},
        {"unquoted path",
         [](const std::string& line) {
             return line.substr(1, line.find('"', 1) - 1) + line.substr(line.find('"', 1) + 1) + "\r\n";
         },
         false},
        {"lower-case flag",
         [](const std::string& line) {
             return line.substr(0, line.find("#FALSE#")) + "#false#" + line.substr(line.find("#FALSE#") + 7) + "\r\n";
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Orvex o;
        seedConfiguredDataFolder(o.dir.path(), o.data(), /*runAtStartup=*/false, /*runNormalAtStartup=*/true);
        const std::string cfg = o.data() + "/Orvex.cfg";
        const std::string line = readFile(cfg).substr(0, readFile(cfg).size() - 2);
        const std::string handWritten = c.file(line);
        writeFile(cfg, handWritten);
        o.start();
        ASSERT_TRUE(waitFor([&] { return exists(o.data() + "/Daily Activity Logs"); }));
        EXPECT_EQ(o.terminate(), 0);
        const std::string log = readFile(o.dayLog());
        if (c.readsWhole) {
            EXPECT_EQ(readFile(cfg), line + "\r\n") << "every field was read and is kept";
            EXPECT_FALSE(exists(cfg + ".unreadable"));
        } else {
            EXPECT_EQ(readFile(cfg + ".unreadable"), handWritten);
            EXPECT_NE(log.find("The settings file did not read whole; it is kept as " + cfg + ".unreadable\r\n"),
                      std::string::npos)
                << log;
        }
    }
}

// After a good run, the password database is emptied and the settings file garbled: the next run's exit
// backup keeps the last good copies and the log says why.
TEST(OrvexBlackBox, TheExitBackupNeverCopiesADamagedFileOverTheLastGoodOne) {
    Orvex o;
    seedConfiguredDataFolder(o.dir.path(), o.data(), /*runAtStartup=*/false, /*runNormalAtStartup=*/true);
    seedPasswordDb(o.data() + "/ZIVavevazud.mdb", {{"only copy", 1}});
    const std::string backup = o.data() + "/Last Config Backup";
    o.start();
    ASSERT_TRUE(waitFor([&] { return exists(o.data() + "/Daily Activity Logs"); }));
    EXPECT_EQ(o.terminate(), 0);
    const std::string goodSettings = readFile(backup + "/Orvex.cfg");
    const std::string goodDatabase = readFile(backup + "/ZIVavevazud.mdb");
    ASSERT_EQ(goodSettings, readFile(o.data() + "/Orvex.cfg"));
    ASSERT_EQ(sqlite(backup + "/ZIVavevazud.mdb", "SELECT Password FROM EncDecPasswords;").out, "only copy\n");

    writeFile(o.data() + "/ZIVavevazud.mdb", "");
    writeFile(o.data() + "/Orvex.cfg", "garbled,,\r\n");
    o.start();
    ASSERT_TRUE(waitFor([&] { return exists(o.data() + "/Orvex.cfg.unreadable"); }));
    EXPECT_EQ(o.terminate(), 0);

    EXPECT_EQ(readFile(backup + "/Orvex.cfg"), goodSettings);
    EXPECT_EQ(readFile(backup + "/ZIVavevazud.mdb"), goodDatabase);
    const std::string log = readFile(o.dayLog());
    EXPECT_NE(log.find("the earlier backup stays: " + backup + "/Orvex.cfg\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("The password database is not usable and was not backed up; the earlier backup stays: " +
                       backup + "/ZIVavevazud.mdb\r\n"),
              std::string::npos)
        << log;
}

/*
 * Runs the scan pass through its scan-timer handler, its Manual Start and Manual Stop handlers and
 * its mode-check tick, then checks where each file ended up among the source, destination, done
 * and reject folders. It also checks the run log, the day's log file, the view's labels and panel
 * history, and the message boxes shown. Each test seeds files with addPlain or addEncrypted, may
 * change settings, queue box answers with boxes.answer or install hooks, runs one or more passes
 * synchronously, and inspects the results. The hooks view.onProcessEvents and boxes.duringNextBox
 * run while the pass yields or a question is open, so a test can stop, restart, exit, swap folders
 * or change the password in the middle of a pass. The file name and folder state are reported by
 * whereIs as "source", "done" or "reject".
 */
#include "tests/scan/scanfixture.h"

#include "core/base/datafoldertexts.h"
#include "core/config/configtexts.h"
#include "core/files/filetexts.h"
#include "core/files/keypool.h"
#include "core/passwords/passwordstore.h"
#include "core/passwords/passwordtexts.h"
#include "core/scan/scantexts.h"
#include "tests/support/peers.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace orvex;
using namespace orvex::test;

namespace {

// Builds the ending line of a pass that ran to completion. Every expectation built from it relies
// on the pass reporting the time as 09:30:00.
std::string paused() {
    return std::string(text::kPausedAt) + "09:30:00";
}
// Builds the success line for one file. It takes the bare file name, not the full path.
std::string encrypted(const std::string& name) {
    return std::string(text::kEncryptLogEncrypted) + name + text::kEncryptLogSuccessful;
}
// Builds the failure line for one file. Unlike encrypted(), it takes the full source path, so
// callers pass src plus the name.
std::string didNotEncrypt(const std::string& path) {
    return std::string(text::kFilePrefix) + path + text::kDidNotEncrypt;
}

} // namespace

// Four kinds of file are added: plain text, binary with NUL and 0xff bytes, a large file with no
// extension, and a read-only one. All four must be encrypted, moved to done, and logged in sorted
// name order.
TEST_F(ScanPassTest, NormalPassEncryptsEveryFileAndMovesTheOriginals) {
    addPlain("a.txt", "first file\n");
    // The length 10 must be given because the literal starts with a NUL byte. Without it the
    // string constructor would stop at that byte and store nothing. The 10 bytes are \0, \1, \2,
    // the six letters of binary, and \xff.
    addPlain("b.bin", std::string("\0\1\2binary\xff", 10));
    addPlain("c", std::string(100000, 'x')); // no extension, several blocks
    addPlain("readonly.txt", "write-protected");
    ::chmod((src + "/readonly.txt").c_str(), 0444);

    // Calling the timer handler directly runs one whole pass before it returns.
    pass->timRun_Timer();

    // plain maps every name added by addPlain to its content, so the loop covers all four files.
    for (const auto& [name, content] : plain) {
        EXPECT_EQ(whereIs(name), "done") << name;
        EXPECT_TRUE(exists(dst + "/" + name + ".enc")) << name;
    }
    // The owner-write bit on the moved copy shows that the pass restored write access to the file
    // that was 0444.
    EXPECT_TRUE(modeOf(done + "/readonly.txt") & S_IWUSR) << "read-only cleared before the move";
    // The expected order runs from the running line, through searching and encrypting, then each
    // file in sorted name order (a.txt, b.bin, c, readonly.txt), and ends with the paused line.
    EXPECT_TRUE(loggedInOrder({std::string(text::kRunningAt) + "09:30:00", text::kPleaseWaitSearching,
                               text::kPleaseWaitEncrypting, encrypted("a.txt"), encrypted("b.bin"), encrypted("c"),
                               encrypted("readonly.txt"), paused()}));
    // Nothing may be logged after the ending line.
    EXPECT_EQ(logged().back(), paused());

    // The labels hold text, so the counts are compared as strings.
    EXPECT_EQ(view.lblTotFileTobe, "4");
    EXPECT_EQ(view.lblCurNumFilesProcessed, "4");
    EXPECT_EQ(pass->TotalProcessThisSession, 4);
    EXPECT_EQ(view.lblLastfileProcessed, "readonly.txt");
    // FileList holds one more entry than there are files. Slot 0 is an empty string, and the files
    // start at index 1, so index i holds the i-th file found.
    ASSERT_EQ(pass->FileList.size(), 5u);
    EXPECT_EQ(pass->FileList[0], "");
    EXPECT_EQ(pass->FileList[1], src + "/a.txt");
    EXPECT_EQ(view.caption(), paused());
    EXPECT_EQ(view.label2(), paused());
    EXPECT_EQ(view.panel1(), paused());
    EXPECT_FALSE(view.waitPointer);
    // eventRuns counts the times the pass yielded to window events. Four files give four yields.
    EXPECT_EQ(view.eventRuns, 4) << "window events run once per file";
    // After a completed pass the timer is enabled again with an interval of 65535.
    EXPECT_TRUE(pass->timRun().enabled()) << "re-armed for the next interval";
    EXPECT_EQ(pass->timRun().interval(), 65535);
    // With the timer enabled and no pass running, the mode reads auto, Stop is shown and Start is
    // hidden.
    EXPECT_EQ(view.lblMode, text::kModeAuto);
    EXPECT_TRUE(view.stopVisible);
    EXPECT_FALSE(view.startVisible);
    EXPECT_GE(view.modeTimerEnables, 1);

    // The settings were saved and the day's log file holds the run log.
    EXPECT_TRUE(exists(ctx.paths.ConfigPath));
    const std::string day = readFile(data + "/Daily Activity Logs/20260314 Activity.Log");
    // Each line of the day file is the date and time, a space, the message, and a CRLF ending.
    EXPECT_NE(day.find("2026-03-14 09:30:00 " + paused() + "\r\n"), std::string::npos);

    // A second pass finds nothing and counts nothing more.
    pass->timRun_Timer();
    // The originals have already moved to done, so the second pass finds nothing and the session
    // total stays at 4.
    EXPECT_EQ(pass->TotalProcessThisSession, 4);
}

// Files ending in .enc in any letter case stay in the source and are not encrypted again. They
// still count: 3 skipped plus 1 encrypted gives a total of 4.
TEST_F(ScanPassTest, EncFilesOfAnyCaseStayAndCount) {
    addEncrypted(src + "/x.enc", "x plain");
    addEncrypted(src + "/y.ENC", "y plain");
    addEncrypted(src + "/z.Enc", "z plain");
    addPlain("plain.txt", "plain");

    pass->timRun_Timer();

    for (const char* n : {"x.enc", "y.ENC", "z.Enc"}) {
        EXPECT_TRUE(exists(src + "/" + n)) << n;
        EXPECT_FALSE(exists(dst + "/" + std::string(n) + ".enc")) << n;
    }
    EXPECT_EQ(whereIs("plain.txt"), "done");
    EXPECT_EQ(pass->TotalProcessThisSession, 4);
    EXPECT_EQ(view.lblCurNumFilesProcessed, "4");
    // The last-file label is set only by a file that is actually encrypted, so it names plain.txt
    // even though the skipped files count.
    EXPECT_EQ(view.lblLastfileProcessed, "plain.txt") << "a skipped file is not shown as the file in hand";
}

// With subfolders off, the first pass sees only top.txt, so the total is 1. With the option turned
// on, the second pass finds the two nested files, so the total is 2. The deepest file's output
// lands flat in the destination as deep.txt.enc. The session total is 1 + 2 = 3.
TEST_F(ScanPassTest, SubfoldersFollowTheOption) {
    addPlain("top.txt", "top");
    addPlain("sub/inner.txt", "inner");
    addPlain("sub/deeper/deep.txt", "deep");

    ctx.settings.IncludeSubfolders = false;
    pass->timRun_Timer();
    EXPECT_EQ(view.lblTotFileTobe, "1");
    EXPECT_EQ(whereIs("top.txt"), "done");
    EXPECT_EQ(whereIs("sub/inner.txt"), "source");
    EXPECT_EQ(whereIs("sub/deeper/deep.txt"), "source");

    ctx.settings.IncludeSubfolders = true;
    pass->timRun_Timer();
    EXPECT_EQ(view.lblTotFileTobe, "2");
    EXPECT_EQ(whereIs("sub/inner.txt"), "done");
    EXPECT_EQ(whereIs("sub/deeper/deep.txt"), "done");
    EXPECT_TRUE(exists(dst + "/deep.txt.enc"));
    EXPECT_EQ(pass->TotalProcessThisSession, 3);
}

// With an empty source, the no-records text goes to panel 1 and label 2 but never into the log. In
// the panel history it is followed directly by the ending text.
TEST_F(ScanPassTest, EmptySourceShowsNoRecordsWithoutLoggingIt) {
    pass->timRun_Timer();

    EXPECT_EQ(view.lblTotFileTobe, "0");
    const auto inPanel = std::find(view.panel1History.begin(), view.panel1History.end(), text::kNoRecordsThisPass);
    ASSERT_NE(inPanel, view.panel1History.end());
    // The ASSERT above guarantees that inPanel points at a real entry before this line reads the
    // one after it.
    EXPECT_EQ(*(inPanel + 1), paused()) << "replaced at once by the ending's text";
    EXPECT_NE(std::find(view.label2History.begin(), view.label2History.end(), text::kNoRecordsThisPass),
              view.label2History.end());
    EXPECT_FALSE(wasLogged(text::kNoRecordsThisPass));
    EXPECT_EQ(view.label2(), paused());
    EXPECT_TRUE(pass->timRun().enabled());
    // No files means no yields, so eventRuns stays 0.
    EXPECT_EQ(view.eventRuns, 0);
}

// Each of the four folder settings is blanked in turn. The pass must stop before it logs anything
// or shows a box. It calls normal exactly once, switches the timer off and shows the stopped mode.
TEST_F(ScanPassTest, AnEmptyFolderSettingStopsBeforeThePass) {
    addPlain("a.txt", "a");
    // Pointers to data members let one loop cover every folder field of Settings.
    for (std::string Settings::*field :
         {&Settings::SourceFolder, &Settings::DestinationFolder, &Settings::DoneFolder, &Settings::RejectFolder}) {
        const std::string saved = ctx.settings.*field;
        ctx.settings.*field = "";
        // The timer is switched on again each round because the previous round switched it off.
        // Without this, the check of enabled() being false would prove nothing.
        pass->timRun().setEnabled(true);
        const int normal = view.normalCalls;

        pass->timRun_Timer();

        EXPECT_EQ(view.label2(), text::kFolderParametersMissing);
        EXPECT_EQ(view.normalCalls, normal + 1);
        EXPECT_FALSE(pass->timRun().enabled());
        EXPECT_EQ(view.lblMode, text::kModeStopped);
        EXPECT_TRUE(ctx.runLog.lines().empty()) << "nothing is logged";
        EXPECT_TRUE(boxes.shown.empty());
        // The field is restored so that the next round has exactly one empty folder setting.
        ctx.settings.*field = saved;
    }
    // Across all four rounds the file never left the source.
    EXPECT_EQ(whereIs("a.txt"), "source");
}

// A folder that is set but absent on disk gives a message of its own for the source, destination
// and done folders. That message follows the searching line and is followed by the shared
// folders-missing ending. The encrypting stage is never reached, and the settings are still saved.
TEST_F(ScanPassTest, AFolderMissingOnDiskTakesTheFoldersMissingEnding) {
    struct Case {
        std::string Settings::*field;
        // The message is built from the settings as they are when it is called, so the "gone" path
        // put into the field shows up in it.
        std::function<std::string(const Settings&)> message;
    };
    const std::vector<Case> cases = {
        {&Settings::SourceFolder,
         [](const Settings& s) {
             return text::kSourceFolderPrefix + s.SourceFolder + text::kSourceFolderMissingSuffix;
         }},
        {&Settings::DestinationFolder,
         [](const Settings& s) {
             return text::kDestinationFolderPrefix + s.DestinationFolder + text::kDoesNotExistBypassing +
                    s.SourceFolder + text::kEventsSuffix;
         }},
        {&Settings::DoneFolder,
         [](const Settings& s) {
             return text::kDoneFolderPrefix + s.DoneFolder + text::kDoesNotExistBypassing + s.SourceFolder +
                    text::kEventsSuffix;
         }},
    };
    addPlain("a.txt", "a");
    for (const auto& c : cases) {
        const std::string saved = ctx.settings.*c.field;
        // tmp / "gone" is never created, so that folder is missing on disk.
        ctx.settings.*c.field = tmp / "gone";
        markLog();
        // The timer is enabled before each pass so that its being off afterwards is caused by this
        // round's ending.
        pass->timRun().setEnabled(true);

        pass->timRun_Timer();

        EXPECT_TRUE(loggedInOrder({std::string(text::kRunningAt) + "09:30:00", text::kPleaseWaitSearching,
                                   c.message(ctx.settings), text::kFoldersMissingEnding}));
        EXPECT_FALSE(wasLogged(text::kPleaseWaitEncrypting));
        EXPECT_EQ(view.panel1(), text::kFoldersMissingEnding);
        EXPECT_EQ(view.label2(), text::kFoldersMissingEnding);
        EXPECT_EQ(view.caption(), text::kCaptionProblem);
        EXPECT_FALSE(pass->timRun().enabled());
        EXPECT_FALSE(view.waitPointer);
        EXPECT_EQ(view.lblMode, text::kModeStopped);
        EXPECT_TRUE(exists(ctx.paths.ConfigPath));
        ctx.settings.*c.field = saved;
    }
    EXPECT_EQ(whereIs("a.txt"), "source");
}

TEST_F(ScanPassTest, ARejectFolderMissingOnDiskMattersOnlyForARejectedFile) {
    // The reject folder is missing on disk, but the first pass rejects nothing and so ends
    // normally.
    ctx.settings.RejectFolder = tmp / "no-such-reject";
    addPlain("good.txt", "good");
    pass->timRun_Timer();
    EXPECT_EQ(whereIs("good.txt"), "done");
    EXPECT_EQ(logged().back(), paused());

    addPlain("bad.txt", "bad");
    // Each later reject test uses this same password to force a failure.
    ctx.CurrentPassword = "p\xc3\xa4ss"; // outside ASCII: the encryption fails
    pass->timRun_Timer();
    const std::string path = src + "/bad.txt";
    // The line gives the system's reason, as the done folder's does.
    const std::string didNotMove =
        std::string(text::kFilePrefix) + path + text::kDidNotMoveToReject + " No such file or directory.";
    // When the move to reject fails, the did-not-move line comes before the did-not-encrypt line.
    // The file then stays in the source.
    EXPECT_TRUE(loggedInOrder({didNotMove, didNotEncrypt(path)}));
    EXPECT_NE(std::find(view.panel1History.begin(), view.panel1History.end(), didNotMove), view.panel1History.end());
    EXPECT_EQ(whereIs("bad.txt"), "source");
}

// With only an inactive password record, the pass shows one OK box with the product name as its
// title and no icon. It sets label 2, switches the timer off, logs nothing, and leaves the file in
// place.
TEST_F(ScanPassTest, NoActivePasswordStopsWithItsMessage) {
    setPasswordRecord("inactive", false);
    addPlain("a.txt", "a");
    pass->timRun().setEnabled(true);

    pass->timRun_Timer();

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, text::kNoActivePasswordBox);
    EXPECT_EQ(boxes.shown[0].title, text::kProductName);
    EXPECT_EQ(boxes.shown[0].buttons, Buttons::Ok);
    EXPECT_EQ(boxes.shown[0].icon, Icon::None);
    EXPECT_EQ(view.label2(), text::kNoActivePasswordLabel);
    EXPECT_FALSE(pass->timRun().enabled());
    EXPECT_EQ(view.lblMode, text::kModeStopped);
    EXPECT_TRUE(ctx.runLog.lines().empty());
    EXPECT_EQ(whereIs("a.txt"), "source");

    // Once a password is active, the next pass loads it and encrypts.
    setPasswordRecord(kPassword, true);
    // The next pass looks the password up again, so activating a record is enough. No restart is
    // needed.
    pass->timRun_Timer();
    EXPECT_EQ(ctx.CurrentPassword, kPassword);
    EXPECT_EQ(whereIs("a.txt"), "done");
}

// The replaced lookup records FormLoading while it runs. It must see the flag set, and its
// password is then used for the file.
TEST_F(ScanPassTest, ThePasswordLookupRunsWithFormLoadingSet) {
    bool loadingSeen = false;
    pass->setFindCurrentPassword([&] {
        loadingSeen = ctx.flags.FormLoading;
        ctx.CurrentPassword = kPassword;
    });
    addPlain("a.txt", "a");
    pass->timRun_Timer();
    EXPECT_TRUE(loadingSeen);
    EXPECT_EQ(whereIs("a.txt"), "done");

    // A lookup that fails finds no password.
    ctx.CurrentPassword.clear();
    pass->setFindCurrentPassword([] { throw std::runtime_error("database locked"); });
    pass->timRun_Timer();
    // The first pass showed no box, so this count of exactly 1 is the box caused by the exception.
    // A lookup that throws is treated like finding no active password.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, text::kNoActivePasswordBox);
}

// Both files fail to encrypt and move to reject. None counts, so the processed label stays empty.
// No move-failure or rename line is logged, and after a normal pass RejectFlag is clear and the
// timer is back on.
TEST_F(ScanPassTest, ARejectedFileGoesToTheRejectFolder) {
    addPlain("bad.txt", "bad");
    addPlain("worse.txt", "worse");
    ctx.CurrentPassword = "p\xc3\xa4ss";

    pass->timRun_Timer();

    EXPECT_EQ(whereIs("bad.txt"), "reject");
    EXPECT_TRUE(exists(reject + "/bad.txt"));
    EXPECT_TRUE(exists(reject + "/worse.txt"));
    EXPECT_EQ(pass->TotalProcessThisSession, 0) << "a rejected file does not count";
    EXPECT_EQ(view.lblCurNumFilesProcessed, "");
    const std::string path = src + "/bad.txt";
    EXPECT_TRUE(loggedInOrder({didNotEncrypt(path), didNotEncrypt(src + "/worse.txt"), paused()}));
    for (const auto& line : logged()) {
        EXPECT_EQ(line.find(text::kDidNotMoveToReject), std::string::npos) << line;
        EXPECT_EQ(line.find(text::kFileExistsRenameTo), std::string::npos) << line;
    }
    EXPECT_FALSE(ctx.flags.RejectFlag);
    EXPECT_TRUE(pass->timRun().enabled());
}

// A reject whose name is already taken in the reject folder gets a name made of a time stamp, an
// underscore and the original name. A second clash in the same second inserts _2_ between the
// stamp and the name. Both earlier files stay untouched.
TEST_F(ScanPassTest, ARejectedFileWhoseNameIsTakenGetsATimeStampedName) {
    writeFile(reject + "/a.txt", "an older reject");
    addPlain("a.txt", "a, first");
    ctx.CurrentPassword = "p\xc3\xa4ss";

    pass->timRun_Timer();

    const std::string stamped = "20260314 093000_a.txt";
    EXPECT_EQ(readFile(reject + "/" + stamped), "a, first");
    EXPECT_EQ(readFile(reject + "/a.txt"), "an older reject");
    const std::string path = src + "/a.txt";
    EXPECT_TRUE(loggedInOrder(
        {std::string(text::kFilePrefix) + path + text::kFileExistsRenameTo + stamped, didNotEncrypt(path)}));
    for (const auto& line : logged()) {
        // A successful rename must not also log a move failure.
        EXPECT_EQ(line.find(text::kDidNotMoveToReject), std::string::npos) << "no false failure: " << line;
        EXPECT_EQ(line.find(text::kDidNotRename), std::string::npos) << line;
    }

    // A second reject of the same name within the same second replaces neither.
    plain.erase("a.txt");
    addPlain("a.txt", "a, second");
    pass->timRun_Timer();
    EXPECT_EQ(readFile(reject + "/" + stamped), "a, first");
    EXPECT_EQ(readFile(reject + "/20260314 093000_2_a.txt"), "a, second");
    EXPECT_TRUE(
        wasLogged(std::string(text::kFilePrefix) + path + text::kFileExistsRenameTo + "20260314 093000_2_a.txt"));
}

// Two cameras' IMG_0001.JPG and a third in one pass, "Overwrite Existing Files" on: no output of the pass
// replaces another; each later one goes in beside, under its original's time-stamped name. The next pass
// replaces an output the earlier pass wrote, as the option says.
TEST_F(ScanPassTest, SameNamedFilesOfOnePassEachKeepTheirOwnOutput) {
    ctx.settings.IncludeSubfolders = true;
    ctx.settings.OverwriteFiles = true;
    addPlain("cam1/IMG_0001.JPG", "one");
    addPlain("cam2/IMG_0001.JPG", "two");
    addPlain("cam3/IMG_0001.JPG", "three");
    // A decryption that fails returns a marker instead of the output, so a stale out file from an
    // earlier call is never compared.
    const auto decrypted = [&](const std::string& name) {
        const auto r = opensslDecrypt(dst + "/" + name, tmp / "out", password);
        return r.exitCode == 0 ? readFile(tmp / "out") : "<fails>";
    };

    pass->timRun_Timer();
    const std::string second = "20260314 093000_IMG_0001.JPG", third = "20260314 093000_2_IMG_0001.JPG";
    // The listing is in ascending byte order. The digit 2 sorts before the letter I, so the _2_
    // name comes first, and both time-stamped names sort before the plain IMG name.
    EXPECT_EQ(folderListing(dst), (std::vector<std::string>{third + ".enc", second + ".enc", "IMG_0001.JPG.enc"}));
    EXPECT_EQ(decrypted("IMG_0001.JPG.enc"), "one");
    EXPECT_EQ(decrypted(second + ".enc"), "two");
    EXPECT_EQ(decrypted(third + ".enc"), "three");
    EXPECT_EQ(readFile(done + "/IMG_0001.JPG"), "one");
    EXPECT_EQ(readFile(done + "/" + second), "two");
    EXPECT_EQ(readFile(done + "/" + third), "three");

    // The done file under the name is the original of the output under that name: the earlier one moves
    // aside.
    addPlain("cam4/IMG_0001.JPG", "four");
    // Overwrite is on, so cam4's output replaces IMG_0001.JPG.enc. The done file "one" under that
    // name moves aside as _3_ because the stamped name and _2_ are taken. The listing stays at
    // three entries, and the total becomes 3 + 1 = 4.
    pass->timRun_Timer();
    EXPECT_EQ(decrypted("IMG_0001.JPG.enc"), "four");
    EXPECT_EQ(folderListing(dst).size(), 3u);
    EXPECT_EQ(readFile(done + "/IMG_0001.JPG"), "four");
    EXPECT_EQ(readFile(done + "/20260314 093000_3_IMG_0001.JPG"), "one");
    EXPECT_EQ(pass->TotalProcessThisSession, 4);
}

// With "Overwrite Existing Files" off and no answer scripted, same-named files of one pass raise no
// question: nothing of this pass would be overwritten. Each goes in with its own output, paired by name.
TEST_F(ScanPassTest, SameNamedFilesOfOnePassRaiseNoQuestion) {
    ctx.settings.IncludeSubfolders = true;
    ctx.settings.OverwriteFiles = false;
    addPlain("cam1/IMG_0001.JPG", "one");
    addPlain("cam2/IMG_0001.JPG", "two");

    pass->timRun_Timer();

    // No box was shown even though no answer was queued.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(whereIs("cam1/IMG_0001.JPG"), "done");
    EXPECT_EQ(whereIs("cam2/IMG_0001.JPG"), "done");
    const std::string second = "20260314 093000_IMG_0001.JPG";
    EXPECT_EQ(readFile(done + "/IMG_0001.JPG"), "one");
    EXPECT_EQ(readFile(done + "/" + second), "two");
    EXPECT_EQ(folderListing(dst), (std::vector<std::string>{second + ".enc", "IMG_0001.JPG.enc"}));
    EXPECT_EQ(pass->TotalProcessThisSession, 2);
}

// An earlier a.txt.enc exists, so one overwrite question is shown. Answering No sends a.txt to
// reject as a failed encryption, while b.txt still goes through, so the session total is 1.
TEST_F(ScanPassTest, ARefusedOverwriteRejectsTheFileAndKeepsTheEarlierOutput) {
    addPlain("a.txt", "a");
    addPlain("b.txt", "b");
    addEncrypted(dst + "/a.txt.enc", "a"); // the earlier output of the same file
    boxes.answer(Answer::No);

    pass->timRun_Timer();

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, text::kEncryptOverwriteTitle);
    EXPECT_EQ(whereIs("a.txt"), "reject");
    EXPECT_EQ(whereIs("b.txt"), "done");
    EXPECT_EQ(pass->TotalProcessThisSession, 1);
    EXPECT_TRUE(wasLogged(didNotEncrypt(src + "/a.txt")));
}

// Stop is pressed while the question for 2.txt is open. Answering Yes lets 2.txt finish. 3.txt is
// never started, and the two user-stopped lines replace the paused ending. StopRequested is
// cleared, and the next mode tick shows Start again.
TEST_F(ScanPassTest, ManualStopDuringThePassFinishesTheFileInHand) {
    addPlain("1.txt", "one");
    addPlain("2.txt", "two");
    addPlain("3.txt", "three");
    addEncrypted(dst + "/2.txt.enc", "two");
    // "Manual Stop" is pressed while the overwrite question for the second file is open.
    boxes.duringNextBox([&] { pass->cmdStopDir_Click(); });
    boxes.answer(Answer::Yes);

    pass->timRun_Timer();

    EXPECT_EQ(whereIs("1.txt"), "done");
    EXPECT_EQ(whereIs("2.txt"), "done") << "the file in hand completes";
    EXPECT_EQ(whereIs("3.txt"), "source");
    EXPECT_TRUE(loggedInOrder(
        {encrypted("1.txt"), encrypted("2.txt"), text::kUserStoppedProcess, text::kUserStoppedEncrypting}));
    EXPECT_FALSE(wasLogged(paused()));
    EXPECT_EQ(view.panel1(), text::kUserStoppedEncrypting);
    EXPECT_EQ(view.caption(), text::kCaptionDoneEncrypting);
    EXPECT_FALSE(pass->timRun().enabled());
    EXPECT_FALSE(ctx.flags.StopRequested);
    EXPECT_EQ(pass->TotalProcessThisSession, 2);
    // The mode tick is what updates the Start and Stop buttons after the pass.
    pass->tmchkTimer_Timer();
    EXPECT_TRUE(view.startVisible) << "Manual Start reappears";
    EXPECT_FALSE(view.stopVisible);
    EXPECT_EQ(view.lblMode, text::kModeStopped);
}

// The second yield comes after 1.txt and before 2.txt. At that point the timer is off while the
// pass runs, so the mode reads running rather than auto. Stopping there leaves 2.txt in the
// source.
TEST_F(ScanPassTest, ManualStopBetweenFilesStopsBeforeTheNextFile) {
    addPlain("1.txt", "one");
    addPlain("2.txt", "two");
    view.onProcessEvents = [&](int call) {
        if (call == 2) {
            pass->tmchkTimer_Timer();
            EXPECT_EQ(view.lblMode, text::kModeRunning);
            EXPECT_TRUE(view.stopVisible);
            EXPECT_FALSE(view.startVisible);
            pass->cmdStopDir_Click();
        }
    };
    pass->timRun_Timer();
    EXPECT_EQ(whereIs("1.txt"), "done");
    EXPECT_EQ(whereIs("2.txt"), "source");
    EXPECT_EQ(view.label2(), text::kUserStoppedEncrypting);
}

// A subfolder the listing found is swapped while the pass works on an earlier file: for a link to a private
// folder, or for another folder whose entry of the listed name links to the private file. Neither is
// followed: the listed file is left where it went, nothing reached through the new entry is touched, and the
// pass reports the file as one that vanished.
TEST_F(ScanPassTest, ASubfolderSwappedDuringThePassIsNeverFollowed) {
    ctx.settings.IncludeSubfolders = true;
    const std::string elsewhere = tmp / "private";
    makeDir(elsewhere);
    // Each case removes the listed folder m/d and puts something else at that path: a link to the
    // private folder, or a new folder whose secret.txt links to the private file.
    const struct {
        const char* what;
        std::function<void()> swap;
    } cases[] = {
        {"a link to a private folder", [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), (src + "/m/d").c_str()), 0); }},
        {"another folder",
         [&] {
             makeDir(src + "/m/d");
             ASSERT_EQ(::symlink((elsewhere + "/secret.txt").c_str(), (src + "/m/d/secret.txt").c_str()), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The private file is rewritten with mode 0600 each round, so the mode check below shows
        // that the pass did not change it.
        writeFile(elsewhere + "/secret.txt", "private");
        ASSERT_EQ(::chmod((elsewhere + "/secret.txt").c_str(), 0600), 0);
        addPlain("a.txt", "first");
        makeDir(src + "/m");
        makeDir(src + "/m/d");
        writeFile(src + "/m/d/secret.txt", "listed");
        // Files are taken in sorted order, a.txt first, so the second yield falls before
        // m/d/secret.txt is opened.
        view.onProcessEvents = [&](int call) {
            if (call == 2) {
                ASSERT_EQ(::rename((src + "/m/d").c_str(), (tmp / "moved-away").c_str()), 0);
                c.swap();
            }
        };
        markLog();
        view.eventRuns = 0;
        pass->timRun_Timer();

        EXPECT_EQ(whereIs("a.txt"), "done");
        // The folder that was listed kept its file untouched where the rename put it.
        EXPECT_EQ(readFile(tmp / "moved-away/secret.txt"), "listed");
        EXPECT_EQ(folderListing(elsewhere), std::vector<std::string>{"secret.txt"});
        EXPECT_EQ(readFile(elsewhere + "/secret.txt"), "private");
        struct stat st {};
        ASSERT_EQ(::stat((elsewhere + "/secret.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_FALSE(exists(dst + "/secret.txt.enc"));
        EXPECT_FALSE(exists(done + "/secret.txt"));
        EXPECT_FALSE(exists(reject + "/secret.txt"));
        // The open failure is reported with the system's missing-path text, then the listed path
        // is reported as not encrypted. The pass does not read from the link.
        EXPECT_TRUE(loggedInOrder({std::string(text::kEncryptLogEncrypting) + "secret.txt" + text::kEncryptLogFailed +
                                       text::kAesErrSourceOpen + "No such file or directory.",
                                   didNotEncrypt(src + "/m/d/secret.txt")}));

        // Cleanup returns the folders and the plain map to their starting state for the next case.
        fs::remove_all(tmp / "moved-away");
        fs::remove_all(src + "/m");
        fs::remove(done + "/a.txt");
        fs::remove(dst + "/a.txt.enc");
        plain.erase("a.txt");
    }
}

// Stopping while idle only switches the timer off. It sets label 2 and logs that single line.
TEST_F(ScanPassTest, ManualStopWhileIdleSwitchesTheTimerOff) {
    pass->TurnOnTimRun();
    EXPECT_EQ(view.lblMode, text::kModeAuto);
    pass->cmdStopDir_Click();
    EXPECT_FALSE(pass->timRun().enabled());
    EXPECT_EQ(view.label2(), text::kTimerStopped);
    EXPECT_EQ(logged(), std::vector<std::string>{text::kTimerStopped});
}

// Manual Start asks a Yes/No question that defaults to Yes and has no icon. Yes runs one full
// pass: the started line comes before the running line. Afterwards the timer is off, OnePass is
// cleared, and the mode shows stopped.
TEST_F(ScanPassTest, ManualStartYesRunsOneFullPassThenStops) {
    addPlain("a.txt", "a");
    addPlain("b.txt", "b");
    boxes.answer(Answer::Yes);

    pass->cmdStartDir_Click();

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, text::kOnePassQuestion);
    EXPECT_EQ(boxes.shown[0].title, text::kOnePassTitle);
    EXPECT_EQ(boxes.shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(boxes.shown[0].defaultButton, Answer::Yes);
    EXPECT_EQ(boxes.shown[0].icon, Icon::None);
    EXPECT_EQ(whereIs("a.txt"), "done");
    EXPECT_EQ(whereIs("b.txt"), "done");
    EXPECT_TRUE(loggedInOrder({std::string(text::kStartedAt) + "09:30:00", std::string(text::kRunningAt) + "09:30:00",
                               encrypted("b.txt"), paused()}));
    EXPECT_FALSE(pass->timRun().enabled());
    EXPECT_FALSE(ctx.flags.OnePass);
    pass->tmchkTimer_Timer();
    EXPECT_EQ(view.lblMode, text::kModeStopped);
}

TEST_F(ScanPassTest, AOnePassRunEndsAtItsFirstReject) {
    addPlain("a.txt", "a");
    addPlain("b.txt", "b");
    ctx.CurrentPassword = "p\xc3\xa4ss";
    boxes.answer(Answer::Yes);

    pass->cmdStartDir_Click();

    EXPECT_EQ(whereIs("a.txt"), "reject");
    EXPECT_EQ(whereIs("b.txt"), "source");
    EXPECT_TRUE(loggedInOrder({didNotEncrypt(src + "/a.txt"), text::kUserStoppedProcess, paused()}));
    EXPECT_FALSE(pass->timRun().enabled());
    EXPECT_FALSE(ctx.flags.OnePass);
}

TEST_F(ScanPassTest, ManualStartNoRunsContinuously) {
    addPlain("a.txt", "a");
    // The pending stop is cancelled when the run starts, so the pass completes.
    ctx.flags.StopRequested = true; // a pending stop is cancelled
    boxes.answer(Answer::No);

    // Answering No starts continuous running. The pass completes, the timer stays on, and
    // ContinuousStart is cleared afterwards.
    pass->cmdStartDir_Click();

    EXPECT_EQ(whereIs("a.txt"), "done");
    EXPECT_TRUE(pass->timRun().enabled());
    EXPECT_FALSE(ctx.flags.ContinuousStart);
    EXPECT_EQ(view.label2(), paused());
}

// The folder check comes before the one-pass question, so a blank reject folder shows no box and
// logs nothing.
TEST_F(ScanPassTest, ManualStartWithAFolderMissingAsksNothing) {
    ctx.settings.RejectFolder.clear();
    pass->cmdStartDir_Click();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(view.label2(), text::kFolderParametersMissing);
    EXPECT_FALSE(pass->timRun().enabled());
    EXPECT_TRUE(ctx.runLog.lines().empty());
}

// On the startup pass with RunAtStartup off, the pass logs only the user-stopped text, saves the
// settings, and switches off. It also clears FirstTick and StopRequested, which is why the next
// call runs a normal pass.
TEST_F(ScanPassTest, TheStartUpPassWithRunAtStartupOffStopsAtOnce) {
    addPlain("a.txt", "a");
    ctx.settings.RunAtStartup = false;
    pass->FirstTick = true;
    pass->timRun().setEnabled(true);

    pass->timRun_Timer();

    EXPECT_EQ(view.panel1(), text::kUserStoppedEncrypting);
    EXPECT_EQ(view.label2(), text::kUserStoppedEncrypting);
    EXPECT_EQ(view.caption(), text::kCaptionDoneEncrypting);
    EXPECT_EQ(logged(), std::vector<std::string>{text::kUserStoppedEncrypting});
    EXPECT_TRUE(exists(ctx.paths.ConfigPath)) << "the settings are saved";
    EXPECT_FALSE(pass->timRun().enabled());
    EXPECT_EQ(view.lblMode, text::kModeStopped);
    EXPECT_FALSE(pass->FirstTick);
    EXPECT_FALSE(ctx.flags.StopRequested);
    EXPECT_EQ(whereIs("a.txt"), "source");

    // The next start works normally.
    pass->timRun_Timer();
    EXPECT_EQ(whereIs("a.txt"), "done");
    EXPECT_TRUE(pass->timRun().enabled());
}

// A Manual Start answered No still meets the startup check while FirstTick is set, so nothing
// moves.
TEST_F(ScanPassTest, TheStartUpPassStartedByManualStartStillStops) {
    addPlain("a.txt", "a");
    ctx.settings.RunAtStartup = false;
    pass->FirstTick = true;
    boxes.answer(Answer::No);
    pass->cmdStartDir_Click();
    EXPECT_EQ(whereIs("a.txt"), "source");
    EXPECT_EQ(view.label2(), text::kUserStoppedEncrypting);
    EXPECT_FALSE(pass->timRun().enabled());
}

// The scan timer fires again while the pass yields. That second entry logs nothing, switches the
// timer off, and leaves InPass set. The interval it leaves equals the ScanInterval just set, 2 *
// 65535. The outer pass then finishes both files and re-enables the timer, logging one running
// line and one ending.
TEST_F(ScanPassTest, ASecondEntryDuringAPassReturnsAfterItsOpeningChecks) {
    addPlain("a.txt", "a");
    addPlain("b.txt", "b");
    view.onProcessEvents = [&](int call) {
        if (call == 1) {
            pass->timRun().setEnabled(true);
            ctx.settings.ScanInterval = 2 * 65535;
            const size_t linesBefore = ctx.runLog.size();
            pass->timRun().fire(); // a tick of the scan timer
            EXPECT_EQ(ctx.runLog.size(), linesBefore) << "the second entry logs nothing";
            EXPECT_FALSE(pass->timRun().enabled()) << "it switched the timer off";
            EXPECT_EQ(pass->timRun().interval(), 2 * 65535);
            EXPECT_TRUE(ctx.flags.InPass);
        }
    };
    pass->timRun_Timer();
    EXPECT_EQ(whereIs("a.txt"), "done");
    EXPECT_EQ(whereIs("b.txt"), "done");
    EXPECT_EQ(countLogged(std::string(text::kRunningAt) + "09:30:00"), 1);
    EXPECT_EQ(countLogged(paused()), 1);
    EXPECT_TRUE(pass->timRun().enabled());
}

TEST_F(ScanPassTest, ManualStartDuringAPassMakesItAOnePassRun) {
    addPlain("a.txt", "a");
    addPlain("b.txt", "b");
    // Manual Start answered Yes at the second yield turns the running pass into a one-pass run
    // instead of starting a second pass.
    view.onProcessEvents = [&](int call) {
        if (call == 2) {
            boxes.answer(Answer::Yes);
            pass->cmdStartDir_Click();
        }
    };
    pass->timRun_Timer();
    EXPECT_EQ(whereIs("a.txt"), "done");
    EXPECT_EQ(whereIs("b.txt"), "done");
    EXPECT_FALSE(pass->timRun().enabled()) << "the running pass became a one-pass run";
    EXPECT_EQ(countLogged(std::string(text::kRunningAt) + "09:30:00"), 1) << "no second pass ran";
}

TEST_F(ScanPassTest, AnExitWhileThePassYieldsEndsItBeforeTheNextFile) {
    addPlain("a.txt", "a");
    addPlain("b.txt", "b");
    // Setting EndRequested at the second yield ends the pass before b.txt. No ending line is
    // logged, the timer is off, and the wait pointer is cleared.
    view.onProcessEvents = [&](int call) {
        if (call == 2)
            ctx.flags.EndRequested = true;
    };
    pass->timRun_Timer();
    EXPECT_EQ(whereIs("a.txt"), "done");
    EXPECT_EQ(whereIs("b.txt"), "source");
    EXPECT_FALSE(wasLogged(paused()));
    EXPECT_FALSE(pass->timRun().enabled());
    EXPECT_FALSE(view.waitPointer);
}

// The active password changes while the pass yields, with keys for the old one derived ahead: the files
// after the change are encrypted under the new password, and none of them under the old one.
TEST_F(ScanPassTest, APasswordChangeDuringThePassTakesEffectAtTheNextFile) {
    const std::vector<std::string> names = {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt"};
    for (const auto& name : names)
        addPlain(name, "content of " + name);
    const std::string newPassword = "the new one";
    size_t keysAheadAtTheChange = 0;
    // The third yield comes after two files, so 1.txt and 2.txt use the old password and the rest
    // use the new one.
    view.onProcessEvents = [&](int call) {
        if (call != 3)
            return;
        keysAheadAtTheChange = aes::KeyPool::shared().keysHeld();
        setPasswordRecord(newPassword, true);
        // Reloading the current password is what moves the pass onto the new one.
        orvex::FindCurrentPassword(ctx); // as the password window does after an edit
    };
    pass->timRun_Timer();
    EXPECT_GT(keysAheadAtTheChange, 0u) << "keys for the old password were ready or being derived";
    EXPECT_EQ(ctx.CurrentPassword, newPassword);

    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_EQ(whereIs(names[i]), "done");
        const std::string enc = dst + "/" + names[i] + ".enc";
        const bool afterTheChange = i >= 2;
        const std::string other = afterTheChange ? std::string(kPassword) : newPassword;
        // encPasswords records which password each output was made with.
        encPasswords[enc] = afterTheChange ? newPassword : std::string(kPassword);
        const auto wrong = opensslDecrypt(enc, tmp / "wrong", other);
        // A wrong password can still pass the padding check by chance, so a zero exit code alone
        // proves nothing. The check accepts either a failed decryption or output that differs from
        // the original.
        EXPECT_TRUE(wrong.exitCode != 0 || readFile(tmp / "wrong") != plain[names[i]]);
        fs::remove(tmp / "wrong");
    }
}

// An exception raised while a.txt is shown is logged with the path and message, then as a failed
// encryption. a.txt stays in the source rather than going to reject, and b.txt is still processed,
// so the total is 1.
TEST_F(ScanPassTest, AnUnexpectedErrorInAFileIsThatFilesFailure) {
    addPlain("a.txt", "a");
    addPlain("b.txt", "b");
    view.onFileShown = [](const std::string& name) {
        if (name == "a.txt")
            throw std::runtime_error("disk on fire");
    };
    pass->timRun_Timer();
    EXPECT_EQ(whereIs("a.txt"), "source") << "left for the next pass";
    EXPECT_EQ(whereIs("b.txt"), "done");
    EXPECT_TRUE(loggedInOrder({std::string(text::kUnexpectedErrorFor) + src + "/a.txt: disk on fire",
                               didNotEncrypt(src + "/a.txt"), encrypted("b.txt"), paused()}));
    EXPECT_EQ(pass->TotalProcessThisSession, 1);
}

TEST_F(ScanPassTest, AnUnexpectedErrorOutsideAFileLeavesNoFlagSet) {
    addPlain("a.txt", "a");
    // Every yield throws, so the error escapes the per-file handling. It is logged as a scan
    // error, and the pass still clears StopRequested and the wait pointer.
    view.onProcessEvents = [](int) { throw std::runtime_error("handler failed"); };
    pass->timRun_Timer();
    EXPECT_TRUE(wasLogged(std::string(text::kUnexpectedScanError) + "handler failed"));
    EXPECT_EQ(whereIs("a.txt"), "source");
    EXPECT_FALSE(ctx.flags.StopRequested);
    EXPECT_FALSE(view.waitPointer);
}

// With logging off, lines still reach the run log in memory, but the day file is never created.
TEST_F(ScanPassTest, LoggingOffKeepsTheDayFileUnwritten) {
    ctx.settings.LoggingOff = true;
    addPlain("a.txt", "a");
    pass->timRun_Timer();
    EXPECT_EQ(whereIs("a.txt"), "done");
    EXPECT_TRUE(wasLogged(paused()));
    EXPECT_FALSE(exists(data + "/Daily Activity Logs/20260314 Activity.Log"));
}

// While the day's log cannot be written, panel 1 tells why again at the end of every pass, after the
// pass's own ending text; once the log can be written, the ending text stays.
TEST_F(ScanPassTest, WhileTheDayLogCannotBeWrittenEveryPassEndsBySayingSo) {
    const std::string logs = data + "/Daily Activity Logs";
    fs::remove_all(logs);
    // A regular file at the log folder's path makes every day-file write fail with the
    // not-a-directory reason.
    writeFile(logs, "in the way"); // permission bits do not stop root; a file in the way does
    const std::string failure = std::string(text::kDayLogNotWritten) + logs +
                                "/20260314 Activity.Log: " + "Not a directory." + text::kDayLogLinesKept;

    addPlain("a.txt", "a");
    pass->timRun_Timer();
    EXPECT_EQ(whereIs("a.txt"), "done");
    ASSERT_GE(view.panel1History.size(), 2u);
    // The ending text is second-to-last in the history, and the failure text follows it.
    EXPECT_EQ(view.panel1History[view.panel1History.size() - 2], paused());
    EXPECT_EQ(view.panel1(), failure);

    // Again after a pass that finds nothing, and after one that was stopped.
    view.panel1History.clear();
    pass->timRun_Timer();
    // A pass that finds nothing shows exactly three panel texts: no records, the ending, then the
    // failure.
    EXPECT_EQ(view.panel1History, (std::vector<std::string>{text::kNoRecordsThisPass, paused(), failure}));
    addPlain("b.txt", "b");
    ctx.flags.StopRequested = true;
    pass->timRun_Timer();
    EXPECT_EQ(whereIs("b.txt"), "source");
    // A stopped pass also ends with the failure text after its user-stopped text.
    EXPECT_EQ(view.panel1History.back(), failure);
    EXPECT_NE(std::find(view.panel1History.begin(), view.panel1History.end(), text::kUserStoppedEncrypting),
              view.panel1History.end());

    // Logging off: nothing is written, so nothing fails.
    ctx.settings.LoggingOff = true;
    pass->timRun_Timer();
    EXPECT_EQ(view.panel1(), paused());

    ctx.settings.LoggingOff = false;
    // Once the file is removed, the folder and day file can be written again. The day file then
    // holds lines from earlier passes, such as a.txt's encryption.
    fs::remove(logs);
    pass->timRun_Timer();
    EXPECT_EQ(view.panel1(), paused());
    EXPECT_EQ(whereIs("b.txt"), "done");
    EXPECT_NE(readFile(logs + "/20260314 Activity.Log").find(encrypted("a.txt")), std::string::npos);
}

// The mode follows the timer first. With the timer on it reads auto whether or not a pass runs.
// With the timer off it reads running during a pass and stopped otherwise, and only the stopped
// case shows Start. Stop is always shown opposite to Start.
TEST_F(ScanPassTest, ModeDisplayAndTheTimerSwitches) {
    struct Case {
        bool timerOn, passRunning;
        const char* mode;
        bool startVisible;
    };
    for (const Case& c : {Case{true, false, text::kModeAuto, false}, Case{true, true, text::kModeAuto, false},
                          Case{false, false, text::kModeStopped, true}, Case{false, true, text::kModeRunning, false}}) {
        pass->timRun().setEnabled(c.timerOn);
        ctx.flags.PassRunning = c.passRunning;
        // The label is preset to text no case produces, so each case proves that the tick wrote
        // it.
        view.lblMode = "SCANNING";
        pass->tmchkTimer_Timer();
        EXPECT_EQ(view.lblMode, c.mode);
        EXPECT_EQ(view.startVisible, c.startVisible);
        EXPECT_EQ(view.stopVisible, !c.startVisible);
    }
    ctx.flags.PassRunning = false;
    // TurnOnTimRun and TurnOffTimRun update the mode label as well as the timer.
    pass->TurnOnTimRun();
    EXPECT_TRUE(pass->timRun().enabled());
    EXPECT_EQ(view.lblMode, text::kModeAuto);
    pass->TurnOffTimRun();
    EXPECT_FALSE(pass->timRun().enabled());
    EXPECT_EQ(view.lblMode, text::kModeStopped);
}

// Mode 0440 becomes 0640: only the owner-write bit 0200 is added, and the group and other bits are
// unchanged. A missing path and a directory both return false.
TEST_F(ScanPassTest, ClearFileAttributesMakesTheFileWritableForItsOwner) {
    addPlain("ro.txt", "ro");
    const std::string p = src + "/ro.txt";
    ::chmod(p.c_str(), 0440);
    EXPECT_TRUE(pass->ClearFileAttributes(p));
    EXPECT_EQ(modeOf(p) & 0777, 0640u);
    EXPECT_FALSE(pass->ClearFileAttributes(src + "/missing.txt"));
    EXPECT_FALSE(pass->ClearFileAttributes(src));
}

// "Overwrite Existing Files" off: another program opens p.txt and writes to it while the question about its
// earlier output is open. Once both questions are answered Yes the file is found being written and left for
// a later pass, as the check before the file leaves it; when the writer has finished, a pass takes all it
// wrote, and the output and the done file hold the same.
TEST_F(ScanPassTest, AFileAWriterOpensWhileAQuestionIsOpenWaitsForALaterPass) {
    addPlain("p.txt", "as listed");
    addEncrypted(dst + "/p.txt.enc", "an earlier p.txt");
    writeFile(done + "/p.txt", "an earlier p.txt");
    int writer = -1;
    // While the overwrite question is open, the writer truncates p.txt and writes its first 10
    // bytes.
    boxes.duringNextBox([&] {
        writer = ::open((src + "/p.txt").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_EQ(::write(writer, "NEW-PART1 ", 10), 10);
    });
    boxes.answer(Answer::Yes);

    pass->timRun_Timer();
    EXPECT_EQ(boxes.shown.size(), 1u);
    // After the answer, p.txt is found still being written and is skipped. The earlier output and
    // the done copy keep their content, and nothing counts.
    EXPECT_TRUE(wasLogged(text::kStillBeingWritten + src + "/p.txt"));
    EXPECT_FALSE(wasLogged(encrypted("p.txt")));
    EXPECT_EQ(pass->TotalProcessThisSession, 0);
    EXPECT_EQ(opensslDecrypt(dst + "/p.txt.enc", tmp / "out", password).exitCode, 0);
    EXPECT_EQ(readFile(tmp / "out"), "an earlier p.txt");
    EXPECT_EQ(readFile(done + "/p.txt"), "an earlier p.txt");

    // The writer finishes: 10 + 13 bytes give the 23-byte content recorded in plain.
    ASSERT_EQ(::write(writer, "NEW-PART2-END", 13), 13);
    ::close(writer);
    plain["p.txt"] = "NEW-PART1 NEW-PART2-END";
    encOriginals.erase(dst + "/p.txt.enc"); // the next pass replaces it
    markLog();
    boxes.answer(Answer::Yes);
    // Two answers are queued for the two questions this pass asks. With the one from the first
    // pass, three boxes were shown in all.
    boxes.answer(Answer::Yes);
    pass->timRun_Timer();
    EXPECT_EQ(boxes.shown.size(), 3u);
    EXPECT_FALSE(wasLogged(text::kStillBeingWritten + src + "/p.txt"));
    EXPECT_TRUE(wasLogged(encrypted("p.txt")));
    EXPECT_EQ(whereIs("p.txt"), "done");
    EXPECT_EQ(readFile(done + "/p.txt"), "NEW-PART1 NEW-PART2-END");
    EXPECT_EQ(opensslDecrypt(dst + "/p.txt.enc", tmp / "out", password).exitCode, 0);
    EXPECT_EQ(readFile(tmp / "out"), "NEW-PART1 NEW-PART2-END");
    EXPECT_EQ(pass->TotalProcessThisSession, 1);
}

// "Overwrite Existing Files" and "Include Sub Directories" on, and a done folder nothing can move into:
// IMG_0001.JPG and cam2/IMG_0001.JPG stay in the source folder pass after pass, and no output made for them
// piles up in the destination folder.
TEST_F(ScanPassTest, OriginalsThatCannotLeaveTheSourcePileUpNoOutputs) {
    ctx.settings.IncludeSubfolders = true;
    ctx.settings.OverwriteFiles = true;
    addPlain("IMG_0001.JPG", "first camera");
    addPlain("cam2/IMG_0001.JPG", "second camera");
    // ImmutableFolder tries to make the done folder unchangeable. Where that cannot be done, the
    // test is skipped.
    ImmutableFolder frozen(done);
    if (!frozen.made)
        GTEST_SKIP() << "cannot make a folder immutable here";

    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        markLog();
        pass->timRun_Timer();
        EXPECT_TRUE(folderListing(dst).empty());
        EXPECT_EQ(whereIs("IMG_0001.JPG"), "source");
        EXPECT_EQ(whereIs("cam2/IMG_0001.JPG"), "source");
        // The removal line for IMG_0001.JPG.enc appears exactly twice in each pass's lines,
        // matching the two same-named originals.
        EXPECT_EQ(countLogged(std::string(text::kEncryptOutputRemovedAgain) + dst + "/IMG_0001.JPG.enc"), 2);
    }
}

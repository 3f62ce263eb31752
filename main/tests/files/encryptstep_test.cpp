#include "core/base/context.h"
#include "core/base/pathhelpers.h"
#include "core/files/encryptstep.h"
#include "core/files/filetexts.h"
#include "core/files/toolbox.h"
#include "platform/fakes/fakes.h"
#include "testing/tempdir.h"
#include "tests/support/fakecontext.h"
#include "tests/support/peers.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvex;
using orvex::test::exists;
using orvex::test::readFile;
using orvex::test::TempDir;
using orvex::test::writeFile;

namespace {

constexpr char kPassword[] = "pass word";
constexpr char kStamp[] = "2026-03-14 09:30:00 ";
constexpr char kStamped[] = "20260314 093000_"; // the fake clock's time in a time-stamped name
const std::string kCrLf = "\r\n";

struct EncryptStep : orvex::test::FakeServices, ::testing::Test {
    orvex::test::FakeStatusView view;
    orvex::test::RecordingLogWriter writer{ctx};
    TempDir dir;
    std::string src = dir / "src", dst = dir / "dst", done = dir / "done", reject = dir / "reject";

    void SetUp() override {
        for (const auto& f : {src, dst, done, reject})
            orvex::test::makeDir(f);
        ctx.services.view = &view;
        ctx.services.logWriter = &writer;
        ctx.settings.SourceFolder = src;
        ctx.settings.DestinationFolder = dst;
        ctx.settings.DoneFolder = done;
        ctx.settings.RejectFolder = reject;
        ctx.flags.RejectFlag = true; // cleared on entry
    }

    bool encrypt(const std::string& name, const std::string& password = kPassword) {
        return EncryptFile(ctx, src + "/" + name, password, dst, done);
    }
    // The same, as one file of the pass whose outputs `thisPass` holds.
    bool encryptInPass(const std::string& name) {
        return EncryptFile(ctx, src + "/" + name, kPassword, dst, done, &thisPass);
    }
    OutputsThisPass thisPass;

    // What the .enc file decrypts to with the openssl command; "<fails>" when it does not.
    std::string decrypted(const std::string& encPath) {
        const auto r = orvex::test::opensslDecrypt(encPath, dir / "decrypted", kPassword);
        return r.exitCode == 0 ? readFile(dir / "decrypted") : "<fails>";
    }

    std::vector<std::string> logged() const {
        std::vector<std::string> out;
        for (const auto& line : ctx.runLog.lines())
            out.push_back(line.substr(0, std::string(kStamp).size()) == kStamp ? line.substr(strlen(kStamp))
                                                                               : "<no stamp> " + line);
        return out;
    }

    std::string failedLine(const std::string& name, const std::string& why = "") const {
        return text::kEncryptLogEncrypting + name + text::kEncryptLogFailed + why;
    }
    static std::string successLine(const std::string& name) {
        return text::kEncryptLogEncrypted + name + text::kEncryptLogSuccessful;
    }
    // The success line of a file whose output went in beside one this pass wrote, as `besideName`.enc.
    static std::string successBesideLine(const std::string& name, const std::string& besideName) {
        return successLine(name) + "saved as " + besideName + ".enc; " + name +
               ".enc holds another file of that name, encrypted earlier in this pass.";
    }
    // The file stays in the source folder and its new output `name`.enc goes again.
    std::string outputRemovedLine(const std::string& name) const {
        return text::kEncryptOutputRemovedAgain + dst + "/" + name + ".enc";
    }
    std::string outputExistsPanel(const std::string& name) const {
        return text::kEncryptEncryptingFile + src + "/" + name + text::kEncryptExistsPanelEnd;
    }
    std::string doneExistsPanel(const std::string& name) const {
        return text::kEncryptMovingOriginalFile + done + "/" + name + text::kEncryptExistsPanelEnd;
    }
    // "File <path> File exists rename file to <stamp>_<name>": the original goes in beside its namesake.
    std::string stampedPanel(const std::string& relative, const std::string& number = "") const {
        return "File " + src + "/" + relative + " File exists rename file to " + kStamped + number +
               GetFileNameFromPath(relative);
    }
    // "File <done>/<name> File exists rename file to <stamp>_<name>": the earlier original moves aside.
    std::string asidePanel(const std::string& name, const std::string& number = "") const {
        return "File " + done + "/" + name + " File exists rename file to " + kStamped + number + name;
    }
    std::string outputQuestion(const std::string& name) const {
        return " Encrypting file " + kCrLf + src + "/" + name + " already exists in the folder " + dst + "." + kCrLf +
               kCrLf + "Do you want to overwrite this file?" + kCrLf + "If No Files will be moved to the folder " +
               reject + " !";
    }
    std::string doneQuestion(const std::string& name) const {
        return " The orginal file  " + src + "/" + name + " already exists in the folder " + done + "!." + kCrLf +
               kCrLf + "Do you want to overwrite this file?" + kCrLf + "If No Files will be moved to the folder " +
               reject + " !";
    }

    // The output question, then the done-folder question, for the file `name`.
    void expectBothQuestions(const std::string& name) const {
        ASSERT_EQ(boxes.shown.size(), 2u);
        expectOverwriteBox(0, outputQuestion(name));
        expectOverwriteBox(1, doneQuestion(name));
    }

    void expectOverwriteBox(size_t i, const std::string& text) const {
        ASSERT_LT(i, boxes.shown.size());
        const auto& box = boxes.shown[i];
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.title, "Overwrite Files");
        EXPECT_EQ(box.buttons, Buttons::YesNo);
        EXPECT_EQ(box.defaultButton, Answer::No);
        EXPECT_EQ(box.icon, Icon::None);
    }
};

} // namespace

TEST_F(EncryptStep, EncryptsAndMovesThePlainFileIntoTheDoneFolder) {
    writeFile(src + "/a.txt", "alpha");
    EXPECT_TRUE(encrypt("a.txt"));
    EXPECT_FALSE(ctx.flags.RejectFlag);
    EXPECT_EQ(decrypted(dst + "/a.txt.enc"), "alpha");
    EXPECT_EQ(readFile(done + "/a.txt"), "alpha");
    EXPECT_FALSE(exists(src + "/a.txt"));
    EXPECT_EQ(logged(), std::vector<std::string>{successLine("a.txt")});
    EXPECT_EQ(writer.writes, 1);
    EXPECT_TRUE(boxes.shown.empty());

    ctx.settings.LoggingOff = true;
    writeFile(src + "/b", "beta");
    EXPECT_TRUE(encrypt("b"));
    EXPECT_EQ(writer.writes, 1) << "the log file is not rewritten while logging is off";
    EXPECT_EQ(logged().back(), successLine("b"));
}

TEST_F(EncryptStep, ExistingOutputAnsweredNoGoesToRejectAndKeepsTheOldOutput) {
    writeFile(src + "/a.txt", "new");
    writeFile(dst + "/a.txt.enc", "earlier output");
    boxes.answer(Answer::No);
    EXPECT_FALSE(encrypt("a.txt"));
    EXPECT_TRUE(ctx.flags.RejectFlag);
    expectOverwriteBox(0, outputQuestion("a.txt"));
    EXPECT_EQ(view.panel, outputExistsPanel("a.txt"));
    EXPECT_EQ(logged(), (std::vector<std::string>{outputExistsPanel("a.txt"), failedLine("a.txt")}));
    EXPECT_EQ(writer.writes, 1);
    EXPECT_EQ(readFile(dst + "/a.txt.enc"), "earlier output");
    EXPECT_EQ(readFile(src + "/a.txt"), "new");
}

// "Yes" to both questions replaces the output; the new original takes its name in the done folder, so the
// two pair by name, and the earlier one moves aside to the time-stamped name.
TEST_F(EncryptStep, BothQuestionsAnsweredYesReplaceTheOutputAndMoveTheEarlierOriginalAside) {
    writeFile(src + "/a.txt", "new");
    writeFile(dst + "/a.txt.enc", "earlier output");
    writeFile(done + "/a.txt", "earlier original");
    boxes.answer(Answer::Yes);
    boxes.answer(Answer::Yes);
    EXPECT_TRUE(encrypt("a.txt"));
    EXPECT_FALSE(ctx.flags.RejectFlag);
    expectBothQuestions("a.txt");
    EXPECT_EQ(logged(), (std::vector<std::string>{outputExistsPanel("a.txt"), failedLine("a.txt"), successLine("a.txt"),
                                                  doneExistsPanel("a.txt"), failedLine("a.txt"), asidePanel("a.txt")}));
    EXPECT_EQ(writer.writes, 3);
    EXPECT_EQ(decrypted(dst + "/a.txt.enc"), "new");
    EXPECT_EQ(readFile(done + "/a.txt"), "new");
    EXPECT_EQ(readFile(done + "/" + kStamped + "a.txt"), "earlier original");
    EXPECT_FALSE(exists(src + "/a.txt"));
}

TEST_F(EncryptStep, DoneFileAnsweredNoKeepsTheOutputAndRejectsThePlainFile) {
    writeFile(src + "/a.txt", "new");
    writeFile(done + "/a.txt", "earlier original");
    boxes.answer(Answer::No);
    EXPECT_TRUE(encrypt("a.txt"));
    EXPECT_TRUE(ctx.flags.RejectFlag);
    expectOverwriteBox(0, doneQuestion("a.txt"));
    EXPECT_EQ(view.panel, doneExistsPanel("a.txt"));
    EXPECT_EQ(logged(),
              (std::vector<std::string>{successLine("a.txt"), doneExistsPanel("a.txt"), failedLine("a.txt")}));
    EXPECT_EQ(writer.writes, 2);
    EXPECT_EQ(decrypted(dst + "/a.txt.enc"), "new");
    EXPECT_EQ(readFile(done + "/a.txt"), "earlier original");
    EXPECT_EQ(readFile(src + "/a.txt"), "new");
}

// Same-named files of subfolders met in separate passes, with "Overwrite Existing Files" on: each replaces
// the output of the earlier pass without asking and takes the plain name in the done folder beside it;
// every earlier original is kept there, moved aside under a time-stamped name.
TEST_F(EncryptStep, OverwriteOnReplacesTheOutputAndMovesEarlierOriginalsAside) {
    ctx.settings.OverwriteFiles = true;
    for (const char* project : {"projA", "projB", "projC"}) {
        orvex::test::makeDir(src + "/" + project);
        writeFile(src + "/" + project + "/report.txt", project);
        EXPECT_TRUE(encrypt(std::string(project) + "/report.txt"));
        EXPECT_FALSE(ctx.flags.RejectFlag);
        EXPECT_FALSE(exists(src + "/" + project + "/report.txt"));
    }
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(decrypted(dst + "/report.txt.enc"), "projC");
    EXPECT_EQ(readFile(done + "/report.txt"), "projC");
    EXPECT_EQ(readFile(done + "/" + kStamped + "report.txt"), "projA");
    EXPECT_EQ(readFile(done + "/" + kStamped + "2_report.txt"), "projB");
    EXPECT_EQ(logged(),
              (std::vector<std::string>{successLine("report.txt"), successLine("report.txt"), asidePanel("report.txt"),
                                        successLine("report.txt"), asidePanel("report.txt", "2_")}));
}

TEST_F(EncryptStep, KeepingBothOriginalsOnAnotherFileSystem) {
    QTemporaryDir shm(QStringLiteral("/dev/shm/orvex-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(src.c_str(), &a), 0);
    ASSERT_EQ(::stat(shm.path().toStdString().c_str(), &b), 0);
    if (a.st_dev == b.st_dev)
        GTEST_SKIP() << "/dev/shm is on the same file system";
    const std::string otherDone = shm.path().toStdString();
    ctx.settings.OverwriteFiles = true;
    writeFile(src + "/a.txt", "new");
    writeFile(otherDone + "/a.txt", "earlier original");
    EXPECT_TRUE(EncryptFile(ctx, src + "/a.txt", kPassword, dst, otherDone));
    EXPECT_FALSE(ctx.flags.RejectFlag);
    EXPECT_EQ(readFile(otherDone + "/a.txt"), "new");
    EXPECT_EQ(readFile(otherDone + "/" + kStamped + "a.txt"), "earlier original");
    EXPECT_FALSE(exists(src + "/a.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(otherDone), {}), 2);
}

// When the plain file cannot go into the done folder, every file stays whole where it was, and the line
// gives the system's reason. The output made for it, which replaced nothing, goes again.
TEST_F(EncryptStep, AFailedMoveKeepsEveryFile) {
    ctx.settings.OverwriteFiles = true;
    writeFile(src + "/a.txt", "new");
    writeFile(done + "/a.txt", "earlier original");
    if (orvex::test::runCommand({"chattr", "+i", done}).exitCode != 0)
        GTEST_SKIP() << "cannot make a folder immutable here";
    const bool result = encrypt("a.txt");
    orvex::test::runCommand({"chattr", "-i", done});
    EXPECT_TRUE(result);
    EXPECT_FALSE(ctx.flags.RejectFlag);
    EXPECT_EQ(readFile(done + "/a.txt"), "earlier original");
    EXPECT_EQ(readFile(src + "/a.txt"), "new");
    const std::string panel =
        std::string("File ") + src + "/a.txt did not move to done folder! Operation not permitted.";
    EXPECT_EQ(view.panel, panel);
    EXPECT_EQ(logged(),
              (std::vector<std::string>{successLine("a.txt"), asidePanel("a.txt"), panel, outputRemovedLine("a.txt")}));
    EXPECT_EQ(writer.writes, 2);
    EXPECT_TRUE(orvex::test::folderListing(dst).empty());
}

// The earlier original moves aside only for a new one that takes its name: when the plain file is gone by
// the time of its move, the earlier one is back under its own name and nothing else is in the done folder.
TEST_F(EncryptStep, AnEarlierOriginalStaysUnderItsNameWhenTheNewOneCannotTakeIt) {
    writeFile(src + "/a.txt", "new");
    writeFile(done + "/a.txt", "earlier original");
    boxes.duringNextBox([&] { ::unlink((src + "/a.txt").c_str()); });
    boxes.answer(Answer::Yes);
    EXPECT_TRUE(encrypt("a.txt"));
    EXPECT_FALSE(ctx.flags.RejectFlag);
    EXPECT_EQ(orvex::test::folderListing(done), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(readFile(done + "/a.txt"), "earlier original");
    EXPECT_EQ(view.panel, "File " + src + "/a.txt did not move to done folder! No such file or directory.");
}

// The earlier original of the done folder goes while the question about it is open. Once the answer is Yes,
// the file moves in under its own name as if there had been none, and nothing is said to move aside.
TEST_F(EncryptStep, AnEarlierOriginalGoneWhileItsQuestionIsOpenLeavesItsNameFree) {
    writeFile(src + "/a.txt", "new");
    writeFile(done + "/a.txt", "earlier original");
    boxes.duringNextBox([&] { ::unlink((done + "/a.txt").c_str()); });
    boxes.answer(Answer::Yes);
    EXPECT_TRUE(encrypt("a.txt"));
    EXPECT_FALSE(ctx.flags.RejectFlag);
    expectOverwriteBox(0, doneQuestion("a.txt"));
    EXPECT_EQ(logged(),
              (std::vector<std::string>{successLine("a.txt"), doneExistsPanel("a.txt"), failedLine("a.txt")}));
    EXPECT_EQ(decrypted(dst + "/a.txt.enc"), "new");
    EXPECT_EQ(orvex::test::folderListing(done), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(readFile(done + "/a.txt"), "new");
    EXPECT_FALSE(exists(src + "/a.txt"));
}

TEST_F(EncryptStep, AFailedMoveIntoTheDoneFolderLeavesTheRejectFlagClear) {
    writeFile(src + "/a.txt", "new");
    EXPECT_TRUE(EncryptFile(ctx, src + "/a.txt", kPassword, dst, dir / "no-such-folder"));
    EXPECT_FALSE(ctx.flags.RejectFlag);
    // The line gives the system's reason.
    const std::string panel =
        std::string("File ") + src + "/a.txt did not move to done folder! No such file or directory.";
    EXPECT_EQ(logged(), (std::vector<std::string>{successLine("a.txt"), panel, outputRemovedLine("a.txt")}));
    EXPECT_EQ(readFile(src + "/a.txt"), "new");
    EXPECT_TRUE(orvex::test::folderListing(dst).empty());
}

TEST_F(EncryptStep, FailedEncryptionsAreRejectedAndKeepEveryFile) {
    struct Case {
        const char* what;
        std::string name, password, error;
    };
    const std::string longName(252, 'n');
    const Case cases[] = {
        {"empty password", "a.txt", "", text::kAesErrEmptyKey},
        {"password outside ASCII", "a.txt", "caf\xc3\xa9-secret", text::kAesErrKeyNotAscii},
        {"name too long for .enc", longName, kPassword, text::kAesErrTargetName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.runLog = RunLog();
        writer.writes = 0;
        writeFile(src + "/" + c.name, "plain");
        EXPECT_FALSE(encrypt(c.name, c.password));
        EXPECT_TRUE(ctx.flags.RejectFlag);
        EXPECT_EQ(logged(), std::vector<std::string>{failedLine(c.name, c.error)});
        EXPECT_EQ(writer.writes, 1);
        EXPECT_EQ(readFile(src + "/" + c.name), "plain");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dst), {}), 0);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(done), {}), 0);
        ::unlink((src + "/" + c.name).c_str());
    }
    for (const auto& line : ctx.runLog.lines())
        EXPECT_EQ(line.find("secret"), std::string::npos);
}

// The existing output is not deleted before the new one exists: when the encryption then fails, it stays.
TEST_F(EncryptStep, AnAgreedOverwriteThatFailsKeepsTheOldOutput) {
    writeFile(src + "/a.txt", "new");
    writeFile(dst + "/a.txt.enc", "earlier output");
    boxes.answer(Answer::Yes);
    EXPECT_FALSE(encrypt("a.txt", ""));
    EXPECT_TRUE(ctx.flags.RejectFlag);
    EXPECT_EQ(logged().back(), failedLine("a.txt", text::kAesErrEmptyKey));
    EXPECT_EQ(readFile(dst + "/a.txt.enc"), "earlier output");
    EXPECT_EQ(readFile(src + "/a.txt"), "new");
}

TEST_F(EncryptStep, ADoneFolderThatIsTheSourceFolderNeverLosesTheFile) {
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite);
        ctx.settings.OverwriteFiles = overwrite;
        ctx.runLog = RunLog();
        writeFile(src + "/a.txt", "only copy");
        EXPECT_TRUE(EncryptFile(ctx, src + "/a.txt", kPassword, dst, src));
        EXPECT_TRUE(ctx.flags.RejectFlag) << "the file goes to the reject folder instead";
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(readFile(src + "/a.txt"), "only copy");
        EXPECT_EQ(decrypted(dst + "/a.txt.enc"), "only copy");
        EXPECT_EQ(logged(),
                  (std::vector<std::string>{successLine("a.txt"), failedLine("a.txt", text::kEncryptDoneIsTheFile)}));
        ::unlink((dst + "/a.txt.enc").c_str());
    }
}

TEST_F(EncryptStep, AnOutputThatIsAHardLinkOfThePlainFileIsLeftAlone) {
    ctx.settings.OverwriteFiles = true;
    writeFile(src + "/a.txt", "plain");
    ASSERT_EQ(::link((src + "/a.txt").c_str(), (dst + "/a.txt.enc").c_str()), 0);
    EXPECT_FALSE(encrypt("a.txt"));
    EXPECT_TRUE(ctx.flags.RejectFlag);
    EXPECT_EQ(logged(), std::vector<std::string>{failedLine("a.txt", text::kEncryptOutputIsTheFile)});
    EXPECT_EQ(readFile(src + "/a.txt"), "plain");
    EXPECT_EQ(readFile(dst + "/a.txt.enc"), "plain");
}

// The plain file is changed, or replaced by a file of the same size and time, while the done-folder
// question is open: what was moved into the done folder is not what was encrypted, so it goes back to the
// source folder for the next pass and the output made from the old content is dropped.
TEST_F(EncryptStep, AFileChangedBeforeItsMoveGoesBackForTheNextPass) {
    const std::string path = src + "/a.txt";
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"appended",
         [&] {
             const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
             ASSERT_EQ(::write(fd, " and more", 9), 9);
             ::close(fd);
         }},
        {"replaced, same size and time",
         [&] {
             struct stat st {};
             ASSERT_EQ(::stat(path.c_str(), &st), 0);
             writeFile(dir / "other", "FIRST");
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "other").c_str(), times, 0), 0);
             ASSERT_EQ(::rename((dir / "other").c_str(), path.c_str()), 0);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        ctx.runLog = RunLog();
        writeFile(path, "first");
        writeFile(done + "/a.txt", "earlier original");
        boxes.duringNextBox(change);
        boxes.answer(Answer::Yes);
        EXPECT_FALSE(encrypt("a.txt"));
        EXPECT_FALSE(ctx.flags.RejectFlag);
        EXPECT_EQ(logged().back(),
                  failedLine("a.txt", text::kEncryptChangedWentBack + path + text::kEncryptForNextPass));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(done), {}), 1);
        EXPECT_EQ(readFile(done + "/a.txt"), "earlier original");
        EXPECT_FALSE(exists(dst + "/a.txt.enc"));
        const std::string changed = readFile(path);
        EXPECT_NE(changed, "first");

        // The next pass takes it whole.
        boxes.answer(Answer::Yes);
        EXPECT_TRUE(encrypt("a.txt"));
        EXPECT_EQ(decrypted(dst + "/a.txt.enc"), changed);
        EXPECT_EQ(readFile(done + "/a.txt"), changed);
        EXPECT_EQ(readFile(done + "/" + kStamped + "a.txt"), "earlier original");
        ::unlink((done + "/" + kStamped + "a.txt").c_str());
        ::unlink((dst + "/a.txt.enc").c_str());
    }
}

// Same-named files of three subfolders in one pass, "Overwrite Existing Files" on: the first replaces the
// output an earlier pass left, as the option says; the others never replace an output of this pass: each
// one's output and original take the same time-stamped name, numbered as in the done folder.
TEST_F(EncryptStep, WithinOnePassAnOutputOfThePassIsNeverReplaced) {
    ctx.settings.OverwriteFiles = true;
    writeFile(dst + "/report.txt.enc", "an earlier pass's output");
    for (const char* project : {"projA", "projB", "projC"}) {
        orvex::test::makeDir(src + "/" + project);
        writeFile(src + "/" + project + "/report.txt", project);
        EXPECT_TRUE(encryptInPass(std::string(project) + "/report.txt"));
        EXPECT_FALSE(ctx.flags.RejectFlag);
    }
    EXPECT_TRUE(boxes.shown.empty());
    const std::string b = std::string(kStamped) + "report.txt", c = std::string(kStamped) + "2_report.txt";
    EXPECT_EQ(decrypted(dst + "/report.txt.enc"), "projA");
    EXPECT_EQ(decrypted(dst + "/" + b + ".enc"), "projB");
    EXPECT_EQ(decrypted(dst + "/" + c + ".enc"), "projC");
    EXPECT_EQ(readFile(done + "/report.txt"), "projA");
    EXPECT_EQ(readFile(done + "/" + b), "projB");
    EXPECT_EQ(readFile(done + "/" + c), "projC");
    EXPECT_EQ(orvex::test::folderListing(dst).size(), 3u);
    EXPECT_EQ(thisPass, (OutputsThisPass{dst + "/report.txt.enc", dst + "/" + b + ".enc", dst + "/" + c + ".enc"}));
    EXPECT_EQ(logged(), (std::vector<std::string>{successLine("report.txt"), successBesideLine("report.txt", b),
                                                  stampedPanel("projB/report.txt"), successBesideLine("report.txt", c),
                                                  stampedPanel("projC/report.txt", "2_")}));
}

// With "Overwrite Existing Files" off, a name this pass itself used raises no question, since nothing
// would be overwritten: the second file goes in beside the first, output and original alike.
TEST_F(EncryptStep, WithinOnePassANameThePassUsedRaisesNoQuestion) {
    for (const char* camera : {"cam1", "cam2"}) {
        orvex::test::makeDir(src + "/" + camera);
        writeFile(src + "/" + camera + "/IMG_0001.JPG", camera);
    }
    EXPECT_TRUE(encryptInPass("cam1/IMG_0001.JPG"));
    EXPECT_TRUE(encryptInPass("cam2/IMG_0001.JPG"));
    EXPECT_FALSE(ctx.flags.RejectFlag);
    EXPECT_TRUE(boxes.shown.empty());
    const std::string stamped = std::string(kStamped) + "IMG_0001.JPG";
    EXPECT_EQ(decrypted(dst + "/IMG_0001.JPG.enc"), "cam1");
    EXPECT_EQ(decrypted(dst + "/" + stamped + ".enc"), "cam2");
    EXPECT_EQ(readFile(done + "/IMG_0001.JPG"), "cam1");
    EXPECT_EQ(readFile(done + "/" + stamped), "cam2");
    EXPECT_EQ(logged(),
              (std::vector<std::string>{successLine("IMG_0001.JPG"), successBesideLine("IMG_0001.JPG", stamped),
                                        stampedPanel("cam2/IMG_0001.JPG")}));
}

// The time-stamped name must be free in both folders; and an original whose own name is free in the done
// folder (its namesake went elsewhere) still takes its output's name, so the two stay a pair.
TEST_F(EncryptStep, OutputAndOriginalOfOnePassTakeOneNameFreeInBothFolders) {
    ctx.settings.OverwriteFiles = true;
    writeFile(src + "/a.txt", "first");
    EXPECT_TRUE(encryptInPass("a.txt"));
    ASSERT_EQ(::rename((done + "/a.txt").c_str(), (dir / "elsewhere").c_str()), 0);
    writeFile(dst + "/" + kStamped + "a.txt.enc", "not ours");
    writeFile(src + "/a.txt", "second");
    EXPECT_TRUE(encryptInPass("a.txt"));
    const std::string stamped = std::string(kStamped) + "2_a.txt";
    EXPECT_EQ(decrypted(dst + "/a.txt.enc"), "first");
    EXPECT_EQ(readFile(dst + "/" + kStamped + "a.txt.enc"), "not ours");
    EXPECT_EQ(decrypted(dst + "/" + stamped + ".enc"), "second");
    EXPECT_EQ(orvex::test::folderListing(done), std::vector<std::string>{stamped});
    EXPECT_EQ(readFile(done + "/" + stamped), "second");
    EXPECT_EQ(logged().back(), successBesideLine("a.txt", stamped));
}

namespace {

// Another program's writer: opens the file for writing (emptying it), writes, and holds it open until it is
// done.
struct HeldWriter {
    explicit HeldWriter(const std::string& path) : fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)) {}
    ~HeldWriter() { done(); }
    void write(const std::string& piece) { ASSERT_EQ(::write(fd, piece.data(), piece.size()), ssize_t(piece.size())); }
    void done() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int fd;
};

} // namespace

// Another program opens the plain file and writes to it while a question is open. Once the question is
// answered the file is found being written: it stays in the source folder for a later pass, nothing in the
// done folder moves and no earlier output is replaced by what the file held before; an output made before
// the question goes again. Once the writer has finished, the next pass takes the file whole.
TEST_F(EncryptStep, AFileOpenedForWritingWhileAQuestionIsOpenWaitsForALaterPass) {
    const std::string path = src + "/a.txt";
    orvex::ArclabFileIOSystemToolbox toolbox;
    const struct {
        const char* what;
        bool earlierOutput, earlierOriginal;
        size_t writerOpensAtBox; // 0 or 1
        size_t boxesShown;
    } cases[] = {
        {"the output question", true, false, 0, 1},
        {"the output question, the done-folder question to come", true, true, 0, 1},
        {"the done-folder question after the output question", true, true, 1, 2},
        {"the done-folder question alone", false, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& folder : {dst, done})
            for (const std::string& name : orvex::test::folderListing(folder))
                ::unlink((folder + "/" + name).c_str());
        boxes.clear();
        writeFile(path, "as listed");
        if (c.earlierOutput)
            writeFile(dst + "/a.txt.enc", "earlier output");
        if (c.earlierOriginal)
            writeFile(done + "/a.txt", "earlier original");

        std::unique_ptr<HeldWriter> writer;
        if (c.writerOpensAtBox == 1)
            boxes.duringNextBox([] {});
        boxes.duringNextBox([&] {
            writer = std::make_unique<HeldWriter>(path);
            writer->write("NEW-PART1 ");
        });
        for (size_t i = 0; i < c.boxesShown; ++i)
            boxes.answer(Answer::Yes);
        WritingCheck writing{[&] { return toolbox.FileStillBeingWritten(path, clock.now()); }};
        EXPECT_FALSE(EncryptFile(ctx, path, kPassword, dst, done, nullptr, &writing));
        EXPECT_TRUE(writing.leftBeingWritten);
        EXPECT_FALSE(ctx.flags.RejectFlag);
        EXPECT_EQ(boxes.shown.size(), c.boxesShown);
        EXPECT_EQ(readFile(path), "NEW-PART1 ");
        // The earlier output stays unless the file was encrypted before the writer came.
        const bool outputStays = c.earlierOutput && c.writerOpensAtBox == 0;
        EXPECT_EQ(orvex::test::folderListing(dst),
                  outputStays ? std::vector<std::string>{"a.txt.enc"} : std::vector<std::string>{});
        EXPECT_EQ(outputStays ? readFile(dst + "/a.txt.enc") : "earlier output", "earlier output");
        EXPECT_EQ(orvex::test::folderListing(done),
                  c.earlierOriginal ? std::vector<std::string>{"a.txt"} : std::vector<std::string>{});

        // The writer finishes; the next pass takes what it wrote.
        writer->write("NEW-PART2-END");
        writer->done();
        for (const bool asks : {exists(dst + "/a.txt.enc"), c.earlierOriginal})
            if (asks)
                boxes.answer(Answer::Yes);
        writing.leftBeingWritten = false;
        EXPECT_TRUE(EncryptFile(ctx, path, kPassword, dst, done, nullptr, &writing));
        EXPECT_FALSE(writing.leftBeingWritten);
        EXPECT_EQ(decrypted(dst + "/a.txt.enc"), "NEW-PART1 NEW-PART2-END");
        EXPECT_EQ(readFile(done + "/a.txt"), "NEW-PART1 NEW-PART2-END");
        EXPECT_EQ(c.earlierOriginal ? readFile(done + "/" + kStamped + "a.txt") : "earlier original",
                  "earlier original");
        EXPECT_FALSE(exists(path));
    }
}

// Without a question nothing is asked of the check: "Overwrite Existing Files" on.
TEST_F(EncryptStep, WithoutAQuestionTheStepDoesNotCheckForAWriterAgain) {
    ctx.settings.OverwriteFiles = true;
    writeFile(src + "/a.txt", "new");
    writeFile(dst + "/a.txt.enc", "earlier output");
    writeFile(done + "/a.txt", "earlier original");
    int checks = 0;
    WritingCheck writing{[&] { return ++checks > 0; }};
    EXPECT_TRUE(EncryptFile(ctx, src + "/a.txt", kPassword, dst, done, nullptr, &writing));
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(readFile(done + "/a.txt"), "new");
}

// A file that cannot leave the source folder keeps at most one output: one that replaced an earlier output
// stays (the earlier one is gone), one that replaced nothing goes again, also when it went in beside an
// output of the same pass. What is removed is only the very file written: a file that took its name while a
// question was open stays.
TEST_F(EncryptStep, AFileThatCannotLeaveTheSourceKeepsAtMostOneOutput) {
    orvex::test::makeDir(src + "/cam2");
    writeFile(src + "/IMG_0001.JPG", "first camera");
    writeFile(src + "/cam2/IMG_0001.JPG", "second camera");
    writeFile(dst + "/IMG_0001.JPG.enc", "an earlier pass's output");
    writeFile(src + "/b.txt", "new");
    writeFile(done + "/b.txt", "earlier original");
    ctx.settings.OverwriteFiles = true;
    orvex::test::ImmutableFolder frozen(done);
    if (!frozen.made)
        GTEST_SKIP() << "cannot make a folder immutable here";

    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        thisPass.clear();
        EXPECT_TRUE(encryptInPass("IMG_0001.JPG"));
        EXPECT_TRUE(encryptInPass("cam2/IMG_0001.JPG"));
        EXPECT_EQ(orvex::test::folderListing(dst), std::vector<std::string>{"IMG_0001.JPG.enc"});
        EXPECT_EQ(decrypted(dst + "/IMG_0001.JPG.enc"), "first camera");
        EXPECT_EQ(readFile(src + "/IMG_0001.JPG"), "first camera");
        EXPECT_EQ(readFile(src + "/cam2/IMG_0001.JPG"), "second camera");
    }
    EXPECT_EQ(logged().back(), outputRemovedLine(std::string(kStamped) + "IMG_0001.JPG"));

    // Someone puts a file of their own under the output's name while the done-folder question is open.
    ctx.settings.OverwriteFiles = false;
    boxes.duringNextBox([&] {
        ::unlink((dst + "/b.txt.enc").c_str());
        writeFile(dst + "/b.txt.enc", "someone's own file");
    });
    boxes.answer(Answer::Yes);
    EXPECT_TRUE(encrypt("b.txt"));
    expectOverwriteBox(0, doneQuestion("b.txt"));
    EXPECT_EQ(readFile(dst + "/b.txt.enc"), "someone's own file");
    EXPECT_EQ(readFile(src + "/b.txt"), "new");
    EXPECT_EQ(readFile(done + "/b.txt"), "earlier original");
}

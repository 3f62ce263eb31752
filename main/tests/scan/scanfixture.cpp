/*
 * Sets up the scan-pass fixture: real temporary folders, a seeded password database, a context
 * wired to the fake window and day log, and a ScanPass built last from them. The add helpers write
 * plain and openssl-encrypted files and record their contents in `plain` and `encOriginals`, which
 * whereIs and checkInvariant later check against. The log helpers read ctx.runLog from the markLog
 * point, removing and checking the date-time prefix. TearDown checks that the pass cleared its
 * flags and the key pool, then decrypts every ".enc" file found to confirm it holds a known
 * original.
 */
#include "tests/scan/scanfixture.h"

#include "core/base/datafoldertexts.h"
#include "core/files/keypool.h"
#include "platform/clock.h"
#include "tests/support/peers.h"
#include "tests/support/seed.h"

#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace orvex::test {

namespace {

// Matches ".enc" in any case, so "A.ENC" becomes ".enc" and counts; names shorter than four
// characters cannot end that way.
bool isEncName(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".enc";
}

// The size check comes first so compare is never given a start before the string; an empty tail
// matches any string.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A name without the "yyyyMMdd HHmmss_" (and "<n>_") that a file gets beside a namesake.
std::string withoutStamp(const std::string& name) {
    // The matched prefix is all digits, spaces and underscores, so its length in UTF-16 units
    // equals its byte length. For example, "20260314 093000_3_a.txt" matches 18 characters and
    // leaves "a.txt".
    static const QRegularExpression stamp(QStringLiteral("^\\d{8} \\d{6}_(\\d+_)?"));
    const auto match = stamp.match(QString::fromStdString(name));
    return match.hasMatch() ? name.substr(static_cast<size_t>(match.capturedLength())) : name;
}

} // namespace

// The folders and the database must exist and the context must be filled before ScanPass is
// constructed, which is why the pass is made last.
ScanPassTest::ScanPassTest() {
    src = tmp / "source";
    dst = tmp / "encrypted";
    done = tmp / "done";
    reject = tmp / "reject";
    data = tmp / "data";
    for (const auto& d : {src, dst, done, reject, data})
        makeDir(d);
    makeDir(data + "/Daily Activity Logs");
    dbPath = data + "/ZIVavevazud.mdb";
    // The record is seeded with the fixture password as active; setPasswordRecord reseeds the
    // database so that this is its one record.
    setPasswordRecord(kPassword, true);

    ctx.paths.DataFolder = data;
    ctx.paths.LogFolder = data + "/Daily Activity Logs";
    ctx.paths.ConfigPath = data + "/Orvex.cfg";
    ctx.names.AppTitle = text::kProductName;
    ctx.services.logWriter = &dayLog;
    ctx.services.view = &view;
    ctx.settings.SourceFolder = src;
    ctx.settings.DestinationFolder = dst;
    ctx.settings.DoneFolder = done;
    ctx.settings.RejectFolder = reject;
    ctx.settings.ScanInterval = 65535;
    ctx.settings.RunAtStartup = true;
    pass = std::make_unique<ScanPass>(ctx, view, toolbox);
}

// All four flags being false shows that the pass unwound, whether it ended normally or stopped
// early.
void ScanPassTest::TearDown() {
    EXPECT_FALSE(ctx.flags.InPass);
    EXPECT_FALSE(ctx.flags.PassRunning);
    EXPECT_FALSE(ctx.flags.FormLoading);
    EXPECT_FALSE(ctx.flags.RejectFlag);
    // However the pass ended, no key derived ahead and no deriving thread outlives it.
    EXPECT_EQ(aes::KeyPool::shared().keysHeld(), 0u);
    EXPECT_EQ(aes::KeyPool::shared().workersRunning(), 0u);
    checkInvariant();
}

void ScanPassTest::addPlain(const std::string& relative, const std::string& content) {
    const fs::path p = fs::path(src) / relative;
    fs::create_directories(p.parent_path());
    writeFile(p.string(), content);
    plain[relative] = content;
}

void ScanPassTest::addEncrypted(const std::string& path, const std::string& plainContent) {
    const std::string clear = tmp / "clear.tmp";
    writeFile(clear, plainContent);
    // The password goes to openssl through an environment variable, so its quotes and spaces
    // arrive unchanged. A failed command returns before encOriginals records the file.
    const auto r = runCommand({"openssl", "enc", "-e", "-aes-256-ecb", "-pbkdf2", "-iter", "100000", "-md", "sha256",
                               "-pass", "env:ORVEX_TEST_PASS", "-in", clear, "-out", path},
                              {{"ORVEX_TEST_PASS", password}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    fs::remove(clear);
    encOriginals[path] = plainContent;
}

void ScanPassTest::setPasswordRecord(const std::string& pw, bool active) {
    seedPasswordDb(dbPath, {{pw, active ? 1 : 0}});
}

std::vector<std::string> ScanPassTest::logged() const {
    std::vector<std::string> out;
    const auto& lines = ctx.runLog.lines();
    for (size_t i = logFrom; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The fake clock fixes the first 20 characters: the date-time plus a space. A line shorter
        // than that fails this check and is kept whole.
        EXPECT_EQ(line.substr(0, 20), generalDateTime(clock.now()).toStdString() + " ") << line;
        out.push_back(line.size() >= 20 ? line.substr(20) : line);
    }
    return out;
}

::testing::AssertionResult ScanPassTest::loggedInOrder(const std::vector<std::string>& expected) const {
    const auto lines = logged();
    // A single forward cursor: each expected text must appear after the previous match. With
    // expected {A, B} and the log B, A, B, A matches the second line and B the third. A duplicated
    // expected text needs two separate lines.
    size_t at = 0;
    for (const auto& e : expected) {
        while (at < lines.size() && lines[at] != e)
            ++at;
        if (at == lines.size()) {
            std::string all;
            for (const auto& l : lines)
                all += "\n  " + l;
            return ::testing::AssertionFailure() << "\"" << e << "\" not logged in order; the log:" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

long ScanPassTest::countLogged(const std::string& text) const {
    const auto lines = logged();
    return std::count(lines.begin(), lines.end(), text);
}

std::string ScanPassTest::whereIs(const std::string& relative) const {
    const std::string content = plain.at(relative);
    const std::string name = fs::path(relative).filename().string();
    std::vector<std::string> places;
    // Only a file with the remembered content counts, so a namesake with different bytes is
    // ignored.
    const auto holds = [&](const std::string& p) { return exists(p) && readFile(p) == content; };
    if (holds(src + "/" + relative))
        places.push_back("source");
    // The done and reject folders are searched one level deep, by exact name or by a "_name"
    // ending that also covers stamped namesakes.
    for (const auto& [folder, place] : {std::pair{done, "done"}, std::pair{reject, "reject"}}) {
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string n = e.path().filename().string();
            if ((n == name || endsWith(n, "_" + name)) && holds(e.path().string()))
                places.push_back(place);
        }
    }
    // Finding several copies gives "many", and finding none gives "".
    if (places.size() == 1)
        return places.front();
    return places.empty() ? "" : "many";
}

void ScanPassTest::checkInvariant() const {
    for (const auto& [relative, content] : plain)
        EXPECT_TRUE(whereIs(relative) == "source" || whereIs(relative) == "done" || whereIs(relative) == "reject")
            << relative << " ended in " << (whereIs(relative).empty() ? "no folder" : "several folders");

    int n = 0;
    for (const auto& folder : {src, dst, done, reject}) {
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            const std::string path = e.path().string();
            if (!e.is_regular_file() || !isEncName(path))
                continue;
            // What it may hold: its own test-made original, or one of the plain files of its name.
            std::vector<std::string> expected;
            // A test-made file has its own original. Otherwise the ".enc" and the stamp are
            // stripped, and every plain file with that file name is a candidate, since subfolders
            // can repeat a name.
            if (encOriginals.count(path)) {
                expected.push_back(encOriginals.at(path));
            } else {
                const std::string fileName = e.path().filename().string();
                const std::string plainName = withoutStamp(fileName.substr(0, fileName.size() - 4));
                for (const auto& [relative, content] : plain) {
                    if (fs::path(relative).filename().string() == plainName)
                        expected.push_back(content);
                }
                EXPECT_FALSE(expected.empty()) << path << " has no known original";
                if (expected.empty())
                    continue;
            }
            // The counter gives each decryption its own output file.
            const std::string out = tmp / ("decrypted-" + std::to_string(n++));
            // The password is taken from encPasswords when the file is listed there, and the
            // fixture password otherwise.
            const auto r = opensslDecrypt(path, out, encPasswords.count(path) ? encPasswords.at(path) : password);
            EXPECT_EQ(r.exitCode, 0) << path << ": " << r.err;
            if (r.exitCode == 0) {
                EXPECT_NE(std::find(expected.begin(), expected.end(), readFile(out)), expected.end()) << path;
            }
            fs::remove(out);
        }
    }
}

} // namespace orvex::test

// Thumbnails saved by an outside client program, each in a process of its own: who may read them, what
// tags they keep, which targets they leave alone, and which sizes they refuse, with the client's standard
// error left empty.
#include "fixtures.h"

#include "testing/tempdir.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using imbrelle::test::Fixtures;
using orvex::test::modeOf;
using namespace std::chrono_literals;

constexpr uid_t kOrdinaryUser = 65534; // nobody, in its own group nogroup
constexpr const char* kSaveError = "Read/Write error";

struct ClientRun {
    int status = -1;
    std::string output; // the error's description when the save failed
    std::string standardError;
    std::chrono::milliseconds took{};
};

// Runs the client under `mask`, as the ordinary user where `asUser` says so and this test runs as root.
ClientRun runClient(const std::string& format, int32_t width, int32_t height, const std::string& source,
                    const std::string& target, mode_t mask = 022, bool asUser = false) {
    QProcess client;
    const bool drop = asUser && ::geteuid() == 0;
    client.setChildProcessModifier([mask, drop] {
        ::umask(mask);
        if (drop && (::setgroups(0, nullptr) != 0 || ::setresgid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) != 0 ||
                     ::setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) != 0))
            ::_exit(126);
    });
    QElapsedTimer timer;
    timer.start();
    client.start(IMBRELLE_THUMBNAIL_CLIENT,
                 {QString::fromStdString(format), QString::number(width), QString::number(height),
                  QString::fromStdString(source), QString::fromStdString(target)});
    ClientRun run;
    if (client.waitForFinished(120'000) && client.exitStatus() == QProcess::NormalExit)
        run.status = client.exitCode();
    run.took = std::chrono::milliseconds(timer.elapsed());
    run.output = client.readAllStandardOutput().trimmed().toStdString();
    run.standardError = client.readAllStandardError().toStdString();
    return run;
}

// Under the umask, a new thumbnail takes its source's read and write bits, never more; a replaced one keeps
// its own mode.
TEST(ThumbnailClient, ANewThumbnailIsAsPrivateAsItsSourceAndAReplacedOneKeepsItsMode) {
    Fixtures fixtures;
    const struct {
        const char* name;
        mode_t source;
        mode_t mask;
        std::optional<mode_t> existing; // the target's mode before the save, where there is one
        mode_t expected;
    } cases[] = {
        {"private photo", 0600, 022, std::nullopt, 0600},
        {"photo for everyone", 0644, 022, std::nullopt, 0644},
        {"photo for the group", 0660, 022, std::nullopt, 0640},
        {"executable photo", 0755, 022, std::nullopt, 0644},
        {"read-only photo", 0444, 002, std::nullopt, 0444},
        {"private photo over a shared thumbnail", 0600, 022, 0644, 0644},
        {"shared photo over a private thumbnail", 0644, 022, 0600, 0600},
        {"photo over a read-only thumbnail, as root", 0644, 022, 0444, 0444},
    };
    int index = 0;
    for (const auto& c : cases) {
        if (c.existing == mode_t{0444} && ::geteuid() != 0)
            continue; // only root may write a read-only file
        const std::string source = fixtures.makeImage("photo" + std::to_string(index) + ".jpg", 64, 48);
        ASSERT_EQ(::chmod(source.c_str(), c.source), 0);
        for (const char* format : {"png", "jpeg"}) {
            const std::string target = fixtures.path("thumb" + std::to_string(index++) + "." + format);
            if (c.existing) {
                fixtures.makeImage(target.substr(target.rfind('/') + 1), 8, 8, "PNG");
                ASSERT_EQ(::chmod(target.c_str(), *c.existing), 0);
            }
            const ClientRun run = runClient(format, 32, 24, source, target, c.mask);
            ASSERT_EQ(run.status, 0) << c.name << ", " << format << ": " << run.output;
            EXPECT_EQ(modeOf(target), c.expected) << c.name << ", " << format;
            EXPECT_EQ(QImage(QString::fromStdString(target)).size(), QSize(32, 24)) << c.name << ", " << format;
        }
    }
}

// A TIFF keeps its XMP packet and IPTC records in tags of its own; the thumbnails carry them where their
// formats keep them, beside the Exif tags.
TEST(ThumbnailClient, ATiffsXmpAndIptcReachJpegAndPngThumbnails) {
    Fixtures fixtures;
    const struct {
        const char* name;
        std::vector<std::string> tags; // exiftool's arguments that write them
    } sources[] = {
        {"XMP", {"-XMP:Title=x"}},
        {"IPTC", {"-IPTC:Keywords=k", "-IPTC:Keywords=second word"}},
        {"XMP and IPTC", {"-XMP:Title=x", "-XMP:Creator=Ann", "-IPTC:Keywords=k"}},
    };
    int index = 0;
    for (const auto& s : sources) {
        const std::string source = fixtures.makeImage("edited" + std::to_string(index) + ".tif", 200, 100, "TIFF");
        std::vector<std::string> arguments{"-overwrite_original", "-IFD0:Make=Acme", "-ExifIFD:UserComment=hello"};
        arguments.insert(arguments.end(), s.tags.begin(), s.tags.end());
        arguments.push_back(source);
        ASSERT_TRUE(fixtures.exiftool(arguments)) << s.name;
        const QJsonObject sourceTags = fixtures.readTags(source);
        for (const char* format : {"jpeg", "png"}) {
            const std::string target = fixtures.path("thumb" + std::to_string(index++) + "." + format);
            const ClientRun run = runClient(format, 100, 50, source, target);
            ASSERT_EQ(run.status, 0) << s.name << ", " << format << ": " << run.output << run.standardError;
            EXPECT_EQ(run.standardError, "") << s.name << ", " << format;
            const QJsonObject tags = fixtures.readTags(target);
            for (const char* key :
                 {"IFD0:Make", "ExifIFD:UserComment", "XMP-dc:Title", "XMP-dc:Creator", "IPTC:Keywords"})
                EXPECT_EQ(tags[key], sourceTags[key]) << s.name << ", " << format << ": " << key;
        }
    }
    EXPECT_EQ(fixtures.readTags(fixtures.path("thumb4.jpeg"))["XMP-dc:Title"].toString(), "x");
    EXPECT_EQ(fixtures.readTags(fixtures.path("thumb5.png"))["IPTC:Keywords"].toString(), "k");
}

// Gives the test's folder and what it holds to the ordinary user, as a user's own folder is.
void giveToOrdinaryUser(const Fixtures& fixtures) {
    std::string folder = fixtures.path("");
    folder.pop_back();
    ASSERT_EQ(::chown(folder.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
}

// An ordinary user's save never replaces a file the user may not write, though the folder is the user's:
// it reports the save error and the file stays as it was.
TEST(ThumbnailClient, AnOrdinaryUserCannotReplaceAFileTheUserMayNotWrite) {
    Fixtures fixtures;
    const std::string source = fixtures.makeImage("photo.jpg", 64, 48);
    const struct {
        const char* name;
        mode_t mode;
        bool usersOwn;
        bool saved;
    } cases[] = {
        {"own read-only file", 0444, true, false},
        {"own writable file", 0644, true, true},
        {"root's file", 0644, false, false},
        {"file everyone may write", 0666, false, true},
    };
    const bool root = ::geteuid() == 0;
    if (root)
        giveToOrdinaryUser(fixtures);
    int index = 0;
    for (const auto& c : cases) {
        if (!c.usersOwn && !root)
            continue; // a file of another user is made by root alone
        for (const char* format : {"png", "jpeg"}) {
            const std::string name = "target" + std::to_string(index++) + "." + format;
            const std::string target = fixtures.makeImage(name, 8, 8, "PNG");
            ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
            if (root && c.usersOwn) {
                ASSERT_EQ(::chown(target.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
            }
            const std::vector<uint8_t> before = fixtures.readBytes(target);
            struct stat status {};
            ASSERT_EQ(::stat(target.c_str(), &status), 0);
            const int entries = fixtures.entryCount();

            const ClientRun run = runClient(format, 32, 24, source, target, 022, /*asUser=*/true);
            SCOPED_TRACE(std::string(c.name) + ", " + format + ": " + run.output + run.standardError);
            struct stat after {};
            ASSERT_EQ(::stat(target.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode & 07777, c.mode);
            EXPECT_EQ(fixtures.entryCount(), entries);
            if (c.saved) {
                EXPECT_EQ(run.status, 0);
                EXPECT_EQ(QImage(QString::fromStdString(target)).size(), QSize(32, 24));
                continue;
            }
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.output, kSaveError);
            EXPECT_EQ(fixtures.readBytes(target), before);
            EXPECT_EQ(after.st_ino, status.st_ino);
            EXPECT_EQ(after.st_uid, status.st_uid);
        }
    }
}

// A size the format's encoder cannot take is refused with the save error before any work: at once, with
// nothing on the client's standard error and no file made. The largest sides the encoders take are saved.
TEST(ThumbnailClient, RefusesSizesTheFormatCannotHoldAtOnceAndQuietly) {
    Fixtures fixtures;
    const std::string source = fixtures.makeImage("photo.jpg", 64, 48);
    const struct {
        const char* format;
        int32_t width;
        int32_t height;
        bool saved;
    } cases[] = {
        {"png", 1, 1'000'001, false}, {"png", 1'000'001, 1, false},    {"png", 1'000'000, 1, true},
        {"png", 1, 1'000'000, true},  {"jpeg", 1, 200'000'000, false}, {"jpeg", 200'000'000, 1, false},
        {"jpeg", 65'501, 1, false},   {"jpeg", 1, 65'536, false},      {"jpeg", 65'500, 1, true},
        {"jpeg", 1, 65'500, true},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string target = fixtures.path("thumb" + std::to_string(index++) + "." + c.format);
        const int entries = fixtures.entryCount();
        const ClientRun run = runClient(c.format, c.width, c.height, source, target);
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(run.standardError, "");
        if (c.saved) {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(QImage(QString::fromStdString(target)).size(), QSize(c.width, c.height));
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, kSaveError);
        EXPECT_LT(run.took, 1s);
        EXPECT_EQ(fixtures.entryCount(), entries);
    }
}

} // namespace

// Writing a file through a temporary one beside it.
#include "fixtures.h"
#include "replacefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace imbrelle {
namespace {

using test::Fixtures;

// With followLink false, lstat describes the link itself. On failure the test is marked failed and
// a zeroed stat is returned.
struct stat statusOf(const std::string& path, bool followLink = true) {
    struct stat status {};
    EXPECT_EQ(followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status), 0) << path;
    return status;
}

TEST(ReplaceFile, NewFilesTakeTheirSourcesBitsLimitedByTheUmaskReplacedOnesKeepTheirModeAndLinksAreWrittenThrough) {
    Fixtures fixtures;
    const std::vector<uint8_t> bytes{'n', 'e', 'w'};
    const std::string fresh = fixtures.path("fresh.png");
    const std::string existing = fixtures.writeBytes("existing.png", {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(existing.c_str(), 0604), 0);
    const std::string linked = fixtures.writeBytes("linked.png", {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(linked.c_str(), 0600), 0);
    const std::string link = fixtures.path("link.png");
    // The relative target is resolved against the link's folder, so writing through the link must
    // reach linked.png beside it.
    ASSERT_EQ(::symlink("linked.png", link.c_str()), 0); // relative, taken from the link's folder
    // Counted before any write, so the final count shows exactly what replaceFile leaves behind.
    const int entries = fixtures.entryCount();

    const std::string fromPrivate = fixtures.path("from-private.png");
    const std::string fromExecutable = fixtures.path("from-executable.png");
    // The umask of 002 covers only the three new-file writes, and it is restored before any ASSERT
    // can leave the test early. With no source mode, 0666 & ~002 = 0664. A source of 0600 stays
    // 0600. A source of 0775 loses its execute bits and, after the umask, becomes 0664.
    const mode_t previousMask = ::umask(002);
    const bool freshWritten = replaceFile(fresh, bytes);
    const bool fromPrivateWritten = replaceFile(fromPrivate, bytes, 0600);
    const bool fromExecutableWritten = replaceFile(fromExecutable, bytes, 0775);
    ::umask(previousMask);
    ASSERT_TRUE(freshWritten);
    ASSERT_TRUE(fromPrivateWritten);
    ASSERT_TRUE(fromExecutableWritten);
    // Replacing an existing file keeps its 0604 mode instead of taking any default. Writing
    // through the link keeps the target's 0600.
    ASSERT_TRUE(replaceFile(existing, bytes));
    ASSERT_TRUE(replaceFile(link, bytes));

    EXPECT_EQ(statusOf(fresh).st_mode & 07777, 0664u);
    EXPECT_EQ(statusOf(fromPrivate).st_mode & 07777, 0600u);
    EXPECT_EQ(statusOf(fromExecutable).st_mode & 07777, 0664u); // read and write bits only
    EXPECT_EQ(statusOf(existing).st_mode & 07777, 0604u);
    // The link must still be a link, with the new bytes written to its target.
    EXPECT_TRUE(S_ISLNK(statusOf(link, false).st_mode));
    EXPECT_EQ(statusOf(linked).st_mode & 07777, 0600u);
    for (const std::string& file : {fresh, existing, linked})
        EXPECT_EQ(fixtures.readBytes(file), bytes) << file;
    // The three additions are fresh, from-private and from-executable. Replacing the existing file
    // and the link adds nothing, and no temporary file is left behind.
    EXPECT_EQ(fixtures.entryCount(), entries + 3); // the new files and no temporary one
}

} // namespace
} // namespace imbrelle

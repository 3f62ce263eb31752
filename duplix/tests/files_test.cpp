// What a copy leaves on disk, seen by a client of the shared library through its public header: the
// permissions of the files it makes, that no part of a copy ever stands under a target's name before the
// copy is complete (not even when the copying process is killed; a copy has no name at all until then where
// the file system allows, else a temporary one), what counts as an existing source, that only a regular
// file at the target is ever replaced, and that a link at the target is written through.

#include "recorder.h"
#include "testing/tempdir.h"

#include <duplix/Duplix.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

namespace duplixor {
namespace {

using orvex::test::folderListing;
using orvex::test::modeOf;
using orvex::test::readFile;
using orvex::test::writeFile;
using Names = std::vector<std::string>;

constexpr int32_t kNotExist = static_cast<int32_t>(0x80040009u);
constexpr int32_t kExists = static_cast<int32_t>(0x8004000Au);

std::string existsText(const std::string& name) {
    return "The file '" + name + "' already exists.\rSpecify the OverwriteExisting flag to overwrite the file.";
}

std::string notRegularText(const std::string& name) {
    return "The file '" + name + "' is not a regular file, so it cannot be overwritten.";
}

// What stands at a path, not following a link: its type, its identity and, for a link, where it leads.
struct Standing {
    mode_t type = 0;
    dev_t device = 0;
    ino_t inode = 0;
    dev_t special = 0;
    std::string link;
    bool operator==(const Standing&) const = default;
};

Standing standingAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    Standing standing{st.st_mode & S_IFMT, st.st_dev, st.st_ino, st.st_rdev, {}};
    if (S_ISLNK(st.st_mode))
        standing.link = std::filesystem::read_symlink(path).string();
    return standing;
}

bool isTemporaryName(const std::string& name) {
    return name.size() == 17 && name.rfind("flcop", 0) == 0 && name.ends_with(".tmp");
}

// True where the file system of `folder` makes files without a name, which a new target's copy then is.
bool makesUnnamedFiles(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The umask a test sets, restored afterwards.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};

class DuplixFiles : public ::testing::Test {
protected:
    void SetUp() override {
        d = Duplix::create();
        d->UseGUI(false);
        sink = std::make_shared<test::Recorder>();
        d->Advise(sink);
    }
    void TearDown() override { d->CloseDown(); }

    std::string path(const std::string& name) const { return tmp / name; }
    std::string content(size_t size) const {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>('a' + i % 23);
        return bytes;
    }
    Names files() const { return folderListing(tmp.path()); }

    orvex::test::TempDir tmp;
    std::shared_ptr<Duplix> d;
    std::shared_ptr<test::Recorder> sink;
};

struct ModeCase {
    const char* name;
    mode_t source;
    mode_t umask;
    std::optional<mode_t> target; // the bits of a target that is overwritten
    mode_t expected;
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

class DuplixPermissions : public DuplixFiles, public ::testing::WithParamInterface<ModeCase> {};

// A new target gets the source's permission bits less the umask, as cp makes them without -p; a replaced
// file keeps its own bits, whoever replaces it. No copy gets a set-user-ID, set-group-ID or sticky bit.
TEST_P(DuplixPermissions, ACopyHasItsSourcesBitsLessTheUmaskAndAReplacedFileKeepsItsOwn) {
    const ModeCase& c = GetParam();
    const bool root = ::geteuid() == 0;
    if (c.target && !(*c.target & S_IWUSR) && !root)
        GTEST_SKIP() << "only the superuser may replace a file its owner may not write";
    const Umask mask(c.umask);
    writeFile(path("src"), content(70000));
    ASSERT_EQ(::chmod(path("src").c_str(), c.source), 0);
    if (c.target) {
        writeFile(path("dst"), "old");
        ASSERT_EQ(::chmod(path("dst").c_str(), *c.target), 0);
    }
    ASSERT_TRUE(d->CopyFile(path("src"), path("dst"), c.target.has_value())) << d->DuplixError()->Description();
    EXPECT_EQ(modeOf(path("dst")), c.expected) << std::oct << modeOf(path("dst"));
    EXPECT_EQ(readFile(path("dst")), content(70000));
    EXPECT_EQ(files(), (Names{"dst", "src"}));
    // Copied over in turn, where this process may replace it, the copy keeps its bits, and nothing is left
    // beside it.
    if (!(c.expected & S_IWUSR) && !root)
        return;
    writeFile(path("src"), content(80000));
    ASSERT_TRUE(d->CopyFile(path("src"), path("dst"), true)) << d->DuplixError()->Description();
    EXPECT_EQ(readFile(path("dst")), content(80000));
    EXPECT_EQ(modeOf(path("dst")), c.expected & 0777) << std::oct << modeOf(path("dst"));
    EXPECT_EQ(files(), (Names{"dst", "src"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DuplixPermissions,
                         ::testing::Values(ModeCase{"PrivateSource", 0600, 022, std::nullopt, 0600},
                                           ModeCase{"SetuidExecutable", 04755, 022, std::nullopt, 0755},
                                           ModeCase{"SetgidAndSticky", 03777, 0, std::nullopt, 0777},
                                           ModeCase{"ReadOnlySource", 0444, 022, std::nullopt, 0444},
                                           ModeCase{"PrivateUmask", 0644, 077, std::nullopt, 0600},
                                           ModeCase{"UmaskWithoutOwnerWrite", 0644, 0277, std::nullopt, 0400},
                                           ModeCase{"ReplacedTargetKeepsItsBits", 0644, 077, 0640, 0640},
                                           ModeCase{"ReadOnlyTargetKeepsItsBits", 0600, 022, 0444, 0444},
                                           ModeCase{"ReplacedTargetLosesSpecialBits", 0644, 022, 06755, 0755}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bits a copy gets are looked at again when it is complete: a replaced file's bits, changed while the
// copy was written, narrower or wider, are what the replacement gets; a new target loses any bit the
// source lost meanwhile, and gains none it gained.
TEST_F(DuplixFiles, ACopyTakesTheBitsOfTheMomentItIsComplete) {
    const struct {
        const char* name;
        bool overwrite;
        mode_t before; // of the target where it is replaced, else of the source
        mode_t changed;
        mode_t expected;
    } cases[] = {
        {"replaced file made private", true, 0644, 0600, 0600},
        {"replaced file opened to its group", true, 0644, 0664, 0664},
        {"source made private", false, 0644, 0600, 0600},
        {"source opened to its group", false, 0600, 0660, 0600},
    };
    const Umask mask(022);
    const std::string bytes = content(200000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("src"), bytes);
        std::filesystem::remove(path("dst"));
        if (c.overwrite)
            writeFile(path("dst"), "old");
        const std::string lending = c.overwrite ? path("dst") : path("src");
        ASSERT_EQ(::chmod(lending.c_str(), c.before), 0);
        bool done = false;
        sink->onEvent = [&](const std::string& line) {
            if (line.rfind("BlockWritten", 0) == 0 && !std::exchange(done, true)) {
                ASSERT_EQ(::chmod(lending.c_str(), c.changed), 0);
            }
        };
        ASSERT_TRUE(d->CopyFile(path("src"), path("dst"), c.overwrite)) << d->DuplixError()->Description();
        EXPECT_EQ(readFile(path("dst")), bytes);
        EXPECT_EQ(modeOf(path("dst")), c.expected) << std::oct << modeOf(path("dst"));
        EXPECT_EQ(files(), (Names{"dst", "src"}));
    }
}

class DuplixKilledCopy : public DuplixFiles, public ::testing::WithParamInterface<bool> {};

// A child process copies a large file from another folder and stops after its first block; it is killed
// there with SIGKILL. Where the file system makes files without a name the copy has none, so the target's
// folder holds nothing but the old target, or nothing at all for a new one. Elsewhere the copy's temporary
// file stays beside it.
TEST_P(DuplixKilledCopy, LeavesNothingButTheTargetInItsFolder) {
    const bool overwrite = GetParam();
    const std::string bytes = content(32 << 20);
    std::filesystem::create_directory(path("from"));
    std::filesystem::create_directory(path("to"));
    const std::string source = path("from/src"), target = path("to/dst");
    writeFile(source, bytes);
    if (overwrite)
        writeFile(target, "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        sink->onEvent = [&](const std::string& line) {
            if (line.rfind("BlockWritten", 0) != 0)
                return;
            const char c = 1;
            if (::write(ready[1], &c, 1) == 1)
                for (;;)
                    ::pause();
            ::_exit(2);
        };
        d->CopyFile(source, target, overwrite);
        ::_exit(1); // never reached while the copy runs as it should
    }
    ::close(ready[1]);
    char c = 0;
    const bool stopped = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    const Names during = folderListing(path("to"));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(stopped) << "the child ended before its first block";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const Names after = folderListing(path("to"));
    EXPECT_EQ(after, during);
    Names temporaries, others;
    for (const auto& name : after)
        (isTemporaryName(name) ? temporaries : others).push_back(name);
    if (makesUnnamedFiles(path("to"))) {
        EXPECT_EQ(temporaries, Names{});
    } else {
        ASSERT_EQ(temporaries.size(), 1u);
        EXPECT_EQ(std::filesystem::file_size(path("to/" + temporaries[0])), 65536u);
    }
    EXPECT_EQ(others, overwrite ? Names{"dst"} : Names{});
    if (overwrite) {
        EXPECT_EQ(readFile(target), "old");
    }
    EXPECT_EQ(folderListing(path("from")), Names{"src"});

    // The target's name is free (or holds the old file): the copy can be made again.
    EXPECT_TRUE(d->CopyFile(source, target, overwrite)) << d->DuplixError()->Description();
    EXPECT_EQ(readFile(target), bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, DuplixKilledCopy, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Overwriting" : "NewTarget"); });

TEST_F(DuplixFiles, ANewTargetHasNoNameUntilItIsCompleteAndKeepsItsNameInTheEvents) {
    writeFile(path("src"), content(70000));
    Names during;
    sink->onEvent = [&](const std::string& line) {
        if (line.rfind("BlockWritten", 0) == 0 && during.empty())
            during = files();
    };
    EXPECT_TRUE(d->CopyFile(path("src"), path("dst")));
    if (makesUnnamedFiles(tmp.path())) {
        EXPECT_EQ(during, Names{"src"});
    } else {
        ASSERT_EQ(during.size(), 2u);
        EXPECT_TRUE(isTemporaryName(during[0])) << during[0];
        EXPECT_EQ(during[1], "src");
    }
    EXPECT_EQ(sink->events.front(), "BlockRead " + path("src") + " " + path("dst") + " 65536");
    EXPECT_EQ(files(), (Names{"dst", "src"}));
}

// A replacement has no name while it is written; the events name the temporary name it takes for the
// instant before it is renamed over the target. A file that takes that name meanwhile stays, and the
// replacement takes another.
TEST_F(DuplixFiles, AReplacementHasNoNameUntilTheInstantOfTheReplace) {
    if (!makesUnnamedFiles(tmp.path()))
        GTEST_SKIP() << "this file system makes no file without a name";
    const std::string bytes = content(200000);
    writeFile(path("src"), bytes);
    writeFile(path("dst"), "old");
    Names during;
    std::string named;
    sink->onEvent = [&](const std::string& line) {
        if (line.rfind("BlockWritten", 0) != 0 || !named.empty())
            return;
        during = files();
        const std::string rest = line.substr(line.find(' ', line.find(' ') + 1) + 1);
        named = rest.substr(0, rest.find(' '));
        EXPECT_EQ(standingAt(named), Standing{}) << named;
        writeFile(named, "theirs");
    };
    ASSERT_TRUE(d->CopyFile(path("src"), path("dst"), true)) << d->DuplixError()->Description();
    EXPECT_EQ(during, (Names{"dst", "src"}));
    const std::filesystem::path temporary(named);
    ASSERT_EQ(temporary.parent_path(), std::filesystem::path(tmp.path()));
    EXPECT_TRUE(isTemporaryName(temporary.filename().string())) << named;
    EXPECT_EQ(readFile(path("dst")), bytes);
    EXPECT_EQ(readFile(named), "theirs");
    EXPECT_EQ(files(), (Names{"dst", temporary.filename().string(), "src"}));
}

// Whatever takes the target's name while the copy runs stays, and the error names the target.
TEST_F(DuplixFiles, WhatTakesTheTargetsNameDuringTheCopyIsKeptAndNamed) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } appearing[] = {
        {"AFile", [](const std::string& at) { writeFile(at, "theirs"); }},
        {"AFolder", [](const std::string& at) { std::filesystem::create_directory(at); }},
        {"ALink", [](const std::string& at) { std::filesystem::create_symlink("elsewhere", at); }},
    };
    writeFile(path("src"), content(70000));
    for (const auto& c : appearing) {
        SCOPED_TRACE(c.name);
        d->DuplixError()->Clear();
        sink->events.clear();
        Standing made;
        sink->onEvent = [&](const std::string& line) {
            if (line.rfind("BlockWritten", 0) == 0 && standingAt(path("dst")) == Standing{}) {
                c.make(path("dst"));
                made = standingAt(path("dst"));
            }
        };
        EXPECT_FALSE(d->CopyFile(path("src"), path("dst")));
        EXPECT_NE(made, Standing{});
        EXPECT_EQ(standingAt(path("dst")), made);
        EXPECT_EQ(files(), (Names{"dst", "src"}));
        EXPECT_EQ(d->DuplixError()->Number(), kExists);
        EXPECT_EQ(d->DuplixError()->Description(), existsText("dst"));
        EXPECT_EQ(d->DuplixError()->ErrorType(), INTERNAL_DLL_ERROR);
        EXPECT_EQ(d->DuplixError()->Source(), "DuplixCopyFile;");
        ASSERT_FALSE(sink->events.empty());
        EXPECT_EQ(sink->events.back().rfind("BlockWritten", 0), 0u); // no FinishedCopying
        std::filesystem::remove(path("dst"));
    }
}

struct TargetCase {
    const char* name;
    // Makes what stands at `target` in `folder`; false where the test may not make it here.
    std::function<bool(const std::string& folder, const std::string& target)> make;
    friend void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }
};

class DuplixTargetNotAFile : public DuplixFiles, public ::testing::WithParamInterface<TargetCase> {};

// Something other than a regular file at the target, itself or at the end of a link, is refused with or
// without OverwriteExisting, before the source is read, naming the target; it stays as it was. Without the
// flag the target exists; with it, the refusal says that it is no regular file.
TEST_P(DuplixTargetNotAFile, IsRefusedBeforeTheSourceIsReadAndStays) {
    const TargetCase& c = GetParam();
    writeFile(path("src"), content(70000));
    if (!c.make(tmp.path(), path("dst")))
        GTEST_SKIP() << "this process may not make it";
    const Standing before = standingAt(path("dst"));
    const Names listed = files();
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "no overwrite");
        d->DuplixError()->Clear();
        const std::string text = overwrite ? notRegularText("dst") : existsText("dst");
        EXPECT_FALSE(d->CopyFile(path("src"), path("dst"), overwrite));
        EXPECT_EQ(d->DuplixError()->Number(), kExists);
        EXPECT_EQ(d->DuplixError()->Description(), text);
        EXPECT_EQ(d->DuplixError()->Source(), "DuplixCopyFile;");
        EXPECT_EQ(sink->events, std::vector<std::string>{}); // not a block read
        EXPECT_EQ(standingAt(path("dst")), before);
        EXPECT_EQ(files(), listed);
        EXPECT_FALSE(d->CancelledCopy());

        d->DuplixError()->Clear();
        d->ClearAllFiles();
        d->AddFileToCopy(path("src"), path("dst"));
        EXPECT_FALSE(d->CopyAllFiles(overwrite));
        EXPECT_EQ(d->DuplixError()->Description(), text);
        EXPECT_EQ(sink->events, std::vector<std::string>{});
        EXPECT_EQ(standingAt(path("dst")), before);
    }
    EXPECT_EQ(readFile(path("src")), content(70000));
}

bool makeFifo(const std::string& at) {
    return ::mkfifo(at.c_str(), 0600) == 0;
}

// A character device like /dev/null, made only where the process may (as root).
bool makeDevice(const std::string& at) {
    return ::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DuplixTargetNotAFile,
    ::testing::Values(TargetCase{"Folder", [](const std::string&,
                                              const std::string& at) { return std::filesystem::create_directory(at); }},
                      TargetCase{"Fifo", [](const std::string&, const std::string& at) { return makeFifo(at); }},
                      TargetCase{"Device", [](const std::string&, const std::string& at) { return makeDevice(at); }},
                      TargetCase{"LinkToAFolder",
                                 [](const std::string& folder, const std::string& at) {
                                     std::filesystem::create_directory(folder + "/sub");
                                     std::filesystem::create_symlink("sub", at);
                                     return true;
                                 }},
                      TargetCase{"LinkToAFifo",
                                 [](const std::string& folder, const std::string& at) {
                                     std::filesystem::create_symlink(folder + "/pipe", at);
                                     return makeFifo(folder + "/pipe");
                                 }},
                      TargetCase{"LinkToADevice",
                                 [](const std::string& folder, const std::string& at) {
                                     std::filesystem::create_symlink("null", at);
                                     return makeDevice(folder + "/null");
                                 }},
                      TargetCase{"LinkToNothing",
                                 [](const std::string&, const std::string& at) {
                                     std::filesystem::create_symlink("gone", at);
                                     return true;
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// An overwrite through a link replaces the file at the end of its links, in that file's folder, with the
// file's permission bits; every link stays as it was.
TEST_F(DuplixFiles, AnOverwriteWritesThroughLinksAtTheTarget) {
    std::filesystem::create_directories(path("real"));
    std::filesystem::create_directories(path("links"));
    const std::string bytes = content(70000);
    writeFile(path("src"), bytes);
    writeFile(path("real/file"), "old");
    ASSERT_EQ(::chmod(path("real/file").c_str(), 0640), 0);
    std::filesystem::create_symlink("../real/file", path("links/relative"));
    std::filesystem::create_symlink(path("links/relative"), path("links/chain"));
    for (const char* link : {"links/relative", "links/chain"}) {
        SCOPED_TRACE(link);
        writeFile(path("real/file"), "old");
        const Standing linkBefore = standingAt(path(link));
        const Names linksBefore = folderListing(path("links"));
        d->DuplixError()->Clear();
        sink->events.clear();
        ASSERT_TRUE(d->CopyFile(path("src"), path(link), true)) << d->DuplixError()->Description();
        EXPECT_EQ(standingAt(path(link)), linkBefore);
        EXPECT_EQ(folderListing(path("links")), linksBefore);
        EXPECT_EQ(folderListing(path("real")), Names{"file"});
        EXPECT_EQ(readFile(path("real/file")), bytes);
        EXPECT_EQ(modeOf(path("real/file")), 0640u);
        // The blocks go to a temporary file beside the file replaced; the end names the target as given.
        ASSERT_FALSE(sink->events.empty());
        EXPECT_EQ(sink->events.front().rfind("BlockRead " + path("src") + " " + path("real/flcop"), 0), 0u)
            << sink->events.front();
        EXPECT_EQ(sink->events.back(), "FinishedCopying " + path("src") + " " + path(link) + " True 70000 70000");
    }
    // Without OverwriteExisting a link to a file is an existing target.
    writeFile(path("real/file"), "old");
    EXPECT_FALSE(d->CopyFile(path("src"), path("links/chain")));
    EXPECT_EQ(d->DuplixError()->Description(), existsText("chain"));
    EXPECT_EQ(readFile(path("real/file")), "old");
}

// What the target leads to is looked at again when the copy is complete: where a link at the target has
// come to lead to another file, or a link has taken the place of the file, while the copy was written,
// nothing is replaced. The link and both files stay, and the copy is kept under the temporary name that
// the error names.
TEST_F(DuplixFiles, AnOverwriteReplacesOnlyWhatTheTargetStillLeadsTo) {
    std::filesystem::create_directories(path("real"));
    const std::string bytes = content(70000);
    writeFile(path("src"), bytes);
    const struct {
        const char* name;
        bool linkAtStart;
    } cases[] = {{"a link turned to another file", true}, {"a link in the file's place", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("real/first"), "first");
        writeFile(path("real/second"), "second");
        if (c.linkAtStart)
            std::filesystem::create_symlink("real/first", path("dst"));
        else
            writeFile(path("dst"), "old");
        Standing link;
        sink->onEvent = [&](const std::string& line) {
            if (line.rfind("BlockWritten", 0) != 0 || link != Standing{})
                return;
            std::filesystem::remove(path("dst"));
            std::filesystem::create_symlink("real/second", path("dst"));
            link = standingAt(path("dst"));
        };
        d->DuplixError()->Clear();
        EXPECT_FALSE(d->CopyFile(path("src"), path("dst"), true));
        EXPECT_EQ(standingAt(path("dst")), link);
        EXPECT_EQ(readFile(path("real/first")), "first");
        EXPECT_EQ(readFile(path("real/second")), "second");
        const std::string text = d->DuplixError()->Description();
        const std::string start = "Failed to overwrite 'dst'.\rThe file has been saved under :\r'";
        ASSERT_EQ(text.rfind(start, 0), 0u) << text;
        const std::string kept = text.substr(start.size(), text.size() - start.size() - 1);
        EXPECT_EQ(readFile(kept), bytes);
        std::filesystem::remove(kept);
        std::filesystem::remove(path("dst"));
        EXPECT_EQ(files(), (Names{"real", "src"}));
    }
}

// A client sees the error object's members only: its fields, their lock and the setters the library
// records with stay inside the library.
template <typename E>
concept WritableFromOutside = requires(E& e, const std::string& text) {
    e.SetNumber(1);
}
|| requires(E& e, const std::string& text) {
    e.SetDescription(text);
}
|| requires(E& e, const std::string& text) {
    e.SetSource(text);
}
|| requires(E& e, const std::string& text) {
    e.SetHelpFile(text);
}
|| requires(E& e) {
    e.SetHelpContextID(1);
};
static_assert(!WritableFromOutside<DuplixError>);
static_assert(sizeof(DuplixError) == sizeof(void*), "one pointer to its state");
static_assert(!std::is_copy_constructible_v<DuplixError> && !std::is_default_constructible_v<DuplixError>);

TEST_F(DuplixFiles, ADanglingLinkAsTheSourceDoesNotExist) {
    std::filesystem::create_symlink(path("gone"), path("link"));
    EXPECT_FALSE(d->CopyFile(path("link"), path("dst")));
    EXPECT_EQ(d->DuplixError()->Number(), kNotExist);
    EXPECT_EQ(d->DuplixError()->Description(), "The file 'link' does not exist.");
    EXPECT_EQ(d->DuplixError()->Source(), "DuplixCopyFile;");
    EXPECT_EQ(d->DuplixError()->ErrorType(), INTERNAL_DLL_ERROR);
    EXPECT_TRUE(sink->events.empty());

    d->DuplixError()->Clear();
    d->AddFileToCopy(path("link"), path("dst"));
    EXPECT_FALSE(d->CopyAllFiles());
    EXPECT_EQ(d->DuplixError()->Number(), kNotExist);
    EXPECT_EQ(d->DuplixError()->Source(), "DuplixCopyAllFiles;");
    EXPECT_EQ(files(), Names{"link"});
}

TEST_F(DuplixFiles, ALinkToAFileCopiesTheFile) {
    writeFile(path("src"), content(70000));
    std::filesystem::create_symlink(path("src"), path("link"));
    EXPECT_TRUE(d->CopyFile(path("link"), path("dst")));
    EXPECT_FALSE(std::filesystem::is_symlink(path("dst")));
    EXPECT_EQ(readFile(path("dst")), content(70000));
    EXPECT_EQ(sink->events.back(), "FinishedCopying " + path("link") + " " + path("dst") + " True 70000 70000");
}

} // namespace
} // namespace duplixor

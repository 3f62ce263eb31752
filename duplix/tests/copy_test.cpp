// The block copy engine: CopyFile and CopyAllFiles, their events, results, errors and files afterwards.

#include "copyfixture.h"
#include "progress.h"

#include <csignal>
#include <sys/resource.h>

namespace duplixor {
namespace {

using Events = std::vector<std::string>;

// Component errors are 0x80040000 plus n; for example, componentError(10) is 0x8004000A.
constexpr int32_t componentError(int n) {
    return static_cast<int32_t>(0x80040000u + static_cast<uint32_t>(n));
}

class DuplixCopyFile : public test::CopyFixture {};

TEST_F(DuplixCopyFile, CopiesInBlocksOf64KiB) {
    // 65536 is exactly one block; 65537 adds a second block of 1 byte, which the expected events
    // include.
    for (const size_t size : {size_t{65536}, size_t{65537}}) {
        SCOPED_TRACE(size);
        sink->events.clear();
        const std::string bytes = write("src", size);
        const std::string src = path("src"), dst = path("dst" + std::to_string(size));
        EXPECT_TRUE(d->CopyFile(src, dst));
        // Events read name, source, target and byte count; FinishedCopying adds True or False, the
        // source size and the bytes written.
        Events expected{"BlockRead " + src + " " + dst + " 65536", "BlockWritten " + src + " " + dst + " 65536"};
        if (size == 65537) {
            expected.push_back("BlockRead " + src + " " + dst + " 1");
            expected.push_back("BlockWritten " + src + " " + dst + " 1");
        }
        const std::string n = std::to_string(size);
        expected.push_back("FinishedCopying " + src + " " + dst + " True " + n + " " + n);
        EXPECT_EQ(sink->events, expected);
        EXPECT_EQ(read("dst" + n), bytes);
        EXPECT_EQ(errorNumber(), 0);
        EXPECT_FALSE(d->CancelledCopy());
        EXPECT_EQ(d->CurrentDuplixing(), "");
    }
}

struct RefusalCase {
    const char* name;
    const char* source; // a file of that name holds 10 bytes unless it is "missing"
    const char* target;
    bool targetExists;
    int32_t error;
    std::string text;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class DuplixCopyRefusal : public test::CopyFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DuplixCopyRefusal, RefusesBeforeOpeningAnything) {
    const RefusalCase& c = GetParam();
    // An "empty" source is created as a zero-byte file, refused with the same componentError(2) as
    // a copy onto itself.
    if (std::string(c.source) == "empty")
        write("empty", 0);
    else if (std::string(c.source) != "missing")
        write(c.source, 10);
    if (c.targetExists)
        write(c.target, 3, 'x');
    // The listing is compared afterwards to show that the refusal created and changed nothing.
    const auto before = files();
    EXPECT_FALSE(d->CopyFile(path(c.source), path(c.target)));
    EXPECT_TRUE(sink->events.empty());
    EXPECT_EQ(errorNumber(), c.error);
    EXPECT_EQ(errorText(), c.text);
    EXPECT_EQ(errorSource(), "DuplixCopyFile;");
    EXPECT_EQ(d->DuplixError()->ErrorType(), INTERNAL_DLL_ERROR);
    EXPECT_EQ(files(), before);
    EXPECT_FALSE(d->CancelledCopy());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DuplixCopyRefusal,
    ::testing::Values(
        RefusalCase{"SamePath", "a", "a", false, componentError(2), "The file name and target are the same."},
        RefusalCase{"MissingSource", "missing", "b", false, componentError(9), "The file 'missing' does not exist."},
        RefusalCase{"EmptySource", "empty", "b", false, componentError(2), "The file has no data."},
        RefusalCase{"TargetExists", "a", "b", true, componentError(10),
                    "The file 'b' already exists.\rSpecify the OverwriteExisting flag to overwrite the file."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuplixCopyFile, OverwritingGoesThroughATemporaryFileBesideTheTarget) {
    const std::string bytes = write("src", 70000);
    write("dst", 5, 'x');
    std::vector<std::string> targetDuringCopy;
    std::vector<std::string> during;
    sink->onEvent = [&](const std::string& line) {
        if (line.rfind("BlockWritten", 0) == 0)
            targetDuringCopy.push_back(read("dst"));
        if (during.empty())
            during = files();
    };
    EXPECT_TRUE(d->CopyFile(path("src"), path("dst"), true));
    EXPECT_EQ(read("dst"), bytes);
    // write fills a file with successive characters from the one given, so 5 bytes from 'x' read
    // "xyz{|"; both blocks still see the old target.
    EXPECT_EQ(targetDuringCopy, (std::vector<std::string>{"xyz{|", "xyz{|"})); // old content until the end
    ASSERT_EQ(sink->events.size(), 5u);
    // "BlockRead" is 9 characters long, so searching from index 10 finds the space after the
    // source; what follows is the target field, here the temporary path.
    const std::string temp = sink->events[0].substr(sink->events[0].find(' ', 10) + 1);
    // The temporary file is in the target's folder and its name starts with flcop.
    EXPECT_EQ(temp.rfind(path("flcop"), 0), 0u) << temp;
    EXPECT_NE(temp.find(".tmp "), std::string::npos) << temp;
    EXPECT_EQ(sink->events[4], "FinishedCopying " + path("src") + " " + path("dst") + " True 70000 70000");
    EXPECT_EQ(files(), (std::vector<std::string>{"dst", "src"}));
    // The copy has no name while it is written; it takes the temporary one only to be renamed.
    EXPECT_EQ(during, (std::vector<std::string>{"dst", "src"}));
}

TEST_F(DuplixCopyFile, CancelFromTheFirstBlockReadWritesNothingAndRemovesThePartialFile) {
    write("src", 200000);
    sink->onEvent = [&](const std::string& line) {
        if (line.rfind("BlockRead", 0) == 0)
            d->CancelCopying();
    };
    EXPECT_FALSE(d->CopyFile(path("src"), path("dst")));
    const std::string src = path("src"), dst = path("dst");
    EXPECT_EQ(sink->events, (Events{"BlockRead " + src + " " + dst + " 65536", "CopyCancelled " + src,
                                    "FinishedCopying " + src + " " + dst + " False 200000 0"}));
    EXPECT_EQ(files(), std::vector<std::string>{"src"});
    EXPECT_EQ(errorNumber(), componentError(3));
    EXPECT_EQ(errorText(), "Operation was cancelled.");
    EXPECT_TRUE(d->CancelledCopy());
}

TEST_F(DuplixCopyFile, CancellingAnOverwriteKeepsTheOldTarget) {
    write("src", 200000);
    write("dst", 5, 'x');
    sink->onEvent = [&](const std::string& line) {
        if (line.rfind("BlockWritten", 0) == 0)
            d->CancelCopying();
    };
    // The cancel comes after the first written block, so the old "xyz{|" must survive and no
    // temporary file may remain.
    EXPECT_FALSE(d->CopyFile(path("src"), path("dst"), true));
    EXPECT_EQ(read("dst"), "xyz{|");
    EXPECT_EQ(files(), (std::vector<std::string>{"dst", "src"}));
}

TEST_F(DuplixCopyFile, AHandlerThatVetoesSuccessMakesTheCopyFail) {
    write("src", 10);
    sink->vetoSuccess = false;
    // All 10 bytes are written (10 10), yet the veto alone fails the copy, and no error number is
    // recorded.
    EXPECT_FALSE(d->CopyFile(path("src"), path("dst")));
    EXPECT_EQ(sink->events.back(), "FinishedCopying " + path("src") + " " + path("dst") + " False 10 10");
    EXPECT_EQ(errorNumber(), 0);
}

TEST_F(DuplixCopyFile, ASourceThatShrinksEndsLikeACancel) {
    write("src", 200000);
    sink->onEvent = [&](const std::string& line) {
        if (line.rfind("BlockWritten", 0) == 0)
            std::filesystem::resize_file(path("src"), 100000);
    };
    EXPECT_FALSE(d->CopyFile(path("src"), path("dst")));
    // Shrinking the source at the first write leaves 100000 readable bytes; this is treated as a
    // cancel with componentError(3), and the partial target is removed.
    EXPECT_EQ(sink->events.back(), "FinishedCopying " + path("src") + " " + path("dst") + " False 200000 100000");
    EXPECT_EQ(files(), std::vector<std::string>{"src"});
    EXPECT_EQ(errorNumber(), componentError(3));
    EXPECT_TRUE(d->CancelledCopy());
}

// However the blocks move (one by one inside the kernel while a sink looks on, several at a time when none
// does, or through the buffer where the kernel cannot copy), the copy is whole, and a source that ends
// before its measured length stops the copy.
struct MoveCase {
    const char* name;
    bool sink;
    int transferError;
    friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

class DuplixBlockMoves : public test::CopyFixture, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(DuplixBlockMoves, CopyWholeAndStopAtAShortSource) {
    const MoveCase& c = GetParam();
    // The cases pair a nonzero transferError with copying through the buffer, and a zero one with
    // copying in the kernel.
    fs->transferError = c.transferError;
    if (!c.sink)
        d->Unadvise(cookie);
    const size_t size = 3 * 1048576 + 5;
    const std::string bytes = write("src", size);
    EXPECT_TRUE(d->CopyFile(path("src"), path("dst")));
    EXPECT_EQ(read("dst"), bytes);
    if (c.sink) {
        // 3 * 1048576 + 5 is 48 full blocks plus 5 bytes, so 49 reads, 49 writes and one
        // FinishedCopying: 2 * 49 + 1 = 99 events.
        EXPECT_EQ(sink->events.size(), 2 * (size / 65536 + 1) + 1);
        EXPECT_EQ(sink->events.back(), "FinishedCopying " + path("src") + " " + path("dst") + " True " +
                                           std::to_string(size) + " " + std::to_string(size));
    }

    // Claiming 70000 bytes more than the file holds makes the data end early; the copy stops like
    // a cancel and "short" is removed.
    fs->sourceLength = size + 70000;
    EXPECT_FALSE(d->CopyFile(path("src"), path("short")));
    EXPECT_EQ(errorNumber(), componentError(3));
    EXPECT_TRUE(d->CancelledCopy());
    EXPECT_EQ(files(), (std::vector<std::string>{"dst", "src"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DuplixBlockMoves,
                         ::testing::Values(MoveCase{"OneByOneInTheKernel", true, 0},
                                           MoveCase{"SeveralAtATimeInTheKernel", false, 0},
                                           MoveCase{"ThroughTheBufferWithASink", true, EXDEV},
                                           MoveCase{"ThroughTheBufferWithoutASink", false, EINVAL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuplixCopyFile, AWriteFailureIsASystemErrorAndRemovesThePartialFile) {
    write("src", 200000);
    // With SIGXFSZ ignored, exceeding RLIMIT_FSIZE makes the write fail with EFBIG instead of
    // ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    limit.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The old limit is restored right after the copy, before any expectation, so a failing check
    // cannot leave the limit in place.
    const bool result = d->CopyFile(path("src"), path("dst"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(result);
    EXPECT_EQ(errorNumber(), EFBIG);
    EXPECT_EQ(errorText(), "File too large");
    EXPECT_EQ(d->DuplixError()->ErrorType(), WINDOWS_ERROR);
    EXPECT_EQ(errorSource(), "DuplixCopyFile;");
    // With a 100000-byte limit, the first 65536-byte block fits and the second fails, so 65536
    // bytes count as written.
    EXPECT_EQ(sink->events.back(), "FinishedCopying " + path("src") + " " + path("dst") + " False 200000 65536");
    EXPECT_EQ(files(), std::vector<std::string>{"src"});
    EXPECT_TRUE(d->CancelledCopy());
}

TEST_F(DuplixCopyFile, FailuresToOpenAreSystemErrorsWithoutEvents) {
    write("src", 10);
    fs->openReadError = EACCES;
    EXPECT_FALSE(d->CopyFile(path("src"), path("dst")));
    EXPECT_EQ(errorNumber(), EACCES);
    EXPECT_EQ(errorText(), "Permission denied");
    // Clearing the error means the second check sees only ENOSPC from creating the target.
    d->DuplixError()->Clear();
    fs->openReadError = 0;
    fs->createError = ENOSPC;
    EXPECT_FALSE(d->CopyFile(path("src"), path("dst")));
    EXPECT_EQ(errorNumber(), ENOSPC);
    EXPECT_TRUE(sink->events.empty());
    EXPECT_EQ(files(), std::vector<std::string>{"src"});
    EXPECT_EQ(d->CurrentDuplixing(), "");
}

TEST_F(DuplixCopyFile, ANewTargetIsNeverALinkFollowedOrAFileTruncated) {
    write("src", 10);
    write("victim", 4, 'v');
    // The target appears (as a link) between the check and the creation.
    std::filesystem::create_symlink(path("victim"), path("link"));
    fs->appearing = path("link");
    EXPECT_FALSE(d->CopyFile(path("src"), path("link")));
    EXPECT_EQ(errorNumber(), componentError(10));
    EXPECT_EQ(errorText(),
              "The file 'link' already exists.\rSpecify the OverwriteExisting flag to overwrite the file.");
    // "vwxy" is unchanged, so the victim was neither truncated nor written through the link.
    EXPECT_EQ(read("victim"), "vwxy");
    EXPECT_TRUE(std::filesystem::is_symlink(path("link")));
}

// Where the file system makes no file without a name, a new target's copy is written under a temporary name
// beside it, named at the end, and removed when the copy is cancelled.
TEST_F(DuplixCopyFile, WithoutFilesWithoutANameANewTargetIsWrittenUnderATemporaryName) {
    // With unnamed files unavailable (EOPNOTSUPP), the copy falls back to a named temporary file
    // in the target's folder.
    fs->unnamedError = EOPNOTSUPP;
    const std::string bytes = write("src", 70000);
    std::vector<std::string> during;
    sink->onEvent = [&](const std::string& line) {
        if (line.rfind("BlockWritten", 0) == 0 && during.empty())
            during = files();
    };
    EXPECT_TRUE(d->CopyFile(path("src"), path("dst")));
    // Mid-copy, the sorted listing holds the flcop temporary file and src, with no dst yet.
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0].rfind("flcop", 0), 0u) << during[0];
    EXPECT_EQ(during[1], "src");
    // For a new target, the events name the real target rather than the temporary file.
    EXPECT_EQ(sink->events.front(), "BlockRead " + path("src") + " " + path("dst") + " 65536");
    EXPECT_EQ(read("dst"), bytes);
    EXPECT_EQ(files(), (std::vector<std::string>{"dst", "src"}));

    sink->onEvent = [&](const std::string& line) {
        if (line.rfind("BlockWritten", 0) == 0)
            d->CancelCopying();
    };
    EXPECT_FALSE(d->CopyFile(path("src"), path("again")));
    EXPECT_EQ(files(), (std::vector<std::string>{"dst", "src"}));

    // A replacement too is written under its temporary name, and removed when the copy is cancelled.
    during.clear();
    std::string named;
    sink->onEvent = [&](const std::string& line) {
        if (line.rfind("BlockWritten", 0) == 0 && during.empty()) {
            during = files();
            // Skips two spaces to reach the third field, the target, which for a replacement is
            // the temporary path.
            const std::string rest = line.substr(line.find(' ', line.find(' ') + 1) + 1);
            named = std::filesystem::path(rest.substr(0, rest.find(' '))).filename().string();
        }
    };
    const std::string more = write("src", 200000, 'm');
    EXPECT_TRUE(d->CopyFile(path("src"), path("dst"), true));
    // During a replacement, the old dst, the temporary file and src exist side by side in sorted
    // order.
    EXPECT_EQ(during, (std::vector<std::string>{"dst", named, "src"}));
    EXPECT_EQ(named.rfind("flcop", 0), 0u) << named;
    EXPECT_EQ(read("dst"), more);
    EXPECT_EQ(files(), (std::vector<std::string>{"dst", "src"}));
    sink->onEvent = [&](const std::string& line) {
        if (line.rfind("BlockWritten", 0) == 0)
            d->CancelCopying();
    };
    EXPECT_FALSE(d->CopyFile(path("src"), path("dst"), true));
    EXPECT_EQ(read("dst"), more);
    EXPECT_EQ(files(), (std::vector<std::string>{"dst", "src"}));
}

// A complete copy without a name that cannot be given one is gone: the copy fails with the system's error,
// without FinishedCopying, and the target's folder is as it was.
TEST_F(DuplixCopyFile, ACopyThatCannotTakeItsNameFailsAndLeavesNothing) {
    const std::string bytes = write("src", 70000);
    // placeError makes naming the finished copy fail with ENOSPC.
    fs->placeError = ENOSPC;
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "new target");
        if (overwrite)
            write("dst", 3, 'x');
        const auto before = files();
        d->DuplixError()->Clear();
        sink->events.clear();
        EXPECT_FALSE(d->CopyFile(path("src"), path("dst"), overwrite));
        EXPECT_EQ(errorNumber(), ENOSPC);
        EXPECT_EQ(d->DuplixError()->ErrorType(), WINDOWS_ERROR);
        EXPECT_EQ(errorSource(), "DuplixCopyFile;");
        // 70000 bytes is 65536 plus 4464, so two reads and two writes occur before the naming
        // fails.
        EXPECT_EQ(sink->events.size(), 4u); // two blocks, no FinishedCopying
        EXPECT_EQ(files(), before);
        if (overwrite) {
            EXPECT_EQ(read("dst"), "xyz");
        }
    }
    fs->placeError = 0;
    // Once placeError is reset, the overwrite replaces the "xyz" left from the loop.
    EXPECT_TRUE(d->CopyFile(path("src"), path("dst"), true)) << errorText();
    EXPECT_EQ(read("dst"), bytes);
}

TEST_F(DuplixCopyFile, AFailedReplacementKeepsTheCopyAndReportsFailure) {
    const std::string bytes = write("src", 10);
    write("dst", 3, 'x');
    for (const bool refuse : {true, false}) {
        SCOPED_TRACE(refuse);
        // Two ways the replacement can fail: refused outright or an EXDEV error; both must give
        // componentError(8).
        fs->refuseReplace = refuse;
        fs->replaceError = refuse ? 0 : EXDEV;
        d->DuplixError()->Clear();
        sink->events.clear();
        EXPECT_FALSE(d->CopyFile(path("src"), path("dst"), true));
        EXPECT_EQ(read("dst"), "xyz");
        EXPECT_EQ(errorNumber(), componentError(8));
        const std::string text = errorText();
        const std::string start = "Failed to overwrite 'dst'.\rThe file has been saved under :\r'";
        ASSERT_EQ(text.rfind(start, 0), 0u) << text;
        // The text ends with a closing quote, hence the extra 1 subtracted when cutting out the
        // kept path.
        const std::string kept = text.substr(start.size(), text.size() - start.size() - 1);
        EXPECT_EQ(test::CopyFixture::read(std::filesystem::path(kept).filename().string()), bytes);
        // Removing the kept copy lets the second round start from the same listing.
        std::filesystem::remove(kept);
        EXPECT_EQ(sink->events.size(), 2u); // no FinishedCopying
    }
}

TEST_F(DuplixCopyFile, ASourceTooLongForTheByteCountsIsRefused) {
    write("src", 10);
    // 1 << 31 is one more than the largest int32_t, so the byte counts could not hold it; this is
    // refused as error 6 before any event.
    fs->sourceLength = int64_t{1} << 31;
    EXPECT_FALSE(d->CopyFile(path("src"), path("dst")));
    EXPECT_EQ(errorNumber(), 6);
    EXPECT_EQ(errorText(), "Overflow");
    EXPECT_TRUE(sink->events.empty());
    EXPECT_EQ(files(), std::vector<std::string>{"src"});
}

TEST_F(DuplixCopyFile, WithoutAnApplicationTheWindowIsLeftOutAndTheCopyWorks) {
    const std::string bytes = write("src", 70000);
    // The GUI is requested, but no application exists in this test, so no window is made and the
    // copy still works.
    d->UseGUI(true);
    EXPECT_TRUE(d->CopyFile(path("src"), path("dst")));
    EXPECT_EQ(read("dst"), bytes);
    EXPECT_EQ(detail::progressHost().window(), nullptr);
}

class DuplixCopyAllFiles : public test::CopyFixture {};

TEST_F(DuplixCopyAllFiles, CopiesEveryPair) {
    const std::string one = write("one", 70000), two = write("two", 5, 'q');
    d->AddFileToCopy(path("one"), path("one.copy"));
    d->AddFileToCopy(path("two"), path("two.copy"));
    EXPECT_TRUE(d->CopyAllFiles());
    EXPECT_EQ(read("one.copy"), one);
    EXPECT_EQ(read("two.copy"), two);
    // One FinishedCopying per queued pair.
    EXPECT_EQ(std::count_if(sink->events.begin(), sink->events.end(),
                            [](const auto& e) { return e.rfind("FinishedCopying", 0) == 0; }),
              2);
    EXPECT_EQ(errorNumber(), 0);
}

TEST_F(DuplixCopyAllFiles, AMissingSourceEndsTheBatch) {
    write("one", 10);
    write("three", 10);
    d->AddFileToCopy(path("one"), path("one.copy"));
    d->AddFileToCopy(path("two"), path("two.copy"));
    d->AddFileToCopy(path("three"), path("three.copy"));
    EXPECT_FALSE(d->CopyAllFiles());
    // The missing second source stops the batch, so "three" is never copied, and the error source
    // names the batch.
    EXPECT_EQ(files(), (std::vector<std::string>{"one", "one.copy", "three"}));
    EXPECT_EQ(errorNumber(), componentError(9));
    EXPECT_EQ(errorText(), "The file 'two' does not exist.");
    EXPECT_EQ(errorSource(), "DuplixCopyAllFiles;");

    // The batch is over: a cancelled copy records its own cancel again.
    d->DuplixError()->Clear();
    sink->onEvent = [&](const std::string& line) {
        if (line.rfind("BlockRead", 0) == 0)
            d->CancelCopying();
    };
    // After the batch, a single copy records its own name as the error source.
    EXPECT_FALSE(d->CopyFile(path("three"), path("three.copy")));
    EXPECT_EQ(errorSource(), "DuplixCopyFile;");
}

TEST_F(DuplixCopyAllFiles, ACancelInsideTheBatchIsRecordedByTheBatch) {
    write("one", 10);
    d->AddFileToCopy(path("one"), path("one.copy"));
    sink->onEvent = [&](const std::string& line) {
        if (line.rfind("BlockRead", 0) == 0)
            d->CancelCopying();
    };
    EXPECT_FALSE(d->CopyAllFiles());
    EXPECT_EQ(errorNumber(), componentError(3));
    // A cancel during the batch is recorded under the batch's name, not the inner CopyFile's.
    EXPECT_EQ(errorSource(), "DuplixCopyAllFiles;");
    EXPECT_TRUE(d->CancelledCopy()); // the batch ended early: the flag says why
    EXPECT_EQ(files(), std::vector<std::string>{"one"});
}

TEST_F(DuplixCopyAllFiles, AVetoEndsTheBatchWithoutACancelError) {
    write("one", 10);
    write("two", 10);
    d->AddFileToCopy(path("one"), path("one.copy"));
    d->AddFileToCopy(path("two"), path("two.copy"));
    sink->vetoSuccess = false;
    EXPECT_FALSE(d->CopyAllFiles());
    EXPECT_EQ(errorNumber(), 0);
    // A veto of the first pair ends the batch, so "two" is never copied and no error is set.
    EXPECT_EQ(files(), (std::vector<std::string>{"one", "one.copy", "two"}));
}

TEST_F(DuplixCopyAllFiles, AnEmptyListFollowsTheCancelFlag) {
    EXPECT_TRUE(d->CopyAllFiles());
    d->CancelCopying();
    // Even an empty list fails with componentError(3) while the cancel flag is set.
    EXPECT_FALSE(d->CopyAllFiles()); // without the window nothing clears the flag first
    EXPECT_EQ(errorNumber(), componentError(3));
    EXPECT_FALSE(d->CancelledCopy()); // the final reset cleared it
    d->UseGUI(true);
    d->CancelCopying();
    // With the window in use, the flag is cleared first, so the same empty batch succeeds.
    EXPECT_TRUE(d->CopyAllFiles());
}

TEST_F(DuplixCopyAllFiles, AHandlerEmptyingTheListEndsTheBatchWithAFailure) {
    write("one", 10);
    write("two", 10);
    d->AddFileToCopy(path("one"), path("one.copy"));
    d->AddFileToCopy(path("two"), path("two.copy"));
    // Clearing the list on the first event leaves the batch with an index past the end, reported
    // as 9, "Subscript out of range".
    sink->onEvent = [&](const std::string&) { d->ClearAllFiles(); };
    EXPECT_FALSE(d->CopyAllFiles());
    EXPECT_EQ(errorNumber(), 9);
    EXPECT_EQ(errorText(), "Subscript out of range");
}

} // namespace
} // namespace duplixor

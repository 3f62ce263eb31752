// The Duplix class: its copy list, the shared state of the library, the events and the error object.

#include "errorrecord.h"
#include "recorder.h"

#include <comlite/errorinfo.h>
#include <comlite/variant.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace duplixor {
namespace {

using test::Recorder;

constexpr int32_t kIndexError = static_cast<int32_t>(0x80040001);
constexpr int32_t kSameError = static_cast<int32_t>(0x80040002);
constexpr int32_t kRemoveError = static_cast<int32_t>(0x80040007);
constexpr int32_t kMissingError = static_cast<int32_t>(0x80040009);

struct RecordedError {
    int32_t number;
    std::string description;
    std::string source;
    ERROR_TYPE_CONSTANTS type;
};

// Copies every field at the moment of the call, so later failures or a Clear on the shared error
// object do not change what the test compares.
RecordedError errorOf(Duplix& d) {
    const auto e = d.DuplixError();
    return {e->Number(), e->Description(), e->Source(), e->ErrorType()};
}

// Joins each pair as "source>target" in index order, so one vector comparison checks order and
// duplicates at once; the index runs as int16_t to match FileCount.
std::vector<std::string> sourcesOf(Duplix& d) {
    std::vector<std::string> out;
    for (int16_t i = 0; i < d.FileCount(); ++i)
        out.push_back(d.GetSourceFileName(i) + ">" + d.GetTargetFileName(i));
    return out;
}

// TearDown calls CloseDown so the library lets go of the object it keeps, and resets the version
// provider that the RaiseCurrent cases inject, so later tests see the default again.
class DuplixTest : public ::testing::Test {
protected:
    void SetUp() override { d = Duplix::create(); }
    void TearDown() override {
        d->CloseDown();
        detail::setVersionProvider(nullptr);
    }
    std::shared_ptr<Duplix> d;
};

// A new object starts with UseGUI on and an empty list; reading index 0 then returns an empty name
// and records the index error with the getter's own name as its source.
TEST_F(DuplixTest, NewObjectHasAnEmptyListAndIndexErrorsNameTheProcedure) {
    EXPECT_EQ(d->FileCount(), 0);
    EXPECT_TRUE(d->UseGUI());
    EXPECT_EQ(d->CurrentDuplixing(), "");
    EXPECT_EQ(d->GetSourceFileName(0), "");
    const auto e = errorOf(*d);
    EXPECT_EQ(e.number, kIndexError);
    EXPECT_EQ(e.description, "The index suppplied is invalid.");
    EXPECT_EQ(e.source, "DuplixGetSourceFileName Get;");
    EXPECT_EQ(e.type, INTERNAL_DLL_ERROR);

    // The first failure's fields stay until cleared, so without this Clear the source checked
    // below would still name GetSourceFileName.
    d->DuplixError()->Clear();
    d->AddFileToCopy("a", "b");
    // With one pair only index 0 is valid, so 1 and -1 both fail and return an empty name.
    EXPECT_EQ(d->GetTargetFileName(1), "");
    EXPECT_EQ(d->GetTargetFileName(-1), "");
    EXPECT_EQ(errorOf(*d).source, "DuplixGetTargetFileName Get;");
    EXPECT_EQ(d->GetTargetFileName(0), "b");
}

TEST_F(DuplixTest, AddRefusesAnEqualPairExactlyAndKeepsDuplicates) {
    // AddFileToCopy returns -1 when it adds a pair and 0 when it refuses one; an exactly equal
    // pair is refused and the list stays empty.
    EXPECT_EQ(d->AddFileToCopy("/x/a", "/x/a"), 0);
    EXPECT_EQ(d->FileCount(), 0);
    EXPECT_EQ(errorOf(*d).number, kSameError);
    EXPECT_EQ(errorOf(*d).description, "The file name and target are the same.");
    EXPECT_EQ(errorOf(*d).source, "DuplixAddFileToCopy;");

    EXPECT_EQ(d->AddFileToCopy("/x/a", "/x/A"), -1); // letter case counts
    EXPECT_EQ(d->AddFileToCopy("/x/a", "/x/A"), -1);
    EXPECT_EQ(sourcesOf(*d), (std::vector<std::string>{"/x/a>/x/A", "/x/a>/x/A"}));
    EXPECT_TRUE(d->ClearAllFiles());
    EXPECT_EQ(d->FileCount(), 0);
}

// 32767 is the largest count an int16_t holds, so the 32768th add is refused, the count stays at
// 32767, and the recorded number is 6 with "Overflow".
TEST_F(DuplixTest, AddRefusesThePairThatWouldOverflowTheCount) {
    // ASSERT stops the loop at the first refusal instead of reporting thousands of failures.
    for (int i = 0; i < 32767; ++i)
        ASSERT_EQ(d->AddFileToCopy("s", std::to_string(i)), -1);
    EXPECT_EQ(d->FileCount(), 32767);
    EXPECT_EQ(d->AddFileToCopy("s", "one more"), 0);
    EXPECT_EQ(d->FileCount(), 32767);
    EXPECT_EQ(errorOf(*d).number, 6);
    EXPECT_EQ(errorOf(*d).description, "Overflow");
}

// One reference passed to RemoveFile, with the expected return, the pairs left afterwards and the
// error number and text recorded.
struct RemoveCase {
    const char* name;
    comlite::Variant ref;
    bool result;
    std::vector<std::string> left;
    int32_t error;
    std::string description;
    // Prints only the name, so gtest labels a case by it instead of dumping the Variant.
    friend void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }
};

class DuplixRemoveFile : public DuplixTest, public ::testing::WithParamInterface<RemoveCase> {};

// Two pairs share the source "s0", at indexes 0 and 2, so removing by name and removing by index
// pick different pairs.
TEST_P(DuplixRemoveFile, RemovesThePairItNames) {
    const RemoveCase& c = GetParam();
    d->AddFileToCopy("s0", "t0");
    d->AddFileToCopy("1", "t1");
    d->AddFileToCopy("s0", "t2");
    EXPECT_EQ(d->RemoveFile(c.ref), c.result);
    EXPECT_EQ(sourcesOf(*d), c.left);
    // Read even after a success, so the successful cases also check that no error was recorded.
    EXPECT_EQ(errorOf(*d).number, c.error);
    EXPECT_EQ(errorOf(*d).description, c.description);
}

const std::string kNotInList = " from the collection of files to copy because it could not be found in the collection.";

// Worked cases: the text "1" removes index 1; 0.5 rounds to 0 and removes the first pair; 3 is
// past the last index 2; 40000.0 does not fit an int16_t and records "Overflow"; the name "s0"
// removes only its first match, index 0.
INSTANTIATE_TEST_SUITE_P(
    Refs, DuplixRemoveFile,
    ::testing::Values(
        RemoveCase{"Index0", comlite::Variant(int16_t{0}), true, {"1>t1", "s0>t2"}, 0, ""},
        // Of two pairs with the same source, the index names the second one.
        RemoveCase{"Index2", comlite::Variant(int32_t{2}), true, {"s0>t0", "1>t1"}, 0, ""},
        RemoveCase{"TextIsAnIndex", comlite::Variant(std::string("1")), true, {"s0>t0", "s0>t2"}, 0, ""},
        RemoveCase{"HalfRoundsToEven", comlite::Variant(0.5), true, {"1>t1", "s0>t2"}, 0, ""},
        RemoveCase{"NameRemovesTheFirst", comlite::Variant(std::string("s0")), true, {"1>t1", "s0>t2"}, 0, ""},
        RemoveCase{"UnknownName",
                   comlite::Variant(std::string("nope")),
                   false,
                   {"s0>t0", "1>t1", "s0>t2"},
                   kRemoveError,
                   "Could not remove the file nope" + kNotInList},
        RemoveCase{"IndexOutOfRange",
                   comlite::Variant(int16_t{3}),
                   false,
                   {"s0>t0", "1>t1", "s0>t2"},
                   kIndexError,
                   "The index suppplied is invalid."},
        RemoveCase{"IndexOverflow", comlite::Variant(40000.0), false, {"s0>t0", "1>t1", "s0>t2"}, 6, "Overflow"}),
    [](const auto& info) { return std::string(info.param.name); });

// The only pair, removed by its source name, leaves count 0, after which index 0 is invalid again.
TEST_F(DuplixTest, RemovingTheLastPairEmptiesTheList) {
    d->AddFileToCopy("a", "b");
    EXPECT_TRUE(d->RemoveFile(comlite::Variant(std::string("a"))));
    EXPECT_EQ(d->FileCount(), 0);
    EXPECT_EQ(d->GetSourceFileName(0), "");
}

// The index failure at 5 comes second, so every field still holds the same-name error from the
// add.
TEST_F(DuplixTest, TheFirstFailureStaysFieldByFieldUntilCleared) {
    d->AddFileToCopy("a", "a");
    d->GetSourceFileName(5);
    auto e = errorOf(*d);
    EXPECT_EQ(e.number, kSameError);
    EXPECT_EQ(e.description, "The file name and target are the same.");
    EXPECT_EQ(e.source, "DuplixAddFileToCopy;");

    // ErrorType takes a new value only while it is NO_ERROR: before Clear WINDOWS_ERROR is
    // ignored; after Clear it sticks and the later INTERNAL_DLL_ERROR is ignored.
    auto error = d->DuplixError();
    error->ErrorType(WINDOWS_ERROR); // already set: stays
    EXPECT_EQ(error->ErrorType(), INTERNAL_DLL_ERROR);
    EXPECT_TRUE(error->Clear());
    EXPECT_EQ(error->Number(), 0);
    EXPECT_EQ(error->Description(), "");
    EXPECT_EQ(error->Source(), "");
    EXPECT_EQ(error->HelpFile(), "");
    EXPECT_EQ(error->HelpContextID(), 0);
    EXPECT_EQ(error->ErrorType(), NO_ERROR);
    error->ErrorType(WINDOWS_ERROR);
    error->ErrorType(INTERNAL_DLL_ERROR);
    EXPECT_EQ(error->ErrorType(), WINDOWS_ERROR);
}

// Every object returns the same error object, so a failure through d is read through other.
TEST_F(DuplixTest, StateIsSharedBetweenObjects) {
    auto other = Duplix::create();
    const auto error = other->DuplixError();
    EXPECT_EQ(d->DuplixError(), error);
    d->GetSourceFileName(1);
    EXPECT_EQ(other->DuplixError()->Number(), kIndexError);

    // A new object empties the record; the old object keeps what it had and no longer receives.
    auto third = Duplix::create();
    // The new object gave the shared state a fresh record: d reads 0, while the earlier pointer
    // keeps its index error and misses the later same-name failure.
    EXPECT_EQ(d->DuplixError()->Number(), 0);
    EXPECT_EQ(error->Number(), kIndexError);
    d->AddFileToCopy("a", "a");
    EXPECT_EQ(error->Description(), "The index suppplied is invalid.");

    // Cancelling through one object is seen by every object.
    EXPECT_FALSE(d->CancelCopying());
    EXPECT_TRUE(third->CancelledCopy());
    EXPECT_FALSE(other->ResumeCopying());
    EXPECT_FALSE(d->CancelledCopy());
    // third is the latest object, which the library keeps until its CloseDown.
    third->CloseDown();
}

// The library holds a reference only to the most recently created object; creating another
// releases the previous one, and CloseDown releases the current one.
TEST_F(DuplixTest, TheLatestObjectLivesUntilCloseDown) {
    std::weak_ptr<Duplix> first = d;
    d.reset();
    ASSERT_FALSE(first.expired()); // kept by the library
    auto second = Duplix::create();
    EXPECT_TRUE(first.expired()); // the new object took its place

    std::weak_ptr<Duplix> kept = second;
    second.reset();
    ASSERT_FALSE(kept.expired());
    kept.lock()->CloseDown();
    EXPECT_TRUE(kept.expired());
    // Recreated so TearDown has an object to close down.
    d = Duplix::create();
}

TEST_F(DuplixTest, EventsReachEverySinkInOrderAndAnUnadviseDuringAnEventIsSafe) {
    auto one = std::make_shared<Recorder>();
    auto two = std::make_shared<Recorder>();
    // Cookies count up by one, so the second cookie is known before two is advised and can be
    // unadvised from inside one's handler.
    const uint32_t cookieTwo = d->Advise(one) + 1;
    EXPECT_EQ(d->Advise(two), cookieTwo);
    std::vector<std::string> order;
    one->onEvent = [&](const std::string&) {
        order.push_back("one");
        d->Unadvise(cookieTwo);
    };
    two->onEvent = [&](const std::string&) { order.push_back("two"); };

    EXPECT_FALSE(d->CancelCopying());
    EXPECT_TRUE(d->CancelledCopy());
    EXPECT_EQ(one->events, std::vector<std::string>{"CopyCancelled "});
    // two was advised after one, and one unadvised it during the same event, so two gets nothing
    // from it.
    EXPECT_TRUE(two->events.empty()); // disconnected by the sink before it
    EXPECT_EQ(order, std::vector<std::string>{"one"});

    d->Advise(two);
    one->onEvent = nullptr;
    d->CancelCopying();
    EXPECT_EQ(one->events.size(), 2u);
    EXPECT_EQ(two->events, std::vector<std::string>{"CopyCancelled "});
    // Clears the shared cancel flag so later tests do not start cancelled.
    d->ResumeCopying();
}

// The handler closes down and drops the client's last reference while CancelCopying is still
// running; the call returns normally and the object expires only afterwards.
TEST_F(DuplixTest, AHandlerThatClosesDownDoesNotFreeTheRunningObject) {
    auto sink = std::make_shared<Recorder>();
    std::weak_ptr<Duplix> weak = d;
    sink->onEvent = [&](const std::string&) {
        d->CloseDown();
        d.reset(); // the last reference of the client
    };
    // A raw pointer is used because d is reset inside the handler while the call is under way.
    Duplix* raw = d.get();
    raw->Advise(sink);
    EXPECT_FALSE(raw->CancelCopying());
    EXPECT_TRUE(weak.expired());
    d = Duplix::create();
    d->ResumeCopying();
}

// An exception from one sink is recorded as the error description, and the sinks after it still
// get the event.
TEST_F(DuplixTest, AThrowingHandlerIsRecordedAndTheOthersStillRun) {
    struct Thrower : DuplixEvents {
        void CopyCancelled(const std::string&) override { throw std::runtime_error("handler failed"); }
    };
    auto after = std::make_shared<Recorder>();
    d->Advise(std::make_shared<Thrower>());
    d->Advise(after);
    EXPECT_FALSE(d->CancelCopying());
    EXPECT_EQ(after->events.size(), 1u);
    EXPECT_EQ(errorOf(*d).description, "handler failed");
    d->ResumeCopying();
}

// RaiseCurrent: the number one higher, the prefix by error type.
struct RaiseCase {
    const char* name;
    ERROR_TYPE_CONSTANTS type;
    int32_t number;
    std::optional<OsVersion> version;
    // The number RaiseCurrent throws, one more than the recorded number.
    int32_t raised;
    std::string description;
    friend void PrintTo(const RaiseCase& c, std::ostream* os) { *os << c.name; }
};

class DuplixRaiseCurrent : public DuplixTest, public ::testing::WithParamInterface<RaiseCase> {};

// A global because the provider lambda captures nothing; it returns whatever this holds when
// RaiseCurrent calls it.
std::optional<OsVersion> injectedVersion;

TEST_P(DuplixRaiseCurrent, RaisesTheRecordedError) {
    const RaiseCase& c = GetParam();
    injectedVersion = c.version;
    detail::setVersionProvider([] { return injectedVersion; });
    auto error = d->DuplixError();
    // For NO_ERROR the record stays empty, and RaiseCurrent still throws, with number 1 and a bare
    // "No Error : " prefix.
    if (c.type != NO_ERROR) {
        // ErrorRecord reaches the setters the error object keeps from clients.
        detail::ErrorRecord record(*error);
        record.SetNumber(c.number);
        record.SetDescription("recorded");
        record.SetSource("DuplixCopyFile;");
        record.SetHelpFile("help.chm");
        record.SetHelpContextID(7);
        error->ErrorType(c.type);
    }
    try {
        error->RaiseCurrent();
        FAIL() << "nothing raised";
    } catch (const comlite::AutomationError& raised) {
        EXPECT_EQ(raised.number(), c.raised);
        EXPECT_EQ(raised.description(), c.description);
        EXPECT_EQ(raised.source(), c.type == NO_ERROR ? "" : "DuplixCopyFile;");
        EXPECT_EQ(raised.helpFile(), c.type == NO_ERROR ? "" : "help.chm");
    }
    // Raising leaves the recorded number as it was.
    EXPECT_EQ(error->Number(), c.type == NO_ERROR ? 0 : c.number); // nothing else changes
}

// The first field of the version picks the prefix: 2, 1 and 0 name a platform with "major.minor"
// from the other two fields; 6 gets none, leaving just the description.
INSTANTIATE_TEST_SUITE_P(Prefixes, DuplixRaiseCurrent,
                         ::testing::Values(RaiseCase{"Empty", NO_ERROR, 0, std::nullopt, 1, "No Error : "},
                                           RaiseCase{"Internal", INTERNAL_DLL_ERROR, kMissingError, std::nullopt,
                                                     kMissingError + 1, "Sonaret Error : recorded"},
                                           RaiseCase{"WindowsNt", WINDOWS_ERROR, 5, OsVersion{2, 5, 1}, 6,
                                                     "Windows NT (Version 5.1) Error : recorded"},
                                           RaiseCase{"Windows9x", WINDOWS_ERROR, 5, OsVersion{1, 4, 10}, 6,
                                                     "Windows 95/98 (Version 4.10) Error : recorded"},
                                           RaiseCase{"Win32s", WINDOWS_ERROR, 5, OsVersion{0, 3, 1}, 6,
                                                     "Windows 32S (Version 3.1) Error : recorded"},
                                           RaiseCase{"OtherPlatform", WINDOWS_ERROR, 5, OsVersion{6, 6, 1}, 6,
                                                     "recorded"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the provider reset to default, a WINDOWS_ERROR raises its description without any platform
// prefix.
TEST_F(DuplixTest, TheDefaultVersionNamesNoPlatform) {
    auto error = d->DuplixError();
    detail::ErrorRecord record(*error);
    record.SetNumber(2);
    record.SetDescription("No such file or directory");
    error->ErrorType(WINDOWS_ERROR);
    try {
        error->RaiseCurrent();
        FAIL();
    } catch (const comlite::AutomationError& raised) {
        EXPECT_EQ(raised.description(), "No such file or directory");
    }
}

// A provider that sets errno and returns no version keeps RaiseCurrent from throwing; it records
// the failure instead.
TEST_F(DuplixTest, RaiseCurrentRecordsWhatKeepsItFromRaising) {
    detail::setVersionProvider([]() -> std::optional<OsVersion> {
        errno = 38;
        return std::nullopt;
    });
    auto error = d->DuplixError();
    detail::ErrorRecord(*error).SetNumber(5);
    error->ErrorType(WINDOWS_ERROR);
    // The error object raising is the shared one, so its own first values stay.
    EXPECT_NO_THROW(error->RaiseCurrent());
    // Number 5 was set first and stays; only the empty description and source take the failure's
    // values.
    EXPECT_EQ(error->Number(), 5);
    EXPECT_EQ(error->Description(), "The API call to GetVersionEx() failed.");
    EXPECT_EQ(error->Source(), "DuplixErrorRaiseCurrent;");

    error->Clear();
    // One more than the largest int32_t would overflow, so nothing is raised and "Overflow" is
    // recorded.
    detail::ErrorRecord(*error).SetNumber(std::numeric_limits<int32_t>::max());
    error->ErrorType(INTERNAL_DLL_ERROR);
    EXPECT_NO_THROW(error->RaiseCurrent());
    EXPECT_EQ(error->Description(), "Overflow");
}

} // namespace
} // namespace duplixor

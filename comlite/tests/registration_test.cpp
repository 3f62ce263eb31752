// Registering a component library, finding and creating its class through the loader, calling it late
// bound, unregistering it, and what the loader refuses.
#include "regsvrprocess.h"
#include "testserver.h"

#include <comlite/dispatch.h>
#include <comlite/errorinfo.h>
#include <comlite/loader.h>
#include <comlite/registration.h>
#include <comlite/server.h>

#include "platform/registrystore.h"
#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace comlite;
namespace fs = std::filesystem;

namespace {

// The test component, loaded as any client would load it.
struct TestServer {
    // Loads the test component with RTLD_NOW so every symbol is resolved at once, and RTLD_LOCAL
    // so its symbols do not serve libraries loaded later; handle stays null when the load fails,
    // which the first test asserts before any call.
    TestServer() : handle(::dlopen(COMLITE_TESTSERVER, RTLD_NOW | RTLD_LOCAL)) {}
    // Looks up an exported entry point by name and casts it to the function type F; the wrappers
    // below call the result directly, so each symbol they name must be exported.
    template <class F> F entry(const char* name) const { return reinterpret_cast<F>(::dlsym(handle, name)); }
    // Each wrapper calls one exported function of the component and passes its HRESULT on;
    // registering and unregistering write and remove the keys the tests then read back from the
    // store.
    HRESULT registerServer() const { return entry<RegisterServerFunction>(kRegisterServerSymbol)(); }
    HRESULT unregisterServer() const { return entry<RegisterServerFunction>(kUnregisterServerSymbol)(); }
    // The component's type library, from which RegistrationKeys derives the set of keys a
    // registration writes.
    const TypeLibrary& typeLibrary() const { return *entry<GetTypeLibraryFunction>(kGetTypeLibrarySymbol)(); }
    // S_OK while no object of the component is alive and S_FALSE while one is, as the late-bound
    // test checks before creation, during it and after reset.
    HRESULT canUnloadNow() const { return entry<RegisterServerFunction>(kCanUnloadNowSymbol)(); }
    void* handle;
};

// Gives each test a fresh registry store: XDG_CONFIG_HOME is set to a temporary folder, the same
// variable runRegsvr sets for regsvr child runs given that folder, so the keys the tests read and
// the ones regsvr writes share one store.
class ComliteRegistration : public ::testing::Test {
protected:
    // The last argument 1 overwrites any inherited value; tmp, root and server are all initialised
    // before this body runs, so root already holds the temporary path.
    ComliteRegistration() { ::setenv("XDG_CONFIG_HOME", root.c_str(), 1); }

    // Built afresh on each call; store() is its folder, and storeFiles() lists the entry names in
    // it, one per key as the count check in the first test shows.
    orvex::RegistryStore registry() const { return orvex::RegistryStore(UserRegistryFolder()); }
    fs::path store() const { return registry().folder(); }
    std::set<fs::path> storeFiles() const {
        std::set<fs::path> files;
        for (const auto& entry : fs::directory_iterator(store()))
            files.insert(entry.path().filename());
        return files;
    }
    // Joins kClassesRoot and the key with a backslash; the empty name is the key's default value,
    // and an absent key or value gives an empty optional.
    std::optional<std::string> value(const std::string& key, const std::string& name = "") const {
        return registry().queryValue(std::string(kClassesRoot) + "\\" + key, name);
    }

    // Declaration order matters: root copies tmp's path, so tmp must be declared first.
    orvex::test::TempDir tmp;
    fs::path root = tmp.path();
    TestServer server;
};

// An unrelated key is written first, so comparing the store with before after unregistering proves
// that only the component's own keys were removed.
TEST_F(ComliteRegistration, WritesTheClassProgIdsAndTypeLibraryAndRemovesExactlyThem) {
    ASSERT_NE(server.handle, nullptr) << ::dlerror();
    orvex::RegistryStore reg = registry();
    ASSERT_TRUE(reg.setValue("HKEY_CLASSES_ROOT\\Other.Class\\CLSID", "", "{00000000-0000-0000-0000-000000000001}"));
    const std::set<fs::path> before = storeFiles();

    ASSERT_EQ(server.registerServer(), S_OK);
    const std::string clsid = testserver::kClsid.toString();
    // canonical resolves links and relative parts, since the registered InprocServer32 and linux
    // type-library paths are compared against the real absolute path.
    const std::string path = fs::canonical(COMLITE_TESTSERVER).string();
    EXPECT_EQ(value("CLSID\\" + clsid), "Counter Class");
    EXPECT_EQ(value("CLSID\\" + clsid + "\\ProgID"), "Comlite.Counter.1");
    EXPECT_EQ(value("CLSID\\" + clsid + "\\VersionIndependentProgID"), "Comlite.Counter");
    // Programmable is checked for presence only; no value of it is compared.
    EXPECT_TRUE(value("CLSID\\" + clsid + "\\Programmable"));
    EXPECT_EQ(value("CLSID\\" + clsid + "\\InprocServer32"), path);
    EXPECT_EQ(value("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(value("CLSID\\" + clsid + "\\TypeLib"), testserver::kLibId.toString());
    EXPECT_EQ(value("Comlite.Counter.1\\CLSID"), clsid);
    EXPECT_EQ(value("Comlite.Counter\\CLSID"), clsid);
    EXPECT_EQ(value("Comlite.Counter\\CurVer"), "Comlite.Counter.1");
    EXPECT_EQ(value("TypeLib\\" + testserver::kLibId.toString() + "\\1.0"), "Counter 1.0 Type Library");
    EXPECT_EQ(value("TypeLib\\" + testserver::kLibId.toString() + "\\1.0\\0\\linux"), path);
    EXPECT_EQ(value("Interface\\" + testserver::kIid.toString()), "ICounter");
    // The store grew by exactly as many entries as RegistrationKeys derives from the type library,
    // so nothing beyond those keys was written.
    EXPECT_EQ(storeFiles().size(), before.size() + RegistrationKeys(server.typeLibrary()).size());

    ASSERT_EQ(server.unregisterServer(), S_OK);
    EXPECT_EQ(storeFiles(), before);
    // A second unregistration finds nothing left to remove and still returns S_OK.
    EXPECT_EQ(server.unregisterServer(), S_OK) << "removing what is gone is no failure";
}

TEST_F(ComliteRegistration, CreatesTheRegisteredClassAndCallsItLateBound) {
    ASSERT_EQ(server.registerServer(), S_OK);
    // The version-independent ProgID, the versioned ProgID and the CLSID string each resolve to
    // the same class and the same canonical library path.
    for (const std::string& name :
         {std::string("Comlite.Counter"), std::string("Comlite.Counter.1"), testserver::kClsid.toString()}) {
        const ClassLocation location = FindClass(name);
        EXPECT_EQ(location.clsid, testserver::kClsid);
        EXPECT_EQ(location.libraryPath, fs::canonical(COMLITE_TESTSERVER).string());
    }

    EXPECT_EQ(server.canUnloadNow(), S_OK);
    std::shared_ptr<Dispatch> counter = CreateObject("Comlite.Counter");
    ASSERT_TRUE(counter);
    EXPECT_EQ(server.canUnloadNow(), S_FALSE) << "an object is alive";
    Variant result;
    // Mixed argument types: the string "40" and the 16-bit 2 are both converted, and Add returns
    // their sum as the 32-bit 42.
    Variant args[] = {Variant("40"), Variant(int16_t{2})};
    EXPECT_EQ(counter->Invoke(testserver::kAdd, InvokeKind::Method, args, result), S_OK);
    EXPECT_EQ(result, Variant(int32_t{42}));
    // Only the first argument is passed; the result 41 from 40 shows the left-out optional second
    // argument counts as 1.
    EXPECT_EQ(counter->Invoke(testserver::kAdd, InvokeKind::Method, std::span(args, 1), result), S_OK)
        << "a left-out optional argument";
    EXPECT_EQ(result, Variant(int32_t{41}));

    // A failure inside the library reaches this thread's error information, and the next success clears it.
    EXPECT_EQ(counter->Invoke(testserver::kFail, InvokeKind::Method, result), testserver::kFailNumber);
    // GetErrorInfo reads the calling thread's error information, set by the failing call just
    // above.
    const std::optional<ErrorInfo> error = GetErrorInfo();
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, (ErrorInfo{testserver::kIid, "Counter", "Failed on purpose", "counter.hlp", 42}));
    // A string that cannot convert gives DISP_E_TYPEMISMATCH; the error information is checked
    // only after the successful Name get that follows.
    Variant wrong[] = {Variant("not a number")};
    EXPECT_EQ(counter->Invoke(testserver::kAdd, InvokeKind::Method, wrong, result), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(counter->Invoke(testserver::kName, InvokeKind::PropertyGet, result), S_OK);
    EXPECT_FALSE(GetErrorInfo());
    // An unknown DISPID, and Fail asked for as a property get although it is a method, both give
    // DISP_E_MEMBERNOTFOUND; for Add, no argument and three arguments both give
    // DISP_E_BADPARAMCOUNT.
    EXPECT_EQ(counter->Invoke(99, InvokeKind::Method, result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(counter->Invoke(testserver::kFail, InvokeKind::PropertyGet, result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(counter->Invoke(testserver::kAdd, InvokeKind::Method, result), DISP_E_BADPARAMCOUNT)
        << "a required argument left out";
    Variant tooMany[] = {Variant(int32_t{1}), Variant(int32_t{2}), Variant(int32_t{3})};
    EXPECT_EQ(counter->Invoke(testserver::kAdd, InvokeKind::Method, tooMany, result), DISP_E_BADPARAMCOUNT);

    // Events reach a sink written on this side of the library boundary.
    struct Sink final : Dispatch {
        const Guid& interfaceId() const override { return testserver::kEventsIid; }
        HRESULT callMember(DISPID dispid, InvokeKind, std::span<Variant> args, Variant&) override {
            seen.push_back(std::to_string(dispid) + ":" + args[0].asString());
            return S_OK;
        }
        std::vector<std::string> seen;
    };
    const auto sink = std::make_shared<Sink>();
    uint32_t cookie = 0;
    // Advise returns a cookie naming this connection; Unadvise with that cookie ends delivery, so
    // the second put raises nothing the sink sees.
    ASSERT_EQ(counter->Advise(sink, cookie), S_OK);
    Variant name[] = {Variant("first")};
    EXPECT_EQ(counter->Invoke(testserver::kName, InvokeKind::PropertyPut, name, result), S_OK);
    ASSERT_EQ(counter->Unadvise(cookie), S_OK);
    name[0] = "second";
    EXPECT_EQ(counter->Invoke(testserver::kName, InvokeKind::PropertyPut, name, result), S_OK);
    // Only the put made before Unadvise arrived; the get below shows that the later put of
    // "second" still took effect.
    EXPECT_EQ(sink->seen, std::vector<std::string>{"1:first"});
    EXPECT_EQ(counter->Invoke(testserver::kName, InvokeKind::PropertyGet, result), S_OK);
    EXPECT_EQ(result, Variant("second"));

    // Dropping the last reference lets the component report that it can unload again.
    counter.reset();
    EXPECT_EQ(server.canUnloadNow(), S_OK);

    ASSERT_EQ(server.unregisterServer(), S_OK);
    // Once unregistered, CreateObject throws AutomationError with REGDB_E_CLASSNOTREG and a
    // description naming the class asked for.
    try {
        CreateObject("Comlite.Counter");
        FAIL() << "created an unregistered class";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), REGDB_E_CLASSNOTREG);
        EXPECT_NE(e.description().find("Comlite.Counter"), std::string::npos);
    }
}

// The number of the AutomationError that creating the test class throws; S_OK when it is created.
HRESULT createError() {
    // E_POINTER only when CreateObject returns an empty pointer without throwing, which keeps that
    // case apart from success and from every thrown number.
    try {
        return CreateObject("Comlite.Counter") ? S_OK : E_POINTER;
    } catch (const AutomationError& e) {
        return e.number();
    }
}

// Each case changes the store, checks the loader's refusal, then restores the state, so the next
// case starts from a loadable registration.
TEST_F(ComliteRegistration, RefusesAStoreOthersMayChangeAndARelativeLibraryPath) {
    ASSERT_EQ(server.registerServer(), S_OK);
    ASSERT_EQ(createError(), S_OK);

    // 0777 lets everyone write the store folder and 0770 its group; both are refused with
    // E_ACCESSDENIED, and 0700 restores it.
    ASSERT_EQ(::chmod(store().c_str(), 0777), 0);
    EXPECT_EQ(createError(), E_ACCESSDENIED) << "world-writable store";
    ASSERT_EQ(::chmod(store().c_str(), 0770), 0);
    EXPECT_EQ(createError(), E_ACCESSDENIED) << "group-writable store";
    ASSERT_EQ(::chmod(store().c_str(), 0700), 0);

    const std::string serverKey =
        std::string(kClassesRoot) + "\\CLSID\\" + testserver::kClsid.toString() + "\\InprocServer32";
    // keyFile maps a key to its file in the store; 0622 lets group and others write this one key,
    // refused just as a writable folder is.
    const fs::path keyFile = registry().keyFile(serverKey);
    ASSERT_EQ(::chmod(keyFile.c_str(), 0622), 0);
    EXPECT_EQ(createError(), E_ACCESSDENIED) << "group-writable key";
    ASSERT_EQ(::chmod(keyFile.c_str(), 0600), 0);

    orvex::RegistryStore reg = registry();
    // Two ProgIDs whose CurVer values name each other: CurVer is followed once to Comlite.Loop,
    // which has no CLSID key, so the answer is REGDB_E_CLASSNOTREG rather than an endless loop.
    ASSERT_TRUE(reg.setValue("HKEY_CLASSES_ROOT\\Comlite.Counter\\CurVer", "", "Comlite.Loop"));
    ASSERT_TRUE(reg.setValue("HKEY_CLASSES_ROOT\\Comlite.Loop\\CurVer", "", "Comlite.Counter"));
    EXPECT_EQ(createError(), REGDB_E_CLASSNOTREG) << "CurVer is followed once, never round a loop";
    ASSERT_TRUE(reg.setValue("HKEY_CLASSES_ROOT\\Comlite.Counter\\CurVer", "", "Comlite.Counter.1"));

    // A bare file name is refused with E_ACCESSDENIED, while an absolute path that cannot be
    // loaded gives E_FAIL.
    ASSERT_TRUE(reg.setValue(serverKey, "", "libcounter.so"));
    EXPECT_EQ(createError(), E_ACCESSDENIED) << "relative library path";
    ASSERT_TRUE(reg.setValue(serverKey, "", "/nonexistent/libcounter.so"));
    EXPECT_EQ(createError(), E_FAIL) << "a library that cannot be loaded";
}

// Runs the built regsvr with the store under root and no time limit.
std::pair<int, std::string> regsvr(const fs::path& root, const QStringList& args) {
    return comlite::test::runRegsvr(COMLITE_REGSVR, root, args);
}

TEST_F(ComliteRegistration, RegsvrRegistersQueriesAndUnregisters) {
    const QString library = COMLITE_TESTSERVER;
    const std::string path = fs::canonical(COMLITE_TESTSERVER).string();
    // regsvr prints the canonical path it registered or unregistered; -q prints the class's CLSID
    // and library path for a ProgID.
    EXPECT_EQ(regsvr(root, {library}), std::make_pair(0, "Registered " + path + "\n"));
    EXPECT_EQ(regsvr(root, {"-q", "Comlite.Counter"}),
              std::make_pair(0, testserver::kClsid.toString() + " " + path + "\n"));
    EXPECT_EQ(regsvr(root, {"-u", library}), std::make_pair(0, "Unregistered " + path + "\n"));

    // Exit code 1 for a class not registered, a missing file or a file that is no library; 2 for
    // no arguments or an unknown option.
    const auto [code, text] = regsvr(root, {"-q", "Comlite.Counter"});
    EXPECT_EQ(code, 1);
    EXPECT_EQ(text, "regsvr: Class not registered: Comlite.Counter\n");
    EXPECT_EQ(regsvr(root, {"/nonexistent/lib.so"}).first, 1);
    EXPECT_EQ(regsvr(root, {COMLITE_REGSVR}).first, 1) << "not a library";
    EXPECT_EQ(regsvr(root, {}).first, 2);
    EXPECT_EQ(regsvr(root, {"-x", library}).first, 2);
}

// Paths that name no regular file, each with what stands there: a FIFO (which a load would wait on for a
// writer), a folder, a device and a link to a FIFO.
std::vector<std::pair<std::string, fs::path>> notRegularFiles(const fs::path& folder) {
    // EXPECT, not ASSERT: a helper that returns a value cannot use ASSERT, so a failed mkfifo is
    // reported and the test goes on.
    EXPECT_EQ(::mkfifo((folder / "libpipe.so").c_str(), 0600), 0);
    fs::create_directory(folder / "libfolder.so");
    fs::create_symlink(folder / "libpipe.so", folder / "liblink.so");
    return {{"FIFO", folder / "libpipe.so"},
            {"folder", folder / "libfolder.so"},
            {"device", "/dev/null"},
            {"link to a FIFO", folder / "liblink.so"}};
}

TEST_F(ComliteRegistration, RegsvrRefusesAPathThatIsNotARegularFileAtOnce) {
    for (const auto& [what, path] : notRegularFiles(root)) {
        for (const QStringList& args :
             {QStringList{QString::fromStdString(path)}, QStringList{"-u", QString::fromStdString(path)}}) {
            SCOPED_TRACE(what + " " + args.join(' ').toStdString());
            // The 30-second limit means a run that waits on the FIFO is killed and reports -1
            // instead of hanging the suite.
            const auto [code, text] = comlite::test::runRegsvr(COMLITE_REGSVR, root, args, 30000);
            EXPECT_EQ(code, 1) << "-1: it did not end";
            // The message names the canonical path: for the link the FIFO it resolves to, for
            // /dev/null the device itself.
            EXPECT_EQ(text, "regsvr: " + fs::canonical(path).string() + " is not a regular file\n");
        }
    }
    // Neither the registering nor the unregistering runs left the class registered.
    EXPECT_EQ(comlite::test::runRegsvr(COMLITE_REGSVR, root, {"-q", "Comlite.Counter"}).first, 1)
        << "nothing was registered";
}

// The loader refuses a registered library path that names no regular file. Should it ever wait on the
// FIFO, the test opens the FIFO's other end so that the wait ends and the test fails instead of hanging.
TEST_F(ComliteRegistration, TheLoaderRefusesALibraryThatIsNotARegularFileAtOnce) {
    ASSERT_EQ(server.registerServer(), S_OK);
    const std::string serverKey =
        std::string(kClassesRoot) + "\\CLSID\\" + testserver::kClsid.toString() + "\\InprocServer32";
    for (const auto& [what, path] : notRegularFiles(root)) {
        SCOPED_TRACE(what);
        // Points InprocServer32 straight at each non-regular path after a normal registration, so
        // only the loader's own check stands between it and the load.
        ASSERT_TRUE(registry().setValue(serverKey, "", path.string()));
        std::promise<std::string> outcome;
        std::future<std::string> result = outcome.get_future();
        // CreateObject runs on its own thread so this one can notice a wait and end it; the
        // outcome is "created" or the error number and description.
        std::thread creator([&outcome] {
            try {
                CreateObject("Comlite.Counter");
                outcome.set_value("created");
            } catch (const AutomationError& e) {
                outcome.set_value(std::to_string(e.number()) + " " + e.description());
            }
        });
        const bool ended = result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        if (!ended) {
            // O_NONBLOCK keeps this open from blocking when no reader is waiting; for the folder
            // it fails, and an opened writer is closed at once.
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        // join comes before reading the future, so the thread has finished with outcome, which
        // lives only in this iteration, before it goes out of scope.
        creator.join();
        EXPECT_TRUE(ended) << "the loader waited on it";
        // Named where it stands: a link is followed to it.
        EXPECT_EQ(result.get(), std::to_string(E_FAIL) + " Cannot create an object of Comlite.Counter: " +
                                    fs::canonical(path).string() + " is not a regular file");
    }
}

// Two regsvr runs at the same time end as if one ran after the other. Two copies of one library register
// the same class: every key that names a library names the same copy. A registration races an
// unregistration: all of the keys are left, or none.
TEST_F(ComliteRegistration, RegsvrRunsAtTheSameTimeEndAsIfOneRanAfterTheOther) {
    // Two identical copies in different folders register the same CLSID, so which run finished
    // last shows only in the paths.
    const fs::path copies[] = {root / "first" / "libcounter.so", root / "second" / "libcounter.so"};
    for (const fs::path& copy : copies) {
        fs::create_directories(copy.parent_path());
        fs::copy_file(COMLITE_TESTSERVER, copy);
    }
    const std::string paths[] = {fs::canonical(copies[0]).string(), fs::canonical(copies[1]).string()};
    const QString first = QString::fromStdString(paths[0]);
    const QString second = QString::fromStdString(paths[1]);
    const std::vector<std::string> keys = RegistrationKeys(server.typeLibrary());
    const std::string clsid = testserver::kClsid.toString();
    const std::string typeLib = "TypeLib\\" + testserver::kLibId.toString() + "\\1.0";
    // Counts how many keys of a registration exist as files; 0 or all of them means the two runs
    // did not leave a mix.
    const auto keysLeft = [&] {
        size_t left = 0;
        for (const std::string& key : keys)
            left += fs::exists(registry().keyFile(key)) ? 1 : 0;
        return left;
    };
    // An AssertionResult, so a failed round prints every run's exit code and output.
    const auto allSucceeded = [](const std::vector<std::pair<int, std::string>>& runs) {
        if (std::all_of(runs.begin(), runs.end(), [](const auto& run) { return run.first == 0; }))
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure();
        for (const auto& [code, text] : runs)
            failure << "exit " << code << ": " << text;
        return failure;
    };

    // Eight rounds give the two runs more chances to interleave.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // After both copies register at once, InprocServer32, the linux type-library path and
        // HELPDIR, which is its folder, all name one and the same copy.
        ASSERT_TRUE(allSucceeded(comlite::test::runRegsvrTogether(COMLITE_REGSVR, root, {{first}, {second}})));
        EXPECT_EQ(keysLeft(), keys.size());
        const auto library = value("CLSID\\" + clsid + "\\InprocServer32");
        ASSERT_TRUE(library);
        EXPECT_TRUE(*library == paths[0] || *library == paths[1]) << *library;
        EXPECT_EQ(value(typeLib + "\\0\\linux"), library);
        EXPECT_EQ(value(typeLib + "\\HELPDIR"), fs::path(*library).parent_path().string());

        // Unregistering the first copy while registering it again leaves all keys or none; when
        // all remain the registration ended last, so the server path is the first copy.
        ASSERT_TRUE(allSucceeded(comlite::test::runRegsvrTogether(COMLITE_REGSVR, root, {{"-u", first}, {first}})));
        const size_t left = keysLeft();
        EXPECT_TRUE(left == 0 || left == keys.size()) << left << " of " << keys.size() << " keys left";
        if (left == keys.size()) {
            EXPECT_EQ(value("CLSID\\" + clsid + "\\InprocServer32"), paths[0]);
        }
    }
}

} // namespace

// A copy of the test component at `path`, in a folder made with `folderMode`, the file with `fileMode`, both
// root's with the group `group` (the tests run as root: root stands for the user, and group 0, "root", is
// root's private group).
void placeLibrary(const fs::path& path, mode_t folderMode, mode_t fileMode, gid_t group = 0) {
    // ASSERT inside a void helper returns only from the helper; the calling test still runs on
    // after a failure.
    fs::create_directories(path.parent_path());
    fs::copy_file(COMLITE_TESTSERVER, path);
    // Owner and group are set before the modes, so the modes listed for each case are the last
    // thing set; the test keeps the same order when it changes the file's owner.
    ASSERT_EQ(::chown(path.parent_path().c_str(), 0, group), 0);
    ASSERT_EQ(::chown(path.c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(path.parent_path().c_str(), folderMode), 0);
    ASSERT_EQ(::chmod(path.c_str(), fileMode), 0);
}

// regsvr registers no library that someone other than the user or root could replace, the file itself or
// through a folder on the way to it, and says why; it neither loads it nor runs its code.
TEST_F(ComliteRegistration, RegsvrRefusesALibraryThatSomeoneElseCouldReplace) {
    // Only root can give files to kOther, an id other than root's, for the cases below.
    ASSERT_EQ(::geteuid(), 0u) << "the tests run as root, so a file can belong to another user";
    constexpr uid_t kOther = 65534;
    // level is the path below the temporary folder that the message names as the part others could
    // change; reason says how. A group-writable folder with another group is refused here, unlike
    // root's own group in the normal-setup test.
    const struct {
        const char* label;
        mode_t folderMode, fileMode;
        gid_t group;
        uid_t fileOwner;
        const char* level; // below root
        const char* reason;
    } cases[] = {
        {"a folder everyone may write", 0777, 0755, 0, 0, "build", "others may write it."},
        {"a team build folder (2775)", 02775, 0755, kOther, 0, "build", "others may write it."},
        {"a library its group may write", 0755, 0775, kOther, 0, "build/libcounter.so", "others may write it."},
        {"another user's library", 0755, 0755, 0, kOther, "build/libcounter.so", "it belongs to another user."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        orvex::test::TempDir dir;
        const fs::path library = fs::path(dir.path()) / "build/libcounter.so";
        placeLibrary(library, c.folderMode, c.fileMode, c.group);
        // Sets the file's owner and mode again, since the last case gives the file to kOther while
        // the folder stays root's.
        ASSERT_EQ(::chown(library.c_str(), c.fileOwner, c.group), 0);
        ASSERT_EQ(::chmod(library.c_str(), c.fileMode), 0);
        for (const QStringList& args :
             {QStringList{QString::fromStdString(library)}, QStringList{"-u", QString::fromStdString(library)}}) {
            // Registering and unregistering are refused with the same message, naming the folder
            // in the first two cases and the file itself in the last two.
            EXPECT_EQ(regsvr(root, args),
                      std::make_pair(1, "regsvr: The library " + library.string() +
                                            " could be replaced by someone other than the user or root: " + dir.path() +
                                            "/" + c.level + ": " + c.reason + "\n"));
        }
        // -q fails, so no refused run registered anything.
        EXPECT_EQ(regsvr(root, {"-q", "Comlite.Counter"}).first, 1) << "nothing was registered";
    }
}

// A registered library whose folder became writable by others since it was registered is not loaded: someone
// else could have put their library in its place.
TEST_F(ComliteRegistration, TheLoaderRefusesARegisteredLibraryWhoseFolderBecameWritableByOthers) {
    const fs::path library = root / "team/libcounter.so";
    placeLibrary(library, 0755, 0755);
    ASSERT_EQ(regsvr(root, {QString::fromStdString(library)}).first, 0);
    ASSERT_EQ(createError(), S_OK);

    // The folder becomes group-writable by kOther's group after registration; the loader checks
    // the path again when creating, not only regsvr when registering.
    ASSERT_EQ(::chmod(library.parent_path().c_str(), 02775), 0);
    ASSERT_EQ(::chown(library.parent_path().c_str(), 0, 65534), 0) << "the tests run as root";
    try {
        CreateObject("Comlite.Counter");
        ADD_FAILURE() << "the library was loaded";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), E_ACCESSDENIED);
        EXPECT_EQ(e.description(), "Cannot create an object of Comlite.Counter: The library " + library.string() +
                                       " could be replaced by someone other than the user or root: " +
                                       library.parent_path().string() + ": others may write it.");
    }
}

// A normal setup keeps working: a library in a /tmp-style sticky folder, and one that a umask of 002 left
// writable by the user's private group, in a folder the same.
TEST_F(ComliteRegistration, LibrariesOfANormalSetupRegisterAndLoad) {
    // 01777 is sticky, so others may add files but not replace one they do not own; 0775 with
    // group 0, placeLibrary's default, is writable only by root's own group.
    const struct {
        const char* label;
        mode_t folderMode, fileMode;
    } cases[] = {{"a /tmp-style sticky folder", 01777, 0755}, {"a umask of 002 with a private group", 0775, 0775}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        orvex::test::TempDir dir;
        const fs::path library = fs::path(dir.path()) / "lib/libcounter.so";
        placeLibrary(library, c.folderMode, c.fileMode);
        EXPECT_EQ(regsvr(root, {QString::fromStdString(library)}),
                  std::make_pair(0, "Registered " + library.string() + "\n"));
        // Each library that registered also loads, and is unregistered so the next case starts
        // with no class.
        EXPECT_EQ(createError(), S_OK);
        EXPECT_EQ(regsvr(root, {"-u", QString::fromStdString(library)}).first, 0);
    }
}

// Every library is loaded from its own file: one loaded after another is never taken for it, and one loaded
// again is the one loaded before.
TEST_F(ComliteRegistration, EveryLibraryLoadedIsItsOwn) {
    const fs::path first = root / "first/libcounter.so";
    const fs::path second = root / "second/libcounter.so";
    placeLibrary(first, 0755, 0755);
    placeLibrary(second, 0755, 0755);
    // Two identical copies at different paths give two handles, and dladdr on a symbol of the
    // second names the second file, not the first.
    void* const loadedFirst = LoadComponentLibrary(first.string());
    void* const loadedSecond = LoadComponentLibrary(second.string());
    EXPECT_NE(loadedFirst, loadedSecond);
    Dl_info info{};
    ASSERT_NE(::dladdr(::dlsym(loadedSecond, kGetTypeLibrarySymbol), &info), 0);
    EXPECT_EQ(fs::canonical(info.dli_fname), fs::canonical(second));
    // Loading the first path again returns the handle loaded before.
    EXPECT_EQ(LoadComponentLibrary(first.string()), loadedFirst);
}

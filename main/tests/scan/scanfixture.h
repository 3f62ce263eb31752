#pragma once
// A scan pass on real temporary folders: source, destination, done and reject, a data folder with a
// real password database, fake boxes and clock, and a fake main window. Every test ends by checking
// that each plain file it made is in exactly one of source, done or reject, that every ".enc" file
// decrypts (with the openssl command) to its original, and that no key derived ahead outlives the pass.

#include "core/base/context.h"
#include "core/config/daylog.h"
#include "core/files/toolbox.h"
#include "core/scan/scanpass.h"
#include "platform/fakes/fakes.h"
#include "testing/tempdir.h"
#include "tests/scan/fakemainview.h"
#include "tests/support/fakecontext.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvex::test {

class ScanPassTest : public FakeServices, public ::testing::Test {
protected:
    static constexpr char kPassword[] = "Tr0ub4dor&3 \"quoted\"";

    ScanPassTest();
    void TearDown() override;

    // Makes a plain file in the source folder (a relative path below it) and remembers its content.
    void addPlain(const std::string& relative, const std::string& content);
    // Makes "<folder>/<name>" as openssl would encrypt `plainContent` under the password.
    void addEncrypted(const std::string& path, const std::string& plainContent);
    // Sets the password database's one record.
    void setPasswordRecord(const std::string& password, bool active);

    // Later calls of logged() see only the lines logged from now on.
    void markLog() { logFrom = ctx.runLog.size(); }
    // The run log without the date-time prefix.
    std::vector<std::string> logged() const;
    // True when `expected` appears in the run log in this order (other lines may come between).
    ::testing::AssertionResult loggedInOrder(const std::vector<std::string>& expected) const;
    bool wasLogged(const std::string& text) const { return countLogged(text) > 0; }
    long countLogged(const std::string& text) const;

    // Where each remembered plain file ended: "source", "done", "reject" or "" (lost) / "many".
    std::string whereIs(const std::string& relative) const;
    void checkInvariant() const;

    std::string time() const { return "09:30:00"; }

    TempDir tmp;
    std::string src, dst, done, reject, data, dbPath;
    DayLog dayLog{ctx};
    FakeMainView view;
    ArclabFileIOSystemToolbox toolbox;
    std::unique_ptr<ScanPass> pass;

    std::string password = kPassword;
    size_t logFrom = 0;
    std::map<std::string, std::string> plain;        // relative path below the source -> content
    std::map<std::string, std::string> encOriginals; // full path of a test-made .enc -> plain content
    std::map<std::string, std::string> encPasswords; // full path of an .enc not made under `password` -> its password
};

} // namespace orvex::test

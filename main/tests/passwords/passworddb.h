#pragma once
// A password store on a real database file in a temporary data folder, with the sqlite3 command as
// the peer that seeds and reads the table.

#include "core/base/context.h"
#include "core/passwords/passwordstore.h"
#include "platform/fakes/fakes.h"
#include "testing/tempdir.h"
#include "tests/support/fakecontext.h"
#include "tests/support/peers.h"
#include "tests/support/seed.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvex::test {

// The editor window's list, recorded.
class RecordingView final : public PasswordListView {
public:
    void clearRows() override {
        rows.clear();
        events.push_back("clear");
    }
    void addRow(const std::string& password, bool active) override {
        rows.push_back(password + "|" + (active ? "True" : "False"));
    }
    void showAddButton() override { events.push_back("add button"); }
    void closeWindow() override { events.push_back("close"); }

    std::vector<std::string> rows;
    std::vector<std::string> events;
};

class PasswordDb : public FakeServices, public ::testing::Test {
protected:
    PasswordDb();

    // A fresh database made by the seeding script (any previous one removed), then `sql` run by the peer.
    void create(const std::string& sql = {});
    // Runs SQL through the peer and expects it to succeed.
    void peer(const std::string& sql);
    // The table as the peer reads it: "Password|Active" for each row, in row order.
    std::vector<std::string> table() { return passwordTable(db); }
    // The file's bytes.
    std::string bytes() const { return readFile(db); }
    bool journalPresent() const { return exists(db + "-journal") || exists(db + "-wal"); }
    // A peer that waits for no lock can take the file exclusively: nothing of ours holds it.
    bool peerCanLockExclusively();

    TempDir dir;
    std::string db;
    RecordingView view;
    PasswordStore store{ctx};
};

} // namespace orvex::test

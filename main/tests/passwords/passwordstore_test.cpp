// The password list on a real database: the active-password rule, saving and deleting, the list.
#include "tests/passwords/passworddb.h"

#include <functional>

using namespace orvex;
using namespace orvex::test;

namespace {

// Upper-case hex of each byte, high nibble first, in the form sqlite's hex() prints: "it's"
// becomes 69742773. Reading through unsigned char keeps bytes above 0x7F from going negative, so
// 0xFF gives "FF".
std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

} // namespace

TEST_F(PasswordDb, FirstActiveRowInRowOrderIsTheCurrentPassword) {
    const struct {
        const char* name;
        const char* rows;
        // The password the lookup must leave in ctx.CurrentPassword. In the rowid case 'late' has
        // rowid 9 and 'early' rowid 2, so going by ascending rowid picks 'early' even though it
        // was inserted second.
        std::string expected;
    } cases[] = {
        {"one active", "INSERT INTO EncDecPasswords VALUES('a',0),('b',1),('c',0);", "b"},
        {"two active: the earlier wins", "INSERT INTO EncDecPasswords VALUES('a',0),('b',1),('c',1);", "b"},
        {"none active", "INSERT INTO EncDecPasswords VALUES('a',0),('b',0);", ""},
        {"empty table", "", ""},
        {"row order, not insertion order",
         "INSERT INTO EncDecPasswords(rowid,Password,Active) VALUES(9,'late',1),(2,'early',1);", "early"},
        {"an index another tool made does not change the order",
         "CREATE INDEX byPassword ON EncDecPasswords(Password, Active);"
         "CREATE UNIQUE INDEX byActive ON EncDecPasswords(Active DESC, Password COLLATE NOCASE);"
         "INSERT INTO EncDecPasswords VALUES('zz',1),('aa',1);",
         "zz"},
        {"blanks and case kept", "INSERT INTO EncDecPasswords VALUES(' Secret  ',1);", " Secret  "},
        {"NULL password reads as none", "INSERT INTO EncDecPasswords VALUES(NULL,1),('b',1);", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the database, so rows from one case never reach the next.
        create(c.rows);
        // Set before each lookup so that the empty expectations show the lookup overwrites an
        // earlier password instead of keeping it.
        ctx.CurrentPassword = "stale";
        store.FindCurrentPassword();
        EXPECT_EQ(ctx.CurrentPassword, c.expected);
        // No case shows a message box, including the empty table and the NULL password.
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    }
}

TEST_F(PasswordDb, ActiveWrittenByAnotherToolReadsAsTheRuleSays) {
    // Another tool may store the flag in many forms; the first row is inactive and the last active, so
    // the middle one decides whether it wins.
    const struct {
        const char* schema;
        std::vector<std::pair<std::string, bool>> values;
    } tables[] = {
        {nullptr,
         {{"1", true},
          {"-1", true},
          {"2", true},
          {"'true'", true},
          {"'TRUE'", true},
          {"'Yes'", true},
          {"'yES'", true},
          {"0", false},
          {"'false'", false},
          {"'no'", false},
          {"''", false},
          {"'y'", false},
          {"' yes'", false},
          {"0.5", false},
          {"x'01'", false}}},
        {"CREATE TABLE EncDecPasswords (Password TEXT, Active TEXT NOT NULL DEFAULT '0');",
         {{"'1'", true}, {"'-1'", true}, {"'True'", true}, {"'0'", false}, {"'2'", false}, {"'+1'", false}}},
    };
    for (const auto& t : tables) {
        for (const auto& [value, active] : t.values) {
            SCOPED_TRACE(value);
            create();
            // A null schema keeps the table the seeding script made. Otherwise the table is
            // replaced by one with a TEXT Active column, where the values are stored as text:
            // there '1', '-1' and 'True' read as active, but '2' and '+1' do not.
            if (t.schema)
                peer(std::string("DROP TABLE EncDecPasswords;") + t.schema);
            // 'first' (inactive) and 'last' (active) bracket the value, so the first-active rule
            // picks 'pw' only if its flag reads as active, and 'last' otherwise.
            peer("INSERT INTO EncDecPasswords VALUES('first',0),('pw'," + value + "),('last',1);");
            store.FindCurrentPassword();
            EXPECT_EQ(ctx.CurrentPassword, active ? "pw" : "last");
            // The list, the lookup and FindRecord must read every form of the flag the same way.
            EXPECT_EQ(view.rows, (std::vector<std::string>{
                                     "first|False", std::string("pw|") + (active ? "True" : "False"), "last|True"}));
            EXPECT_EQ(store.FindRecord("pw").active, active);
            EXPECT_TRUE(boxes.shown.empty());
        }
    }
}

TEST_F(PasswordDb, WritesChangeTheFirstEqualRowOnly) {
    // Two equal 'dup' rows around the active 'x' show which duplicate a write touches; table()
    // reads each flag back as 0 or 1.
    const std::string initial = "INSERT INTO EncDecPasswords VALUES('dup',0),('x',1),('dup',0);";
    const struct {
        const char* name;
        std::function<bool(PasswordStore&)> act;
        std::vector<std::string> expected;
    } cases[] = {
        {"save a stored password as active",
         [](auto& s) { return s.SavePasswordRecord("dup", true); },
         {"dup|1", "x|0", "dup|0"}},
        {"save the active password as inactive",
         [](auto& s) { return s.SavePasswordRecord("x", false); },
         {"dup|0", "x|0", "dup|0"}},
        {"save a stored password as inactive leaves the others",
         [](auto& s) { return s.SavePasswordRecord("dup", false); },
         {"dup|0", "x|1", "dup|0"}},
        {"save a new password as inactive",
         [](auto& s) { return s.SavePasswordRecord("new", false); },
         {"dup|0", "x|1", "dup|0", "new|0"}},
        {"save a new password as active",
         [](auto& s) { return s.SavePasswordRecord("new", true); },
         {"dup|0", "x|0", "dup|0", "new|1"}},
        {"a different case is a new password",
         [](auto& s) { return s.SavePasswordRecord("DUP", false); },
         {"dup|0", "x|1", "dup|0", "DUP|0"}},
        {"a trailing blank is a new password",
         [](auto& s) { return s.SavePasswordRecord("x ", true); },
         {"dup|0", "x|0", "dup|0", "x |1"}},
        {"update the first duplicate",
         [](auto& s) { return s.UpdateActiveFlag("dup", true); },
         {"dup|1", "x|1", "dup|0"}},
        {"update a password not stored",
         [](auto& s) { return s.UpdateActiveFlag("zzz", true); },
         {"dup|0", "x|1", "dup|0"}},
        {"add a duplicate", [](auto& s) { return s.AddPasswordRecord("x", true); }, {"dup|0", "x|1", "dup|0", "x|1"}},
        {"clear every flag", [](auto& s) { return s.ClearActiveFlags(); }, {"dup|0", "x|0", "dup|0"}},
        {"delete the first duplicate", [](auto& s) { return s.DeleteRecord("dup"); }, {"x|1", "dup|0"}},
        {"delete the active password", [](auto& s) { return s.DeleteRecord("x"); }, {"dup|0", "dup|0"}},
        {"delete a password not stored", [](auto& s) { return s.DeleteRecord("Dup"); }, {"dup|0", "x|1", "dup|0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        create(initial);
        // Every action returns true here, even one that matches no row, such as updating 'zzz' or
        // deleting 'Dup'.
        EXPECT_TRUE(c.act(store));
        EXPECT_EQ(table(), c.expected);
        EXPECT_TRUE(boxes.shown.empty());
        // No rollback journal or WAL file may remain beside the database once a write has
        // returned.
        EXPECT_FALSE(journalPresent());
    }
}

TEST_F(PasswordDb, ActiveFlagsWrittenByAnotherToolAreClearedBySavingAnother) {
    // 'yes' and -1 read as active (see the test above). Saving 'c' as active resets both to 0, so
    // afterwards 'c' is the first and only active row.
    create("INSERT INTO EncDecPasswords VALUES('a','yes'),('b',-1),('c',0);");
    ASSERT_TRUE(store.SavePasswordRecord("c", true));
    EXPECT_EQ(table(), (std::vector<std::string>{"a|0", "b|0", "c|1"}));
    store.FindCurrentPassword();
    EXPECT_EQ(ctx.CurrentPassword, "c");
}

TEST_F(PasswordDb, PasswordsWithQuotesAndSqlAreJustData) {
    create("INSERT INTO EncDecPasswords VALUES('plain',1);");
    const std::string tricky[] = {
        "it's",  "\"quoted\"",         "'; DROP TABLE EncDecPasswords; --",    "' OR '1'='1",
        "a%_*?", "\xff\xfe not UTF-8", "x'); DELETE FROM EncDecPasswords; --",
    };
    // Each password is saved as active in turn, which clears the earlier ones, so exactly one row
    // has Active = 1 at each step.
    for (const auto& pw : tricky) {
        SCOPED_TRACE(pw);
        ASSERT_TRUE(store.SavePasswordRecord(pw, true));
        store.FindCurrentPassword();
        EXPECT_EQ(ctx.CurrentPassword, pw);
        // Comparing hex(Password) with hexOf checks the stored bytes exactly, including the two
        // bytes that are not UTF-8; the peer ends its one output line with a newline.
        EXPECT_EQ(sqlite(db, "SELECT hex(Password) FROM EncDecPasswords WHERE Active = 1;").out, hexOf(pw) + "\n");
    }
    // The 1 seeded row plus 7 saved ones: no string removed or altered a row, and none matched an
    // existing password.
    EXPECT_EQ(table().size(), 8u);
    // Lookup matches only the exact text, so a string shaped like a condition finds only itself.
    EXPECT_FALSE(store.FindRecord("' OR 'x'='x").found);
    EXPECT_TRUE(store.FindRecord("' OR '1'='1").found);

    ASSERT_TRUE(store.DeleteRecord("' OR '1'='1"));
    ASSERT_TRUE(store.DeleteRecord("'; DROP TABLE EncDecPasswords; --"));
    // 8 rows minus the 2 deleted leaves 6, and the table still exists after deleting the string
    // that contains DROP TABLE.
    EXPECT_EQ(table().size(), 6u);
    EXPECT_FALSE(store.FindRecord("' OR '1'='1").found);
    EXPECT_TRUE(store.FindRecord("it's").found);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PasswordDb, FindRecordTellsKnownNewAndEmpty) {
    create();
    // Only the freshly seeded table exists, so hasRecords is false as well as found.
    RecordLookup none = store.FindRecord("anything");
    EXPECT_FALSE(none.hasRecords);
    EXPECT_FALSE(none.found);

    create("INSERT INTO EncDecPasswords VALUES('First',0),('Second',1),('Third',0);");
    const struct {
        const char* typed;
        bool found;
        bool active;
    } cases[] = {{"First", true, false},
                 {"Second", true, true},
                 {"first", false, false},
                 {"Secon", false, false},
                 {"", false, false}};
    // Matching is exact and case-sensitive: 'first', the prefix 'Secon' and the empty string are
    // not found. hasRecords stays true in every case because the table has rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const RecordLookup r = store.FindRecord(c.typed);
        EXPECT_TRUE(r.hasRecords);
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(r.active, c.active);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PasswordDb, ListFilling) {
    create();
    // On an empty table InitializeRecordset clears the list and offers the Add button, without a
    // message.
    EXPECT_TRUE(store.InitializeRecordset());
    EXPECT_EQ(view.events, (std::vector<std::string>{"clear", "add button"}));
    EXPECT_TRUE(boxes.shown.empty());

    view.events.clear();
    // On the same empty table REInitializeRecordset clears the list but shows no button, and
    // reports the empty table in one OK box instead.
    EXPECT_TRUE(store.REInitializeRecordset());
    EXPECT_EQ(view.events, (std::vector<std::string>{"clear"}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "There is not any passwords defined.");
    EXPECT_EQ(boxes.shown[0].title, "Pellmark Folvance");
    EXPECT_EQ(boxes.shown[0].buttons, Buttons::Ok);
    EXPECT_EQ(boxes.shown[0].icon, Icon::None);

    boxes.clear();
    // Rowid 3 'three' is listed before rowid 7 'seven' even though it was inserted after it: the
    // list follows rowid order.
    peer("INSERT INTO EncDecPasswords(rowid,Password,Active) VALUES(7,'seven',0),(3,'three',1);");
    EXPECT_TRUE(store.REInitializeRecordset());
    EXPECT_EQ(view.rows, (std::vector<std::string>{"three|True", "seven|False"}));
    EXPECT_TRUE(boxes.shown.empty());

    // Saving refills the list from the table; a new password comes last.
    ASSERT_TRUE(store.SavePasswordRecord("new", true));
    EXPECT_EQ(view.rows, (std::vector<std::string>{"three|False", "seven|False", "new|True"}));
    // Deleting the last passwords leaves an empty table, which the refill reports.
    ASSERT_TRUE(store.DeleteRecord("three") && store.DeleteRecord("seven") && store.DeleteRecord("new"));
    EXPECT_TRUE(store.REInitializeRecordset());
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"There is not any passwords defined."}));
    // The refill begins by clearing the view, so no row from before the deletes remains.
    EXPECT_TRUE(view.rows.empty());
}

TEST_F(PasswordDb, CloseLetsTheFileBeReplacedAndTheNextOperationReconnects) {
    create("INSERT INTO EncDecPasswords VALUES('old',1);");
    store.FindCurrentPassword();
    ASSERT_EQ(ctx.CurrentPassword, "old");
    EXPECT_TRUE(store.PasswordConnection.isOpen());

    // close() comes before the file is swapped, so the next lookup must read the new file instead
    // of returning 'old'.
    store.close();
    EXPECT_EQ(store.PasswordConnection.state(), 0);
    EXPECT_EQ(store.WorkRecordset.state(), 0);

    // A restore puts another database in its place.
    const std::string backup = dir / "backup.mdb";
    // The replacement is built by the same creation script and given an active row of its own, so
    // the rename puts a complete database in place.
    ASSERT_EQ(runCommand({createPasswordDbScript(), backup}).exitCode, 0);
    ASSERT_EQ(sqlite(backup, "INSERT INTO EncDecPasswords VALUES('restored',1);").exitCode, 0);
    ASSERT_EQ(std::rename(backup.c_str(), db.c_str()), 0);

    // After reopening, the lookup returns 'restored', a row that only the new file holds.
    store.ReopenConnection();
    EXPECT_TRUE(store.PasswordConnection.isOpen());
    store.FindCurrentPassword();
    EXPECT_EQ(ctx.CurrentPassword, "restored");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PasswordDb, LookupWithoutAWindow) {
    create("INSERT INTO EncDecPasswords VALUES('a',0),('b',1);");
    ctx.CurrentPassword.clear();
    // The free function, used without the store's view or window; 'b' is the first active row.
    FindCurrentPassword(ctx);
    EXPECT_EQ(ctx.CurrentPassword, "b");
    // Afterwards a peer gets an exclusive lock without waiting, so the lookup left nothing holding
    // the file.
    EXPECT_TRUE(peerCanLockExclusively());
    EXPECT_TRUE(boxes.shown.empty());
}

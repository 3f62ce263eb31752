// The password database when things go wrong: a missing, damaged, read-only or locked file, a change
// refused halfway, and the state the file is left in between operations.
#include "core/passwords/database.h"
#include "core/passwords/passwordtexts.h"
#include "tests/passwords/passworddb.h"
#include "tests/passwords/sqlitesession.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvex;
using namespace orvex::test;

namespace {

// Marks the file as written by a newer file format: SQLite then may read it but not write it. This
// makes a read-only database even for root, whom permission bits do not stop.
void markWriteVersionTooNew(const std::string& path) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.good());
    f.seekp(18);
    f.put('\x03');
}

const char kLocked[] = "5  database is locked";

} // namespace

TEST_F(PasswordDb, MissingFileIsNeverCreated) {
    const struct {
        const char* name;
        std::function<void(PasswordStore&)> act;
        std::string box;
        bool closesWindow;
    } cases[] = {
        {"current password", [](auto& s) { s.FindCurrentPassword(); }, "Missing Data Base", true},
        {"delete", [](auto& s) { s.DeleteRecord("a"); }, "Missing Data Base", true},
        {"open", [](auto& s) { s.OpenPasswordDatabase(); }, "Missing Data Base", true},
        {"save", [](auto& s) { s.SavePasswordRecord("a", true); }, "14  unable to open database file", false},
        {"list", [](auto& s) { s.InitializeRecordset(); }, "14  unable to open database file", false},
        {"lookup", [](auto& s) { s.FindRecord("a"); }, "14  unable to open database file", false},
        {"add", [](auto& s) { s.AddPasswordRecord("a", true); }, "14  unable to open database file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        view.events.clear();
        ctx.CurrentPassword = "stale";
        c.act(store);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.box);
        EXPECT_EQ(boxes.shown[0].title, "Pellmark Folvance");
        EXPECT_EQ(boxes.shown[0].icon, Icon::None);
        EXPECT_EQ(view.events == std::vector<std::string>{"close"}, c.closesWindow);
        EXPECT_TRUE(folderListing(dir.path()).empty());
        EXPECT_FALSE(store.PasswordConnection.isOpen());
    }
    store.FindCurrentPassword();
    EXPECT_EQ(ctx.CurrentPassword, "");
}

TEST_F(PasswordDb, AFileThatCannotBeReadEndsInOneBoxAndNoPassword) {
    const struct {
        const char* name;
        std::function<void()> make;
        std::string box;
    } cases[] = {
        {"not a database", [&] { writeFile(db, std::string(8192, 'x')); }, "26  file is not a database"},
        {"text file", [&] { writeFile(db, "Password,Active\r\nsecret,True\r\n"); }, "26  file is not a database"},
        {"empty file", [&] { writeFile(db, ""); }, "1  no such table: EncDecPasswords"},
        {"no table", [&] { create("DROP TABLE EncDecPasswords; CREATE TABLE Other (x);"); },
         "1  no such table: EncDecPasswords"},
        {"no Active column", [&] { create("DROP TABLE EncDecPasswords; CREATE TABLE EncDecPasswords (Password);"); },
         "1  no such column: Active"},
        {"damaged page",
         [&] {
             create("INSERT INTO EncDecPasswords VALUES('a',1);");
             std::string b = readFile(db);
             for (size_t i = 4096; i < b.size(); ++i)
                 b[i] = '\xee';
             writeFile(db, b);
         },
         "11  database disk image is malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(db.c_str());
        c.make();
        const std::string before = bytes();
        const std::vector<std::function<void()>> operations = {
            [&] { store.FindCurrentPassword(); },       [&] { store.SavePasswordRecord("new", true); },
            [&] { store.DeleteRecord("a"); },           [&] { store.REInitializeRecordset(); },
            [&] { store.UpdateActiveFlag("a", true); }, [&] { store.FindRecord("a"); },
        };
        for (const auto& op : operations) {
            boxes.clear();
            ctx.CurrentPassword = "stale";
            op();
            EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.box});
        }
        store.FindCurrentPassword();
        EXPECT_EQ(ctx.CurrentPassword, "");
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(journalPresent());
    }
}

TEST_F(PasswordDb, ReadOnlyFileIsReadButNotChanged) {
    const struct {
        const char* name;
        std::function<void()> make;
    } ways[] = {
        {"write version too new", [&] { markWriteVersionTooNew(db); }},
        {"no write permission", [&] { ::chmod(db.c_str(), 0400); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        if (std::string(w.name) == "no write permission" && ::geteuid() == 0)
            continue; // root writes whatever the permission bits say
        create("INSERT INTO EncDecPasswords VALUES('a',1),('b',0);");
        w.make();
        const auto before = table();
        boxes.clear();

        store.FindCurrentPassword();
        EXPECT_EQ(ctx.CurrentPassword, "a");
        EXPECT_TRUE(boxes.shown.empty());

        const std::vector<std::function<bool()>> writes = {
            [&] { return store.SavePasswordRecord("b", true); }, [&] { return store.SavePasswordRecord("c", false); },
            [&] { return store.DeleteRecord("a"); }, [&] { return store.ClearActiveFlags(); }};
        for (const auto& write : writes) {
            boxes.clear();
            EXPECT_FALSE(write());
            EXPECT_EQ(boxes.texts(), std::vector<std::string>{"8  attempt to write a readonly database"});
            EXPECT_EQ(table(), before);
        }
        EXPECT_FALSE(journalPresent());
    }
}

TEST_F(PasswordDb, FileLockedByAnotherProcess) {
    create("INSERT INTO EncDecPasswords VALUES('a',1),('b',0);");

    // A writer that holds the file exclusively: nothing can be read.
    {
        SqliteSession other(db);
        ASSERT_EQ(other.run("BEGIN EXCLUSIVE;"), "");
        ctx.CurrentPassword = "stale";
        store.FindCurrentPassword();
        EXPECT_EQ(ctx.CurrentPassword, "");
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{kLocked});
        // The next operation tries again, and says so again.
        EXPECT_FALSE(store.SavePasswordRecord("b", true));
        EXPECT_EQ(boxes.texts(), (std::vector<std::string>{kLocked, kLocked}));
        ASSERT_EQ(other.run("COMMIT;"), "");
    }
    boxes.clear();
    store.FindCurrentPassword();
    EXPECT_EQ(ctx.CurrentPassword, "a");

    // A writer in the middle of a change: the committed table can be read but not changed.
    {
        SqliteSession other(db);
        ASSERT_EQ(other.run("BEGIN IMMEDIATE; UPDATE EncDecPasswords SET Active = 0;"), "");
        store.FindCurrentPassword();
        EXPECT_EQ(ctx.CurrentPassword, "a");
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_FALSE(store.SavePasswordRecord("b", true));
        EXPECT_FALSE(store.DeleteRecord("a"));
        EXPECT_EQ(boxes.texts(), (std::vector<std::string>{kLocked, kLocked}));
        ASSERT_EQ(other.run("ROLLBACK;"), "");
    }
    EXPECT_EQ(table(), (std::vector<std::string>{"a|1", "b|0"}));
}

namespace {

// The table as the program's schema has it, with one more column or constraint that refuses a change halfway.
std::string refusingTable(const std::string& extra, const std::string& rows) {
    return "DROP TABLE EncDecPasswords; CREATE TABLE EncDecPasswords (Password TEXT, Active INTEGER NOT NULL "
           "DEFAULT 0, " +
           extra + "); PRAGMA ignore_check_constraints = 1; INSERT INTO EncDecPasswords VALUES" + rows + ";";
}

} // namespace

TEST_F(PasswordDb, ChangeRefusedHalfwayLeavesTheTableAsItWas) {
    const std::string initial = "('a',1),('b',0),('c',0),('d',0)";
    const std::vector<std::string> unchanged = {"a|1", "b|0", "c|0", "d|0"};
    const struct {
        const char* name;
        const char* refusal;
        std::function<bool(PasswordStore&)> act;
        std::string box;
    } cases[] = {
        {"new row refused after the flags were cleared", "CONSTRAINT \"no new passwords\" CHECK (Password <> 'e')",
         [](auto& s) { return s.SavePasswordRecord("e", true); }, "275  CHECK constraint failed: no new passwords"},
        {"clearing refused at the third row", "CONSTRAINT \"c is frozen\" CHECK (Password <> 'c' OR Active <> 0)",
         [](auto& s) { return s.SavePasswordRecord("d", true); }, "275  CHECK constraint failed: c is frozen"},
        {"flag refused after the flags were cleared", "CONSTRAINT \"no activation\" CHECK (Active <> 1)",
         [](auto& s) { return s.SavePasswordRecord("d", true); }, "275  CHECK constraint failed: no activation"},
        {"the refusal rolls the whole transaction back",
         "CONSTRAINT \"rolled back\" UNIQUE (Password COLLATE NOCASE) ON CONFLICT ROLLBACK",
         [](auto& s) { return s.SavePasswordRecord("A", true); },
         "2067  UNIQUE constraint failed: EncDecPasswords.Password"},
    };
    // What the other tool does to let the change through: the plain table with the same rows.
    const std::string relaxed = "CREATE TABLE plain (Password TEXT, Active INTEGER NOT NULL DEFAULT 0); "
                                "INSERT INTO plain SELECT Password, Active FROM EncDecPasswords ORDER BY rowid; "
                                "DROP TABLE EncDecPasswords; ALTER TABLE plain RENAME TO EncDecPasswords;";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        create(refusingTable(c.refusal, initial));
        ASSERT_EQ(table(), unchanged);
        boxes.clear();
        // The change is rolled back before the box appears: nothing stays locked while it is read.
        bool freeDuringBox = false;
        boxes.duringNextBox([&] { freeDuringBox = peerCanLockExclusively() && table() == unchanged; });
        EXPECT_FALSE(c.act(store));
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.box});
        EXPECT_TRUE(freeDuringBox);
        EXPECT_EQ(table(), unchanged);
        EXPECT_FALSE(journalPresent());
        EXPECT_TRUE(peerCanLockExclusively());

        // Once the other tool lets go, the same change goes through.
        peer(relaxed);
        boxes.clear();
        EXPECT_TRUE(c.act(store));
        EXPECT_NE(table(), unchanged);
        EXPECT_TRUE(boxes.shown.empty());
    }
}

TEST_F(PasswordDb, ALookupWhileAnErrorBoxIsOpenIsAnOperationOfItsOwn) {
    create(refusingTable("CONSTRAINT \"no new passwords\" CHECK (Password <> 'new')", "('live',1)"));
    // A scan tick runs while the operator reads the box of a failed save.
    std::string foundDuringBox;
    boxes.duringNextBox([&] {
        store.FindCurrentPassword();
        foundDuringBox = ctx.CurrentPassword;
    });
    EXPECT_FALSE(store.SavePasswordRecord("new", false));
    EXPECT_EQ(foundDuringBox, "live");
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"275  CHECK constraint failed: no new passwords"});
    EXPECT_EQ(table(), std::vector<std::string>{"live|1"});
}

// A password list may have been restored or copied from elsewhere. One whose schema would run anything when
// the table is read or changed (a view in the table's place, a trigger, a virtual table), however its schema
// rows are spelled, or that is not the plain table the program makes (a generated column, another table, an
// index on an expression or with a WHERE clause), is not usable: every operation shows why in the database
// box and runs nothing of it. A recursive view would otherwise keep the program busy filling a temporary file
// for ever, and a view over a table of someone's choosing would hand the program their password.
TEST_F(PasswordDb, AListWhoseSchemaWouldRunAnythingIsNotUsed) {
    const std::string runsCode = std::string("23  ") + text::kListRunsCode;
    const std::string notPlain = std::string("23  ") + text::kListNotPlainTable;
    // Rows of the schema rewritten as another tool may leave them: SQLite reads the statement, not the type.
    const std::string rewrite = "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET ";
    const std::string theirs = "DROP TABLE EncDecPasswords; CREATE TABLE mine (Password TEXT, Active INTEGER); "
                               "INSERT INTO mine VALUES('theirs',1); ";
    const struct {
        const char* name;
        std::string sql;
        const std::string& box;
    } cases[] = {
        {"a recursive view in the table's place",
         "DROP TABLE EncDecPasswords; CREATE VIEW EncDecPasswords AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
         "SELECT i + 1 FROM n) SELECT 'p' || i AS Password, 1 AS Active FROM n ORDER BY i DESC;",
         runsCode},
        {"a view in the table's place, its row's type in capitals",
         theirs + "CREATE VIEW EncDecPasswords AS SELECT * FROM mine; " + rewrite +
             "type = 'VIEW' WHERE type = 'view';",
         runsCode},
        {"a trigger that turns another password on",
         "INSERT INTO EncDecPasswords VALUES('a',1); CREATE TRIGGER t AFTER INSERT ON EncDecPasswords BEGIN "
         "UPDATE EncDecPasswords SET Active = (Password = 'theirs'); END;",
         runsCode},
        {"a trigger that refuses deletes",
         "INSERT INTO EncDecPasswords VALUES('a',1),('b',0); CREATE TRIGGER t BEFORE DELETE ON EncDecPasswords "
         "BEGIN SELECT RAISE(ABORT, 'keep it'); END;",
         runsCode},
        {"a trigger named like the table, its row's type in capitals",
         "INSERT INTO EncDecPasswords VALUES('a',1); CREATE TRIGGER EncDecPasswords AFTER INSERT ON "
         "EncDecPasswords BEGIN UPDATE EncDecPasswords SET Active = (Password = 'theirs'); END; " +
             rewrite + "type = 'TRIGGER' WHERE type = 'trigger';",
         runsCode},
        {"a view beside the table",
         "INSERT INTO EncDecPasswords VALUES('a',1); CREATE VIEW other AS SELECT * FROM EncDecPasswords;", runsCode},
        {"a virtual table in the table's place",
         "DROP TABLE EncDecPasswords; CREATE VIRTUAL TABLE EncDecPasswords USING fts5(Password, Active);", runsCode},
        {"a virtual table with a comment in its statement",
         "DROP TABLE EncDecPasswords; CREATE VIRTUAL TABLE EncDecPasswords USING fts5(Password, Active); " + rewrite +
             "sql = replace(sql, 'CREATE VIRTUAL', 'CREATE /*x*/ VIRTUAL') WHERE name = 'EncDecPasswords';",
         runsCode},
        {"a virtual table beside the table, its row's type in capitals",
         "INSERT INTO EncDecPasswords VALUES('a',1); CREATE VIRTUAL TABLE other USING fts5(x); " + rewrite +
             "type = 'TABLE' WHERE name = 'other';",
         runsCode},
        {"a generated column",
         "DROP TABLE EncDecPasswords; CREATE TABLE EncDecPasswords (Password TEXT, Active INTEGER NOT NULL "
         "DEFAULT 0, Big BLOB GENERATED ALWAYS AS (zeroblob(400000000)) VIRTUAL); "
         "INSERT INTO EncDecPasswords (Password, Active) VALUES('a',1);",
         notPlain},
        {"a stored generated column",
         "DROP TABLE EncDecPasswords; CREATE TABLE EncDecPasswords (Password TEXT, Active INTEGER NOT NULL "
         "DEFAULT 0, Copy TEXT GENERATED ALWAYS AS (Password || 'x') STORED); "
         "INSERT INTO EncDecPasswords (Password, Active) VALUES('a',1);",
         notPlain},
        {"a column more",
         "ALTER TABLE EncDecPasswords ADD COLUMN Notes BLOB; INSERT INTO EncDecPasswords VALUES('a',1,x'00');",
         notPlain},
        {"another table beside it", "INSERT INTO EncDecPasswords VALUES('a',1); CREATE TABLE other (x);", notPlain},
        {"an index on an expression",
         "INSERT INTO EncDecPasswords VALUES('a',1); CREATE INDEX e ON EncDecPasswords(length(Password));", notPlain},
        {"an index with a WHERE clause",
         "INSERT INTO EncDecPasswords VALUES('a',1); CREATE INDEX p ON EncDecPasswords(Password) WHERE Active <> 0;",
         notPlain},
        {"a table without row ids",
         "DROP TABLE EncDecPasswords; CREATE TABLE EncDecPasswords (Password TEXT PRIMARY KEY, Active INTEGER NOT "
         "NULL DEFAULT 0) WITHOUT ROWID; INSERT INTO EncDecPasswords VALUES('a',1);",
         notPlain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        create(c.sql);
        const std::string before = bytes();
        EXPECT_FALSE(isPasswordDatabase(db)) << "not taken as a backup or a restore either";

        const struct {
            const char* name;
            std::function<bool(PasswordStore&)> act;
        } operations[] = {
            {"lookup",
             [&](PasswordStore& s) {
                 ctx.CurrentPassword = "stale";
                 s.FindCurrentPassword();
                 return !ctx.CurrentPassword.empty();
             }},
            {"save", [](PasswordStore& s) { return s.SavePasswordRecord("theirs", false); }},
            {"delete", [](PasswordStore& s) { return s.DeleteRecord("b"); }},
        };
        for (const auto& op : operations) {
            SCOPED_TRACE(op.name);
            boxes.clear();
            EXPECT_FALSE(op.act(store));
            ASSERT_FALSE(boxes.shown.empty());
            for (const std::string& text : boxes.texts())
                EXPECT_EQ(text, c.box);
            EXPECT_EQ(bytes(), before);
            EXPECT_FALSE(journalPresent());
        }
    }
}

namespace {

// The most memory this process has held so far, in KiB.
long peakMemoryKiB() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// A row is read only once SQLite knows its length is sane: a list holding a 100 MB password is refused by that
// length alone, before any of it is read, and none of its passwords is used; a long password within the bound
// is read as it is.
TEST_F(PasswordDb, AListWithAnOverlongPasswordIsRefusedByItsLength) {
    create("INSERT INTO EncDecPasswords VALUES('a',1), (printf('%.*c', 100000000, 'x'), 0), ('b',0);");
    const std::string before = bytes();
    const long peak = peakMemoryKiB();
    const std::vector<std::string> refused = {std::string("18  ") + text::kListRowTooLong};
    ctx.CurrentPassword = "stale";
    store.FindCurrentPassword();
    EXPECT_EQ(ctx.CurrentPassword, "");
    EXPECT_EQ(boxes.texts(), refused);
    boxes.clear();
    EXPECT_FALSE(store.SavePasswordRecord("b", true));
    EXPECT_EQ(boxes.texts(), refused);
    EXPECT_LT(peakMemoryKiB() - peak, 50 * 1024) << "the long password was read";
    EXPECT_EQ(bytes(), before);

    const std::string longest(kMaxRowBytes - 16, 'p');
    create("INSERT INTO EncDecPasswords VALUES('" + longest + "',1);");
    boxes.clear();
    store.FindCurrentPassword();
    EXPECT_EQ(ctx.CurrentPassword, longest);
    EXPECT_TRUE(boxes.shown.empty());
}

// A password list another user owns is not used, whatever its mode: they could change it at any time. It is
// refused as a list that cannot be opened, and left as it is.
TEST_F(PasswordDb, AListOfAnotherUsersIsNotUsed) {
    create("INSERT INTO EncDecPasswords VALUES('theirs',1);");
    ASSERT_EQ(::chmod(db.c_str(), 0666), 0);
    ASSERT_EQ(::chown(db.c_str(), 65534, 65534), 0) << "the tests run as root";
    const std::string before = bytes();
    ctx.CurrentPassword = "stale";
    store.FindCurrentPassword();
    EXPECT_EQ(ctx.CurrentPassword, "");
    EXPECT_FALSE(store.SavePasswordRecord("mine", true));
    ASSERT_FALSE(boxes.shown.empty());
    for (const std::string& text : boxes.texts())
        EXPECT_EQ(text, std::string("3  ") + text::kListNotOwn);
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(modeOf(db), 0666u);

    ASSERT_EQ(::chown(db.c_str(), ::geteuid(), ::getegid()), 0);
    boxes.clear();
    store.FindCurrentPassword();
    EXPECT_EQ(ctx.CurrentPassword, "theirs") << "the user's own file is used";
    EXPECT_EQ(modeOf(db), 0600u);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PasswordDb, NothingIsHeldBetweenOperations) {
    create("INSERT INTO EncDecPasswords VALUES('a',1),('b',0);");
    const std::vector<std::function<void()>> operations = {
        [&] { store.FindCurrentPassword(); },
        [&] { store.SavePasswordRecord("b", true); },
        [&] { store.SavePasswordRecord("c", false); },
        [&] { store.FindRecord("c"); },
        [&] { store.DeleteRecord("a"); },
        [&] { store.REInitializeRecordset(); },
    };
    for (const auto& op : operations) {
        op();
        EXPECT_TRUE(store.PasswordConnection.isOpen());
        EXPECT_FALSE(journalPresent());
        EXPECT_TRUE(peerCanLockExclusively());
        // A plain copy of the file is a complete database.
        const std::string copy = dir / "copy.mdb";
        writeFile(copy, bytes());
        EXPECT_EQ(sqlite(copy, "PRAGMA integrity_check;").out, "ok\n");
        EXPECT_EQ(sqlite(copy, "SELECT count(*) FROM EncDecPasswords;").out,
                  sqlite(db, "SELECT count(*) FROM EncDecPasswords;").out);
        std::remove(copy.c_str());
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PasswordDb, WriteAheadLogIsTurnedBackIntoARollbackJournal) {
    create("INSERT INTO EncDecPasswords VALUES('a',1);");
    EXPECT_EQ(sqlite(db, "PRAGMA journal_mode=WAL;").out, "wal\n");
    store.FindCurrentPassword();
    EXPECT_EQ(ctx.CurrentPassword, "a");
    ASSERT_TRUE(store.SavePasswordRecord("b", true));
    EXPECT_FALSE(exists(db + "-wal"));
    EXPECT_EQ(sqlite(db, "PRAGMA journal_mode;").out, "delete\n");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PasswordDb, DatabaseAndJournalAreOwnerOnly) {
    create("INSERT INTO EncDecPasswords VALUES('a',1),('b',0);");
    ASSERT_EQ(::chmod(db.c_str(), 0644), 0);

    // A reader in another process keeps the change from being committed at once, so the journal can be
    // seen while it exists; once it has been seen the reader lets go.
    SqliteSession reader(db);
    ASSERT_EQ(reader.run("BEGIN; SELECT count(*) FROM EncDecPasswords;"), "2\n");
    std::atomic<bool> done{false};
    std::atomic<unsigned> journalMode{0};
    std::thread observer([&] {
        const std::string journal = db + "-journal";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            struct stat st {};
            if (::stat(journal.c_str(), &st) == 0) {
                journalMode = st.st_mode & 07777;
                reader.send("COMMIT;");
                return;
            }
            std::this_thread::yield();
        }
    });
    store.setCommandTimeoutMs(20000);
    const bool saved = store.SavePasswordRecord("b", true);
    done = true;
    observer.join();

    EXPECT_TRUE(saved);
    EXPECT_EQ(journalMode.load(), 0600u);
    EXPECT_EQ(modeOf(db), 0600u);
    EXPECT_FALSE(journalPresent());
    EXPECT_EQ(table(), (std::vector<std::string>{"a|0", "b|1"}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PasswordDb, OpenConnectionReportsFailuresInItsBox) {
    create();
    ctx.names.AppTitle = "Title";
    Connection ok = OpenConnection(ctx, "MSACCESS", db, "", "");
    EXPECT_EQ(ok.state(), 1);
    EXPECT_TRUE(boxes.shown.empty());

    const struct {
        const char* kind;
        std::string source;
    } failing[] = {{"MSACCESS", dir / "missing.mdb"}, {"ORACLE", db}, {"", db}, {"MSACCESS", dir.path()}};
    for (const auto& f : failing) {
        SCOPED_TRACE(f.kind + (" " + f.source));
        boxes.clear();
        Connection c = OpenConnection(ctx, f.kind, f.source, "", "");
        EXPECT_EQ(c.state(), 0);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "14  unable to open database file");
        EXPECT_EQ(boxes.shown[0].title, "Title");
    }
    EXPECT_EQ(folderListing(dir.path()), std::vector<std::string>{"ZIVavevazud.mdb"});
}

// A symbolic link at the database path is never followed: the lookup finds no password, and the file the
// link points to keeps its mode and content.
TEST_F(PasswordDb, ALinkAtTheDatabasePathIsNotFollowed) {
    create("INSERT INTO EncDecPasswords VALUES('a',1);");
    const std::string elsewhere = dir / "elsewhere.db";
    ASSERT_EQ(::rename(db.c_str(), elsewhere.c_str()), 0);
    ASSERT_EQ(::chmod(elsewhere.c_str(), 0644), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), db.c_str()), 0);

    Connection c = OpenConnection(ctx, "MSACCESS", db, "", "");
    EXPECT_EQ(c.state(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(modeOf(elsewhere), 0644u);
    store.FindCurrentPassword();
    EXPECT_EQ(ctx.CurrentPassword, "");
    EXPECT_EQ(modeOf(elsewhere), 0644u);
    EXPECT_EQ(sqlite(elsewhere, "SELECT Password FROM EncDecPasswords;").out, "a\n");
}

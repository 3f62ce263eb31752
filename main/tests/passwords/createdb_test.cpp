// scripts/create-password-db: the empty database the program expects, made without replacing anything.
#include "tests/passwords/passworddb.h"

#include <filesystem>
#include <functional>
#include <unistd.h>

using namespace orvex;
using namespace orvex::test;

// Checks the database as the script leaves it: owner-only mode, exactly one empty EncDecPasswords
// table, and nothing else in the folder.
TEST(CreatePasswordDb, MakesAnEmptyOwnerOnlyDatabase) {
    TempDir dir;
    const std::string db = dir / "ZIVavevazud.mdb";
    const auto r = runCommand({createPasswordDbScript(), db});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    EXPECT_EQ(modeOf(db), 0600u);
    EXPECT_EQ(sqlite(db, ".schema").out,
              "CREATE TABLE EncDecPasswords (Password TEXT, Active INTEGER NOT NULL DEFAULT 0);\n");
    EXPECT_EQ(sqlite(db, "SELECT count(*) FROM EncDecPasswords;").out, "0\n");
    // Mode delete means a rollback journal, so no -wal or -shm file stays beside the database,
    // which the folder listing would show.
    EXPECT_EQ(sqlite(db, "PRAGMA journal_mode;").out, "delete\n");
    EXPECT_EQ(folderListing(dir.path()), std::vector<std::string>{"ZIVavevazud.mdb"});
}

TEST(CreatePasswordDb, NeverReplacesWhatIsThere) {
    TempDir dir;
    const std::string path = dir / "ZIVavevazud.mdb";
    const struct {
        const char* name;
        std::function<void()> make;
    } existing[] = {
        {"a file", [&] { writeFile(path, "keep me"); }},
        {"a database with passwords",
         [&] {
             // A real database holding a row, so the refusal is checked against valid content and
             // not only against foreign bytes.
             ASSERT_EQ(runCommand({createPasswordDbScript(), path}).exitCode, 0);
             ASSERT_EQ(sqlite(path, "INSERT INTO EncDecPasswords VALUES('secret',1);").exitCode, 0);
         }},
        {"a folder", [&] { makeDir(path); }},
        {"a dangling link", [&] { ASSERT_EQ(::symlink((dir / "nowhere").c_str(), path.c_str()), 0); }},
    };
    for (const auto& e : existing) {
        SCOPED_TRACE(e.name);
        // remove_all clears whatever the previous case left, a folder included, so each case
        // starts from an empty path.
        std::filesystem::remove_all(path);
        e.make();
        // Only a regular file has content to compare; for a folder or a dangling link the content
        // check below is skipped.
        const std::string before = std::filesystem::is_regular_file(path) ? readFile(path) : "";
        const auto r = runCommand({createPasswordDbScript(), path});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err, "");
        if (std::filesystem::is_regular_file(path)) {
            EXPECT_EQ(readFile(path), before);
        }
        // Following the dangling link would create its target, leaving nowhere in the folder.
        EXPECT_FALSE(exists(dir / "nowhere"));
        EXPECT_EQ(folderListing(dir.path()), std::vector<std::string>{"ZIVavevazud.mdb"});
    }
}

TEST(CreatePasswordDb, RefusesBadArguments) {
    TempDir dir;
    // A missing, empty or extra argument gives exit code 2, distinct from the plain failure for a
    // folder that does not exist.
    EXPECT_EQ(runCommand({createPasswordDbScript()}).exitCode, 2);
    EXPECT_EQ(runCommand({createPasswordDbScript(), ""}).exitCode, 2);
    EXPECT_EQ(runCommand({createPasswordDbScript(), dir / "a.mdb", dir / "b.mdb"}).exitCode, 2);
    EXPECT_NE(runCommand({createPasswordDbScript(), dir / "no/such/folder.mdb"}).exitCode, 0);
    EXPECT_TRUE(folderListing(dir.path()).empty());
}

// The seeded empty database yields no password and no box; once an active record is saved, the
// lookup returns it.
TEST_F(PasswordDb, TheProgramOpensTheSeededDatabase) {
    create();
    store.FindCurrentPassword();
    EXPECT_EQ(ctx.CurrentPassword, "");
    EXPECT_EQ(view.events, (std::vector<std::string>{"clear", "add button"}));
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_TRUE(store.SavePasswordRecord("first", true));
    store.FindCurrentPassword();
    EXPECT_EQ(ctx.CurrentPassword, "first");
}

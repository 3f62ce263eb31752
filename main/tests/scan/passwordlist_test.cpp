// The scan pass over a password list that is not the program's own plain table: it encrypts nothing.
#include "tests/scan/scanfixture.h"

#include "core/passwords/passwordtexts.h"
#include "core/scan/scantexts.h"
#include "tests/support/peers.h"
#include "tests/support/seed.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace orvex;
using namespace orvex::test;

// A password list shaped to hand the program a password of someone else's (a view over their table, a trigger
// that turns their password on) or to hold it busy (a generated column, a 100 MB password) is refused before
// any file is encrypted: the pass shows why, then that no password is active, and stops with the file where
// it was. Once the list is the plain table again, the next pass encrypts.
TEST_F(ScanPassTest, ARefusedPasswordListStopsThePassBeforeAnyFileIsEncrypted) {
    const std::string runsCode = std::string("23  ") + text::kListRunsCode;
    const std::string notPlain = std::string("23  ") + text::kListNotPlainTable;
    const std::string tooLong = std::string("18  ") + text::kListRowTooLong;
    const std::string rewrite = "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET ";
    const struct {
        const char* name;
        std::string sql;
        const std::string& box;
    } cases[] = {
        {"a view in capitals over their table",
         "DROP TABLE EncDecPasswords; CREATE TABLE mine (Password TEXT, Active INTEGER); "
         "INSERT INTO mine VALUES('theirs',1); CREATE VIEW EncDecPasswords AS SELECT * FROM mine; " +
             rewrite + "type = 'VIEW' WHERE type = 'view';",
         runsCode},
        {"a trigger in capitals",
         "CREATE TRIGGER t AFTER UPDATE ON EncDecPasswords BEGIN SELECT 1; END; " + rewrite +
             "type = 'TRIGGER' WHERE type = 'trigger';",
         runsCode},
        {"a virtual table with a comment in its statement",
         "DROP TABLE EncDecPasswords; CREATE VIRTUAL TABLE EncDecPasswords USING fts5(Password, Active); "
         "INSERT INTO EncDecPasswords VALUES('theirs',1); " +
             rewrite + "sql = replace(sql, 'CREATE VIRTUAL', 'CREATE /*x*/ VIRTUAL') WHERE name = 'EncDecPasswords';",
         runsCode},
        {"a generated column",
         "ALTER TABLE EncDecPasswords ADD COLUMN Big BLOB GENERATED ALWAYS AS (zeroblob(400000000)) VIRTUAL;",
         notPlain},
        {"a 100 MB password", "INSERT INTO EncDecPasswords VALUES(printf('%.*c', 100000000, 'x'), 0);", tooLong},
    };
    addPlain("a.txt", "a");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(dbPath.c_str());
        seedPasswordDb(dbPath, {{password, 1}});
        ASSERT_EQ(sqlite(dbPath, c.sql).exitCode, 0);
        ctx.CurrentPassword.clear();
        boxes.clear();
        pass->timRun().setEnabled(true);

        pass->timRun_Timer();

        EXPECT_EQ(boxes.texts(), (std::vector<std::string>{c.box, text::kNoActivePasswordBox}));
        EXPECT_EQ(ctx.CurrentPassword, "");
        EXPECT_FALSE(pass->timRun().enabled());
        EXPECT_EQ(whereIs("a.txt"), "source");
        EXPECT_EQ(countFiles(dst), 0u);
    }

    std::remove(dbPath.c_str());
    setPasswordRecord(password, true);
    boxes.clear();
    pass->timRun_Timer();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(whereIs("a.txt"), "done");
}

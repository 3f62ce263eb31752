/*
 * Gives each password-store test its own database file in a temporary folder: the constructor
 * points the context there and wires the store to the recording view, and create() rebuilds the
 * file before running any peer SQL.
 */
#include "tests/passwords/passworddb.h"

#include "core/base/datafoldertexts.h"
#include "core/passwords/passwordtexts.h"

#include <cstdio>

namespace orvex::test {

PasswordDb::PasswordDb() : db(dir / text::kPasswordFileName) {
    ctx.paths.DataFolder = dir.path();
    ctx.names.AppTitle = text::kProductName;
    store.setView(&view);
    store.setCommandTimeoutMs(200);
}

void PasswordDb::create(const std::string& sql) {
    // Removing first makes the seeding script start from no file; the result is ignored, so a
    // missing file is not an error.
    std::remove(db.c_str());
    seedPasswordDb(db);
    if (!sql.empty())
        peer(sql);
}

void PasswordDb::peer(const std::string& sql) {
    const auto r = sqlite(db, sql);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.err, "");
}

bool PasswordDb::peerCanLockExclusively() {
    const auto r = sqlite(db, "BEGIN EXCLUSIVE; COMMIT;");
    return r.exitCode == 0 && r.err.empty();
}

} // namespace orvex::test

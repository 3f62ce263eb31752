#include "tests/passwords/passworddb.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace orvex::test {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string sqlQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

std::string createPasswordDbScript() {
    return std::string(ORVEX_SOURCE_DIR) + "/scripts/create-password-db";
}

std::vector<std::string> folderListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

PasswordDb::PasswordDb() : db(dir / text::kPasswordFileName) {
    ctx.DataFolder = dir.path();
    ctx.AppTitle = text::kProductName;
    store.setView(&view);
    store.setCommandTimeoutMs(200);
}

void PasswordDb::create(const std::string& sql) {
    std::remove(db.c_str());
    const auto r = runCommand({createPasswordDbScript(), db});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (!sql.empty())
        peer(sql);
}

void PasswordDb::peer(const std::string& sql) {
    const auto r = sqlite(db, sql);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.err, "");
}

std::vector<std::string> PasswordDb::table() {
    const auto r = sqlite(db, "SELECT Password, Active FROM EncDecPasswords ORDER BY rowid;");
    EXPECT_EQ(r.err, "");
    return splitLines(r.out);
}

bool PasswordDb::peerCanLockExclusively() {
    const auto r = sqlite(db, "BEGIN EXCLUSIVE; COMMIT;");
    return r.exitCode == 0 && r.err.empty();
}

} // namespace orvex::test

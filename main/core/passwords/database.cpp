#include "core/passwords/database.h"

#include "core/base/context.h"
#include "core/passwords/passwordtexts.h"
#include "platform/files.h"
#include "platform/messageboxes.h"

#include <sqlite3.h>

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orvex {

namespace {

// A prepared statement, finalized when it goes out of scope so that no statement (and no read lock)
// outlives the step that needed it.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepare(sqlite3* db, const std::string& sql) {
        const char* tail = nullptr;
        return sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, &tail) == SQLITE_OK &&
               stmt_ != nullptr;
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

DbError errorOf(sqlite3* db) {
    const int code = sqlite3_extended_errcode(db);
    if (code == SQLITE_OK)
        return {SQLITE_MISUSE, sqlite3_errstr(SQLITE_MISUSE)};
    return {code, sqlite3_errmsg(db)};
}

DbError errorOfCode(int code) {
    return {code, sqlite3_errstr(code)};
}

// Runs a statement to its end, ignoring any rows it returns.
bool runToEnd(sqlite3* db, const std::string& sql, DbError& error) {
    Statement st;
    if (!st.prepare(db, sql)) {
        error = errorOf(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        error = errorOf(db);
        return false;
    }
    return true;
}

bool bindText(sqlite3_stmt* st, int index, const std::string& value, DbError& error) {
    if (value.size() > static_cast<std::size_t>(INT_MAX)) {
        error = errorOfCode(SQLITE_TOOBIG);
        return false;
    }
    if (sqlite3_bind_text(st, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        error = errorOf(sqlite3_db_handle(st));
        return false;
    }
    return true;
}

// Runs one write: prepares `sql`, lets `bind` bind its values, and steps it to its end.
template <typename Bind> bool runWrite(sqlite3* db, const std::string& sql, Bind&& bind, DbError& error) {
    Statement st;
    if (!st.prepare(db, sql)) {
        error = errorOf(db);
        return false;
    }
    if (!bind(st.get(), error))
        return false;
    if (sqlite3_step(st.get()) != SQLITE_DONE) {
        error = errorOf(db);
        return false;
    }
    return true;
}

std::string tableName() {
    return "\"" + std::string(text::kPasswordTable) + "\"";
}

// A path beginning with "file:" would be taken as a URI; keep it a plain file name.
std::string plainFileName(const std::string& path) {
    return path.rfind("file:", 0) == 0 ? "./" + path : path;
}

// A password list of another user's is not used: they could change it at any time, and its mode could not be
// kept to its owner. What cannot be opened here (nothing there, a link) is left to SQLite, which refuses it.
bool ownFile(const std::string& path, UniqueFd& file) {
    file.reset(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    return file.get() < 0 || ::fstat(file.get(), &st) != 0 || st.st_uid == ::geteuid();
}

// The database, and with it every journal SQLite creates beside it, is readable by its owner alone. The
// mode is set on the open file, never through the path.
void restrictToOwner(const UniqueFd& file) {
    struct stat st {};
    if (file.get() >= 0 && ::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
        ::fchmod(file.get(), st.st_mode & 0700);
}

// A file that came from elsewhere is data, never code: nothing its schema holds (a view, a trigger, a
// function in a column's default) is run on the program's behalf, and the schema cannot be written by SQL.
void distrustSchema(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

// True when the schema holds anything that would run when the table is read or written: views, triggers
// and virtual tables. The list is a plain table; a file holding more is not a usable password list.
bool schemaRunsCode(sqlite3* db, DbError& error) {
    Statement st;
    if (!st.prepare(db, "SELECT 1 FROM sqlite_master WHERE type IN ('view', 'trigger') OR "
                        "(type = 'table' AND sql LIKE 'CREATE VIRTUAL%') LIMIT 1")) {
        error = errorOf(db);
        return true;
    }
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        error = {SQLITE_AUTH, text::kListRunsCode};
        return true;
    }
    if (rc != SQLITE_DONE) {
        error = errorOf(db);
        return true;
    }
    return false;
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i])
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

} // namespace

std::string SelectAllQuery(const std::string& table) {
    std::string quoted = "\"";
    for (char c : table) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return "SELECT rowid, Password, Active FROM " + quoted + " ORDER BY rowid";
}

void ShowDatabaseError(Context& ctx, const DbError& error) {
    ctx.services.boxes.show({std::to_string(error.number) + "  " + error.description, ctx.names.AppTitle, Buttons::Ok,
                             Answer::Ok, Icon::None});
}

bool ActiveFromInteger(std::int64_t value) {
    return value != 0;
}

bool ActiveFromText(const std::string& value) {
    return equalsIgnoringCase(value, "true") || equalsIgnoringCase(value, "yes") || value == "-1" || value == "1";
}

// ---- Connection ----

Connection::~Connection() {
    close();
}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

Connection Connection::open(const std::string& path, int busyTimeoutMs, DbError& error) {
    error = {};
    Connection c;
    UniqueFd file;
    if (!ownFile(path, file)) {
        error = {SQLITE_PERM, text::kListNotOwn};
        return c;
    }
    sqlite3* db = nullptr;
    // A symbolic link at the path is refused, not followed.
    const int rc =
        sqlite3_open_v2(plainFileName(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        error = db ? errorOf(db) : errorOfCode(rc);
        sqlite3_close_v2(db);
        return c;
    }
    c.db_ = db;
    c.path_ = path;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    distrustSchema(db);
    restrictToOwner(file);
    // Reading the schema proves the file is a database and that no other process holds it locked;
    // the rollback journal keeps the file whole between operations (a WAL file would not).
    if (!runToEnd(db, "SELECT count(*) FROM sqlite_master", error) || schemaRunsCode(db, error) ||
        !runToEnd(db, "PRAGMA journal_mode=DELETE", error)) {
        c.close();
        return c;
    }
    return c;
}

void Connection::close() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool Connection::execute(const char* sql, DbError& error) {
    if (!db_) {
        error = errorOfCode(SQLITE_MISUSE);
        return false;
    }
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = errorOf(db_);
        return false;
    }
    return true;
}

bool Connection::inTransaction() const {
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

void Connection::rollback() {
    if (!inTransaction())
        return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (inTransaction())
        close();
}

Connection OpenConnection(Context& ctx, const std::string& kind, const std::string& source, const std::string& /*user*/,
                          const std::string& /*password*/, int commandTimeoutMs) {
    DbError error;
    Connection c;
    if (kind == text::kDbKindAccess)
        c = Connection::open(source, commandTimeoutMs, error);
    else
        error = errorOfCode(SQLITE_CANTOPEN);
    if (!c.isOpen())
        ShowDatabaseError(ctx, error);
    return c;
}

// ---- Recordset ----

void Recordset::close() {
    open_ = false;
    connection_ = nullptr;
    rows_.clear();
    pos_ = 0;
}

bool Recordset::open(Connection& connection, const std::string& query, int mode, DbError& error) {
    close();
    if (!connection.isOpen())
        return false;
    connection_ = &connection;
    query_ = query;
    mode_ = mode;
    if (!readRows(error)) {
        close();
        return false;
    }
    open_ = true;
    return true;
}

bool Recordset::readRows(DbError& error) {
    sqlite3* db = connection_ ? connection_->handle() : nullptr;
    if (!db) {
        error = errorOfCode(SQLITE_MISUSE);
        return false;
    }
    Statement st;
    if (!st.prepare(db, query_)) {
        error = errorOf(db);
        return false;
    }
    std::vector<PasswordRow> rows;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        PasswordRow row;
        row.rowid = sqlite3_column_int64(st.get(), 0);
        if (sqlite3_column_type(st.get(), 1) != SQLITE_NULL) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
            row.Password.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 1)));
        }
        switch (sqlite3_column_type(st.get(), 2)) {
        case SQLITE_INTEGER:
            row.Active = ActiveFromInteger(sqlite3_column_int64(st.get(), 2));
            break;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2));
            row.Active = ActiveFromText(
                std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 2))));
            break;
        }
        default:
            row.Active = false;
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        error = errorOf(db);
        return false;
    }
    rows_ = std::move(rows);
    pos_ = 0;
    return true;
}

bool Recordset::findPassword(const std::string& password) {
    for (pos_ = 0; pos_ < rows_.size(); ++pos_)
        if (rows_[pos_].Password == password)
            return true;
    return false;
}

bool Recordset::canWrite(bool needsRow, DbError& error) const {
    if (updatable() && !(needsRow && eof()) && connection_->isOpen())
        return true;
    error = errorOfCode(SQLITE_MISUSE);
    return false;
}

bool Recordset::setActive(bool active, DbError& error) {
    if (!canWrite(true, error))
        return false;
    const auto bind = [&](sqlite3_stmt* st, DbError&) {
        sqlite3_bind_int(st, 1, active ? 1 : 0);
        sqlite3_bind_int64(st, 2, rows_[pos_].rowid);
        return true;
    };
    if (!runWrite(connection_->handle(), "UPDATE " + tableName() + " SET Active = ?1 WHERE rowid = ?2", bind, error))
        return false;
    rows_[pos_].Active = active;
    return true;
}

bool Recordset::deleteCurrent(DbError& error) {
    if (!canWrite(true, error))
        return false;
    const auto bind = [&](sqlite3_stmt* st, DbError&) {
        sqlite3_bind_int64(st, 1, rows_[pos_].rowid);
        return true;
    };
    if (!runWrite(connection_->handle(), "DELETE FROM " + tableName() + " WHERE rowid = ?1", bind, error))
        return false;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pos_));
    return true;
}

bool Recordset::addNew(const std::string& password, bool active, DbError& error) {
    if (!canWrite(false, error))
        return false;
    const auto bind = [&](sqlite3_stmt* st, DbError& bindError) {
        sqlite3_bind_int(st, 2, active ? 1 : 0);
        return bindText(st, 1, password, bindError);
    };
    if (!runWrite(connection_->handle(), "INSERT INTO " + tableName() + " (Password, Active) VALUES (?1, ?2)", bind,
                  error))
        return false;
    rows_.push_back({sqlite3_last_insert_rowid(connection_->handle()), password, active});
    pos_ = rows_.size() - 1;
    return true;
}

bool Recordset::requery(DbError& error) {
    if (!open_ || !connection_->isOpen()) {
        error = errorOfCode(SQLITE_MISUSE);
        return false;
    }
    if (!readRows(error)) {
        close();
        return false;
    }
    return true;
}

namespace {
constexpr char kSqliteHeader[] = "SQLite format 3"; // and its terminating NUL: 16 bytes
} // namespace

bool isPasswordDatabase(const std::string& path) {
    {
        std::ifstream in(path, std::ios::binary);
        char header[16] = {};
        if (!in.read(header, sizeof header) || std::memcmp(header, kSqliteHeader, sizeof header) != 0)
            return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(plainFileName(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    distrustSchema(db);
    bool ok = false;
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        ok = result && std::strcmp(result, "ok") == 0;
    }
    sqlite3_finalize(check);
    DbError error;
    ok = ok && !schemaRunsCode(db, error);
    sqlite3_stmt* table = nullptr;
    if (ok)
        ok = sqlite3_prepare_v2(db, "SELECT Password, Active FROM EncDecPasswords", -1, &table, nullptr) == SQLITE_OK;
    sqlite3_finalize(table);
    sqlite3_close(db);
    return ok;
}

} // namespace orvex

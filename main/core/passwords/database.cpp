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
#include <vector>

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

// Runs a query of the schema with `bind` binding its values, handing each row to `row`, which may stop the
// query by returning false. False, with `error` set, when SQLite fails.
template <typename Bind, typename Row>
bool querySchema(sqlite3* db, const char* sql, Bind&& bind, Row&& row, DbError& error) {
    Statement st;
    if (!st.prepare(db, sql)) {
        error = errorOf(db);
        return false;
    }
    bind(st.get());
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        if (!row(st.get()))
            return true;
    }
    if (rc != SQLITE_DONE) {
        error = errorOf(db);
        return false;
    }
    return true;
}

std::string columnText(sqlite3_stmt* st, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st, column))) : std::string();
}

bool sameName(const std::string& a, const char* b) {
    return sqlite3_stricmp(a.c_str(), b) == 0;
}

// What the schema holds beside the plain password table, as SQLite itself reads the schema (not as the text
// of its rows says).
enum class Schema { Plain, RunsCode, Other };

// The password table as the program makes it: one ordinary table with row ids, its columns Password and
// Active and no other, none generated or hidden, and plain indexes at most (none on an expression, none with a
// WHERE clause). Nothing else may be in the file: no view, trigger or virtual table, which would run when the
// table is read or written, and no other table. A file without the table, or without one of its columns, is
// left to the statements that use them, which say what is missing.
Schema judgeSchema(sqlite3* db, DbError& error) {
    const auto none = [](sqlite3_stmt*) {};
    const auto byTable = [](sqlite3_stmt* st) { sqlite3_bind_text(st, 1, text::kPasswordTable, -1, SQLITE_STATIC); };
    Schema found = Schema::Plain;
    bool table = false;
    const auto worse = [&](Schema s) {
        if (s == Schema::RunsCode || found == Schema::Plain)
            found = s;
    };
    // Tables and views of the file, with the kind SQLite made of each.
    if (!querySchema(
            db, "SELECT name, type, wr, strict FROM pragma_table_list WHERE schema = 'main'", none,
            [&](sqlite3_stmt* st) {
                const std::string name = columnText(st, 0), type = columnText(st, 1);
                if (type == "table" && sameName(name, "sqlite_schema"))
                    return true;
                if (type != "table")
                    worse(type == "view" || type == "virtual" || type == "shadow" ? Schema::RunsCode : Schema::Other);
                else if (!sameName(name, text::kPasswordTable))
                    worse(Schema::Other);
                else {
                    table = true;
                    if (sqlite3_column_int(st, 2) != 0 || sqlite3_column_int(st, 3) != 0)
                        worse(Schema::Other); // without row ids, or strict
                }
                return true;
            },
            error))
        return Schema::RunsCode;
    if (!table)
        return found == Schema::RunsCode ? found : Schema::Plain;
    if (found != Schema::Plain)
        return found;
    // Its columns: the two of the program, none generated or hidden.
    if (!querySchema(
            db, "SELECT name, hidden FROM pragma_table_xinfo(?1, 'main')", byTable,
            [&](sqlite3_stmt* st) {
                const std::string name = columnText(st, 0);
                if (sqlite3_column_int(st, 1) != 0 || !(sameName(name, "Password") || sameName(name, "Active")))
                    worse(Schema::Other);
                return true;
            },
            error))
        return Schema::RunsCode;
    // Its indexes: plain ones only.
    std::vector<std::string> indexes;
    if (!querySchema(
            db, "SELECT name, partial FROM pragma_index_list(?1, 'main')", byTable,
            [&](sqlite3_stmt* st) {
                indexes.push_back(columnText(st, 0));
                if (sqlite3_column_int(st, 1) != 0)
                    worse(Schema::Other);
                return true;
            },
            error))
        return Schema::RunsCode;
    for (const std::string& index : indexes) {
        const auto byIndex = [&](sqlite3_stmt* st) {
            sqlite3_bind_text(st, 1, index.data(), static_cast<int>(index.size()), SQLITE_TRANSIENT);
        };
        if (!querySchema(
                db, "SELECT 1 FROM pragma_index_xinfo(?1, 'main') WHERE key <> 0 AND cid = -2", byIndex,
                [&](sqlite3_stmt*) {
                    worse(Schema::Other); // a key that is an expression
                    return false;
                },
                error))
            return Schema::RunsCode;
    }
    // Every entry of the schema is one of these: the table and its indexes. What is left over is a trigger,
    // which SQLite lists nowhere else.
    std::int64_t entries = 0;
    if (!querySchema(
            db, "SELECT count(*) FROM main.sqlite_schema", none,
            [&](sqlite3_stmt* st) {
                entries = sqlite3_column_int64(st, 0);
                return false;
            },
            error))
        return Schema::RunsCode;
    if (entries != 1 + static_cast<std::int64_t>(indexes.size()))
        worse(Schema::RunsCode);
    return found;
}

// True when the file is not a password list as the program makes it; `error` says why.
bool refuseSchema(sqlite3* db, DbError& error) {
    DbError failure;
    switch (judgeSchema(db, failure)) {
    case Schema::Plain:
        return false;
    case Schema::RunsCode:
        error = failure.failed() ? failure : DbError{SQLITE_AUTH, text::kListRunsCode};
        return true;
    case Schema::Other:
        error = {SQLITE_AUTH, text::kListNotPlainTable};
        return true;
    }
    return true;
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
    // No row longer than a password list's can be is read: SQLite refuses it by its length alone.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxRowBytes);
    restrictToOwner(file);
    // Reading the schema proves the file is a database and that no other process holds it locked;
    // the rollback journal keeps the file whole between operations (a WAL file would not).
    if (!runToEnd(db, "SELECT count(*) FROM sqlite_master", error) || refuseSchema(db, error) ||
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
    if (rc == SQLITE_TOOBIG) {
        error = {rc, text::kListRowTooLong};
        return false;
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
    ok = ok && !refuseSchema(db, error);
    sqlite3_stmt* table = nullptr;
    if (ok)
        ok = sqlite3_prepare_v2(db, "SELECT Password, Active FROM EncDecPasswords", -1, &table, nullptr) == SQLITE_OK;
    sqlite3_finalize(table);
    sqlite3_close(db);
    return ok;
}

} // namespace orvex

#pragma once
// The data-access layer of the password database: a connection to the SQLite file and a recordset of
// the password table read into memory with a cursor.
//
// A connection is opened read-write and never creates the file. The statements the layer runs are
// program constants; every value (a password, a flag, a row id) is a bound parameter. Between
// operations no statement is pending and no transaction is open, so the file is always whole.

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace orvex {

struct Context;

// True when the file is an SQLite database holding the password table as the program makes it (header,
// integrity and schema checked, opened read-only).
bool isPasswordDatabase(const std::string& path);

// The query that reads every row of a table in row order: row id, Password, Active.
std::string SelectAllQuery(const std::string& table);

// How long a statement waits for a lock another process holds before it fails ("command time-out").
inline constexpr int kCommandTimeoutMs = 5000;

// The longest row of the password table that is read or written, in bytes; a list holding a longer one is
// not read.
inline constexpr int kMaxRowBytes = 64 * 1024;

// A failed database step: SQLite's extended result code and its message.
struct DbError {
    int number = 0;
    std::string description;
    bool failed() const { return number != 0; }
};

// The box every database error shows: the number, two blanks and the description, with the program's title.
void ShowDatabaseError(Context& ctx, const DbError& error);

// One record of the password table.
struct PasswordRow {
    std::int64_t rowid = 0;
    std::string Password; // the bytes as stored; NULL reads as ""
    bool Active = false;
};

// The Active rule: true for a non-zero integer, or for the texts "true", "yes", "-1" and "1" in any case.
// Anything else (zero, other texts, reals, blobs, NULL) is false.
bool ActiveFromInteger(std::int64_t value);
bool ActiveFromText(const std::string& value);

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing database file read-write (never creating it), waits up to `busyTimeoutMs` for
    // locks, checks that the file is a database whose schema is the program's own (the plain password table,
    // nothing that runs) and switches it to a rollback journal. The file's
    // permission bits lose any group and other bits. On failure the connection stays closed and
    // `error` says why.
    static Connection open(const std::string& path, int busyTimeoutMs, DbError& error);

    // 1 when open, 0 when closed.
    int state() const { return db_ ? 1 : 0; }
    bool isOpen() const { return db_ != nullptr; }
    // Closes the connection; a transaction still open is rolled back.
    void close();

    const std::string& path() const { return path_; }
    sqlite3* handle() const { return db_; }

    // Runs one statement that takes no parameters and returns no rows (BEGIN, COMMIT, ...).
    bool execute(const char* sql, DbError& error);
    // True while an explicit transaction is open.
    bool inTransaction() const;
    // Rolls back an open transaction; closes the connection when even that fails, so no transaction
    // can outlive the operation that opened it.
    void rollback();

private:
    sqlite3* db_ = nullptr;
    std::string path_;
};

// Opens a connection of the given kind to `source`. The one kind this program knows is "MSACCESS", its
// password database file; any other kind fails. User and password are not used by a local file. On
// failure shows the database error box and returns a closed connection.
Connection OpenConnection(Context& ctx, const std::string& kind, const std::string& source, const std::string& user,
                          const std::string& password, int commandTimeoutMs = kCommandTimeoutMs);

// The rows of the password table, read at open in row order, with a cursor. Modes 1 and 3 are
// updatable: their writes go straight to the table row by row id.
class Recordset {
public:
    // 1 when open, 0 when closed.
    int state() const { return open_ ? 1 : 0; }
    bool isOpen() const { return open_; }
    void close();

    int mode() const { return mode_; }
    bool updatable() const { return open_ && (mode_ == 1 || mode_ == 3); }

    // Reads every row that `query` returns (its columns: row id, Password, Active) through `connection`.
    // A closed connection opens nothing and is no error. The recordset is closed first.
    bool open(Connection& connection, const std::string& query, int mode, DbError& error);

    const std::vector<PasswordRow>& rows() const { return rows_; }
    std::size_t recordCount() const { return rows_.size(); }

    // Cursor
    void moveFirst() { pos_ = 0; }
    void moveNext() {
        if (pos_ < rows_.size())
            ++pos_;
    }
    bool eof() const { return pos_ >= rows_.size(); }
    const PasswordRow& current() const { return rows_.at(pos_); }
    // Moves the cursor to the first row from the first whose Password equals `password` byte for byte;
    // false (cursor at the end) when there is none.
    bool findPassword(const std::string& password);

    // Writes of an updatable recordset. Each fails on a closed or read-only recordset.
    // Active of the current row := active.
    bool setActive(bool active, DbError& error);
    // Deletes the current row; the cursor then stands on the row after it.
    bool deleteCurrent(DbError& error);
    // Appends a row; the cursor stands on it.
    bool addNew(const std::string& password, bool active, DbError& error);
    // Reads the rows again with the same query.
    bool requery(DbError& error);

private:
    bool readRows(DbError& error);
    // An updatable recordset on an open connection (standing on a row when `needsRow`).
    bool canWrite(bool needsRow, DbError& error) const;

    Connection* connection_ = nullptr;
    std::string query_;
    int mode_ = 0;
    bool open_ = false;
    std::vector<PasswordRow> rows_;
    std::size_t pos_ = 0;
};

} // namespace orvex

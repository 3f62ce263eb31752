#pragma once
// The password list: the database "ZIVavevazud.mdb" in the data folder, its table EncDecPasswords
// (Password, Active), and the operations the password window and the active-password lookups run on it.
//
// The program holds one PasswordStore; it owns the shared connection and working recordset that every
// operation uses one at a time. The active password it finds is cached in ctx.CurrentPassword.
//
// Rules kept by every operation:
// - The file is never created: a missing file is "Missing Data Base".
// - Rows are read in row order and compared byte for byte in code; no typed text ever becomes SQL.
// - A change is one transaction (clearing the other Active flags and saving a record included); a
//   failure rolls it back and shows the database error box, so the table is as it was.
// - Each operation shows at most one error box; after an error it touches the database no more.
// - Between operations no transaction is open and no lock is held, so the file can be copied at any time.

#include "core/passwords/database.h"

#include <string>

namespace orvex {

struct Context;

// The editor window's list and the parts of it that the database operations drive. The calls may
// let pending window events run; the store never relies on its working recordset across them.
class PasswordListView {
public:
    virtual ~PasswordListView() = default;
    // Removes every row of the list.
    virtual void clearRows() = 0;
    // Adds a row: the password and its Active flag.
    virtual void addRow(const std::string& password, bool active) = 0;
    // The table is empty: the window offers "Add >>" (ShowAddButton).
    virtual void showAddButton() = 0;
    // The database file is missing: the window closes.
    virtual void closeWindow() = 0;
};

// Where and how the database is reached; set each time the database is opened.
struct ConnectionParameters {
    std::string kind;     // "MSACCESS"
    std::string source;   // the database file
    std::string table;    // "EncDecPasswords"
    std::string user;     // empty
    std::string password; // empty
};

// What a typed text is, as FindRecord sees it.
struct RecordLookup {
    bool hasRecords = false; // the table could be read and holds at least one row
    bool found = false;      // a row's Password equals the text
    bool active = false;     // that row's Active flag
};

class PasswordStore {
public:
    explicit PasswordStore(Context& ctx);
    ~PasswordStore();
    PasswordStore(const PasswordStore&) = delete;
    PasswordStore& operator=(const PasswordStore&) = delete;

    // The editor window's list, or null when no window is loaded.
    void setView(PasswordListView* view) { view_ = view; }
    // How long a statement waits for another process's lock (default kCommandTimeoutMs).
    void setCommandTimeoutMs(int ms) { commandTimeoutMs_ = ms; }

    // "<data folder>/ZIVavevazud.mdb", the folder by its real path (see dataFolderRealPath)
    std::string databasePath() const;

    // ---- The shared objects of the data-access layer ----
    Connection PasswordConnection;
    Recordset WorkRecordset;
    Recordset PasswordRecordset; // nothing opens it; closed with the others
    std::string DefaultSQL;      // the query every operation runs: all rows in row order
    bool UseCustomSQL = false;   // the next OpenRecordset runs the text passed to it instead of DefaultSQL
    ConnectionParameters Parameters;

    // Opens `recordset` on `connection` in a mode: 0 read-only detached, 1 updatable, 2 read-only,
    // 3 updatable; any other mode opens nothing. Runs `query` when UseCustomSQL is set (and clears it),
    // else DefaultSQL. A query error shows the database error box; the recordset then stays closed.
    Recordset& OpenRecordset(Connection& connection, Recordset& recordset, int mode, const std::string& query = {});

    // DefaultSQL := the query of the table; PasswordConnection := a new connection with the parameters.
    void ConnectPasswordDatabase();
    // Closes and re-opens PasswordConnection, then closes WorkRecordset. Inside a transaction the
    // connection is kept.
    void ReopenConnection();
    // When the file is present: sets the parameters, connects and fills the list (InitializeRecordset).
    // Otherwise shows "Missing Data Base", closes the window and returns false.
    bool OpenPasswordDatabase();

    // ctx.CurrentPassword := the Password of the first active row, "" when there is none or the
    // database cannot be read. Refills the list. Keys derived ahead for another password are dropped.
    void FindCurrentPassword();
    // Deletes the first row whose Password equals `password` (nothing when none does). Refills the
    // list first. False when a database error stopped it.
    bool DeleteRecord(const std::string& password);

    // Fill the list from the table. On an empty table InitializeRecordset offers "Add >>";
    // REInitializeRecordset says "There is not any passwords defined." False on a database error.
    bool InitializeRecordset();
    bool REInitializeRecordset();

    // Looks up a typed text: whether the table has rows, whether one equals the text, and its flag.
    RecordLookup FindRecord(const std::string& password);

    // Saves a password with an Active flag, in one transaction: with `active` every other flag is
    // cleared first; the first row equal to `password` gets the flag, or a new row is added. Refills
    // the list. False when a database error stopped it (the table is then unchanged).
    bool SavePasswordRecord(const std::string& password, bool active);
    // Sets Active of every row to false.
    bool ClearActiveFlags();
    // Sets Active of the first row equal to `password`; nothing when none is.
    bool UpdateActiveFlag(const std::string& password, bool active);
    // Appends a row.
    bool AddPasswordRecord(const std::string& password, bool active);

    // Closes PasswordRecordset, WorkRecordset and PasswordConnection. The next operation connects
    // again by itself (or call ReopenConnection).
    void close();

private:
    class Operation;
    template <typename Body> bool inTransaction(Body&& body);
    // One change of the table: a fresh connection, then in one transaction the working recordset
    // opened in `mode` and handed to `body`, which returns false (with the error, if any) to undo it all.
    template <typename Body> bool changeTable(int mode, bool customSql, Body&& body);
    void report(const DbError& error);
    void ensureParameters();
    void lookUpActivePassword();
    bool fillList(bool reinitialize);

    Context& ctx_;
    PasswordListView* view_ = nullptr;
    int commandTimeoutMs_ = kCommandTimeoutMs;

    void showError(const DbError& error);

    int depth_ = 0;            // nesting of public operations
    bool failed_ = false;      // an error was shown in the current operation
    bool transaction_ = false; // a transaction of ours is open
    DbError deferred_;         // an error met inside the transaction, shown after the rollback
};

// The lookup the scan pass and the other callers without a window run: a store of its own finds the
// active password into ctx.CurrentPassword and closes the database again.
void FindCurrentPassword(Context& ctx);

} // namespace orvex

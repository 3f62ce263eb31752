/*
 * Runs the password-list operations over one shared connection and working recordset, each wrapped
 * in an Operation that clears the failure mark only at the outermost level. Changes go through
 * changeTable, which reopens the connection and runs its body inside inTransaction: BEGIN
 * IMMEDIATE, the body, then COMMIT, or a rollback that also closes the working recordset. Errors
 * go through report, which shows at most one box per operation and, while a transaction is open,
 * holds the error in deferred_ until the rollback is done. Once failed_ is set, OpenRecordset,
 * ConnectPasswordDatabase and ReopenConnection leave the database alone, so the remaining steps of
 * that operation do nothing.
 */
#include "core/passwords/passwordstore.h"

#include "core/base/context.h"
#include "core/base/datafolder.h"
#include "core/base/pathhelpers.h"
#include "core/files/keypool.h"
#include "core/passwords/passwordtexts.h"
#include "platform/messageboxes.h"

#include <utility>

namespace orvex {

// Marks a public operation. The outermost one starts with a clean slate: the first error it meets is
// shown, and after that the operation leaves the database alone (so one failure is one box).
class PasswordStore::Operation {
public:
    // Only the outermost Operation clears failed_. A nested public call, such as ClearActiveFlags
    // run from SavePasswordRecord, sees depth_ above zero and keeps the failure its caller already
    // met, so it neither shows a second box nor touches the database.
    explicit Operation(PasswordStore& store) : store_(store) {
        if (store_.depth_++ == 0)
            store_.failed_ = false;
    }
    // Only depth_ is unwound here; failed_ stays as it is until the next outermost operation
    // clears it.
    ~Operation() { --store_.depth_; }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    PasswordStore& store_;
};

// DefaultSQL starts as the query of the fixed table, so OpenRecordset has a query even before
// ConnectPasswordDatabase rebuilds it from Parameters.
PasswordStore::PasswordStore(Context& ctx) : DefaultSQL(SelectAllQuery(text::kPasswordTable)), ctx_(ctx) {}

PasswordStore::~PasswordStore() {
    close();
}

std::string PasswordStore::databasePath() const {
    // SQLite is given the folder's real path: it opens the list following no link.
    return dataFolderRealPath(ctx_) + "/" + text::kPasswordFileName;
}

// Only the first error of an operation counts: any later one returns at once because failed_ is
// already set.
void PasswordStore::report(const DbError& error) {
    if (failed_)
        return;
    failed_ = true;
    // No box while a transaction is open: it is rolled back first, so nothing stays locked while
    // the operator reads the box.
    if (transaction_)
        deferred_ = error;
    else
        showError(error);
}

void PasswordStore::showError(const DbError& error) {
    // The box lets window events run: an operation started from one of them (the scan timer's password
    // lookup, say) is an operation of its own, not part of the one that failed.
    const int depth = std::exchange(depth_, 0);
    ShowDatabaseError(ctx_, error);
    // depth_ is restored and failed_ set again after the box, because an operation run from a
    // window event starts at depth zero and clears failed_; without this the failed operation
    // would carry on.
    depth_ = depth;
    failed_ = true;
}

// A call made while our transaction is open runs its body directly and leaves commit or rollback
// to the outer call. Otherwise BEGIN IMMEDIATE takes the write lock at the start, so another
// writer makes this call fail at BEGIN rather than partway through the change.
template <typename Body> bool PasswordStore::inTransaction(Body&& body) {
    if (transaction_)
        return body();
    if (failed_ || !PasswordConnection.isOpen())
        return false;
    DbError error;
    if (!PasswordConnection.execute("BEGIN IMMEDIATE", error)) {
        report(error);
        return false;
    }
    transaction_ = true;
    // The body also counts as failed when it returned true but something inside it reported an
    // error (OpenRecordset, for example), so a half-done change is never committed.
    bool ok = body() && !failed_;
    // A failed COMMIT is reported while transaction_ is still set, so its box too waits until the
    // rollback below.
    if (ok && !PasswordConnection.execute("COMMIT", error)) {
        report(error);
        ok = false;
    }
    transaction_ = false;
    if (!ok) {
        PasswordConnection.rollback();
        WorkRecordset.close(); // its rows may hold what was rolled back
    }
    // The held-back box is shown only now, with no transaction open; deferred_ is reset so the
    // next transaction starts without one.
    if (deferred_.failed()) {
        showError(deferred_);
        deferred_ = {};
    }
    return ok;
}

// The working recordset is closed and the connection reopened before the transaction; inside an
// enclosing transaction ReopenConnection keeps the connection, so the body joins that transaction.
template <typename Body> bool PasswordStore::changeTable(int mode, bool customSql, Body&& body) {
    WorkRecordset.close();
    ReopenConnection();
    return inTransaction([&] {
        UseCustomSQL = customSql;
        OpenRecordset(PasswordConnection, WorkRecordset, mode, DefaultSQL);
        if (!WorkRecordset.isOpen())
            return false;
        DbError error;
        if (body(WorkRecordset, error))
            return true;
        // A body that returns false without an error number still rolls everything back, but shows
        // no box.
        if (error.failed())
            report(error);
        return false;
    });
}

// Parameters are filled only while kind is empty, so the parameters set by OpenPasswordDatabase
// are kept; user and password stay empty for the local file.
void PasswordStore::ensureParameters() {
    if (Parameters.kind.empty())
        Parameters = {text::kDbKindAccess, databasePath(), text::kPasswordTable, "", ""};
}

Recordset& PasswordStore::OpenRecordset(Connection& connection, Recordset& recordset, int mode,
                                        const std::string& query) {
    Operation op(*this);
    recordset.close();
    const std::string& sql = UseCustomSQL ? query : DefaultSQL;
    // A mode outside 0 to 3, an earlier failure in this operation or a closed connection leaves
    // the recordset closed with no box; a failed open without an error number shows none either.
    if (mode >= 0 && mode <= 3 && !failed_ && connection.isOpen()) {
        DbError error;
        if (!recordset.open(connection, sql, mode, error) && error.failed())
            report(error);
    }
    // UseCustomSQL is cleared on every call, even when nothing opened, so setting it affects
    // exactly one OpenRecordset.
    UseCustomSQL = false;
    return recordset;
}

void PasswordStore::ConnectPasswordDatabase() {
    Operation op(*this);
    ensureParameters();
    DefaultSQL = SelectAllQuery(Parameters.table);
    PasswordConnection.close();
    if (failed_)
        return;
    PasswordConnection = OpenConnection(ctx_, Parameters.kind, Parameters.source, Parameters.user, Parameters.password,
                                        commandTimeoutMs_);
    // A failed OpenConnection has already shown its own box, so only failed_ is set, which stops
    // the rest of the operation.
    if (!PasswordConnection.isOpen())
        failed_ = true;
}

// Inside our transaction the connection is left open, because closing it would roll the
// transaction back. The working recordset is closed either way, so every caller reopens it before
// reading.
void PasswordStore::ReopenConnection() {
    Operation op(*this);
    if (!transaction_) {
        PasswordConnection.close();
        if (!failed_) {
            ensureParameters();
            PasswordConnection = OpenConnection(ctx_, Parameters.kind, Parameters.source, Parameters.user,
                                                Parameters.password, commandTimeoutMs_);
            if (!PasswordConnection.isOpen())
                failed_ = true;
        }
    }
    WorkRecordset.close();
}

// The file is checked by path before connecting; when it is present, connecting also refills the
// list. When it is missing, failed_ is set first, so this operation and any call nested in it
// touch nothing more, and everything is closed.
bool PasswordStore::OpenPasswordDatabase() {
    Operation op(*this);
    const std::string path = databasePath();
    if (IsFilePresent(path)) {
        Parameters = {text::kDbKindAccess, path, text::kPasswordTable, "", ""};
        ConnectPasswordDatabase();
        InitializeRecordset();
        return true;
    }
    failed_ = true;
    ctx_.services.boxes.show({text::kMissingDataBase, ctx_.names.AppTitle, Buttons::Ok, Answer::Ok, Icon::None});
    close();
    if (view_)
        view_->closeWindow();
    return false;
}

void PasswordStore::FindCurrentPassword() {
    Operation op(*this);
    ctx_.CurrentPassword.clear(); // "" while the reload runs and whenever it fails
    lookUpActivePassword();
    // Keys derived ahead for another password are dropped at once.
    aes::KeyPool::shared().passwordChanged(ctx_.CurrentPassword);
}

// OpenPasswordDatabase has already refilled the list; the connection is then reopened and a
// read-only (mode 2) recordset is scanned from its first row. The first active row wins, so with
// two active rows the one with the lower row id is used.
void PasswordStore::lookUpActivePassword() {
    if (!OpenPasswordDatabase())
        return;
    ReopenConnection();
    OpenRecordset(PasswordConnection, WorkRecordset, 2, DefaultSQL);
    if (!WorkRecordset.isOpen())
        return;
    for (WorkRecordset.moveFirst(); !WorkRecordset.eof(); WorkRecordset.moveNext()) {
        if (WorkRecordset.current().Active) {
            ctx_.CurrentPassword = WorkRecordset.current().Password;
            return;
        }
    }
}

bool PasswordStore::DeleteRecord(const std::string& password) {
    Operation op(*this);
    if (!OpenPasswordDatabase())
        return false;
    return changeTable(1, false, [&](Recordset& rs, DbError& error) {
        // A password that is not in the table counts as success: the body returns true and the
        // empty transaction commits. After a delete the rows are read again inside the same
        // transaction.
        return !rs.findPassword(password) || (rs.deleteCurrent(error) && rs.requery(error));
    });
}

// The list is cleared first, so on a database error it stays empty and the result is false; a
// readable but empty table still returns true.
bool PasswordStore::fillList(bool reinitialize) {
    Operation op(*this);
    if (view_)
        view_->clearRows();
    ReopenConnection();
    OpenRecordset(PasswordConnection, WorkRecordset, 2, DefaultSQL);
    if (!WorkRecordset.isOpen())
        return false;
    // A copy: the list may let window events run, and they may use the working recordset.
    const std::vector<PasswordRow> rows = WorkRecordset.rows();
    if (!rows.empty()) {
        for (const PasswordRow& row : rows)
            if (view_)
                view_->addRow(row.Password, row.Active);
    } else if (!reinitialize) {
        if (view_)
            view_->showAddButton();
    } else {
        ctx_.services.boxes.show({text::kNoPasswordsDefined, ctx_.names.AppTitle, Buttons::Ok, Answer::Ok, Icon::None});
    }
    return true;
}

bool PasswordStore::InitializeRecordset() {
    return fillList(false);
}

bool PasswordStore::REInitializeRecordset() {
    return fillList(true);
}

RecordLookup PasswordStore::FindRecord(const std::string& password) {
    Operation op(*this);
    RecordLookup lookup;
    ReopenConnection();
    OpenRecordset(PasswordConnection, WorkRecordset, 2, DefaultSQL);
    // A table that cannot be read and an empty table give the same answer: hasRecords, found and
    // active all false.
    if (!WorkRecordset.isOpen() || WorkRecordset.recordCount() == 0)
        return lookup;
    lookup.hasRecords = true;
    if (WorkRecordset.findPassword(password)) {
        lookup.found = true;
        lookup.active = WorkRecordset.current().Active;
    }
    return lookup;
}

// With active set, the flags are cleared inside the same transaction, so a later failure brings
// back the old active row. Example: "a" is active and "b" is saved active; ClearActiveFlags sets a
// to false, "b" is not found, AddPasswordRecord appends (b, true), and one COMMIT applies both.
bool PasswordStore::SavePasswordRecord(const std::string& password, bool active) {
    Operation op(*this);
    WorkRecordset.close();
    ReopenConnection();
    bool found = false;
    const bool saved = inTransaction([&] {
        if (active && !ClearActiveFlags())
            return false;
        // Inside the transaction this only closes the working recordset; the connection and its
        // open transaction are kept.
        ReopenConnection();
        OpenRecordset(PasswordConnection, WorkRecordset, 2, DefaultSQL);
        if (!WorkRecordset.isOpen())
            return false;
        found = WorkRecordset.findPassword(password);
        WorkRecordset.close();
        return found ? UpdateActiveFlag(password, active) : AddPasswordRecord(password, active);
    });
    // The list is refilled after the commit, outside the transaction. An existing password refills
    // through REInitializeRecordset, which says there are no passwords on an empty table instead
    // of offering Add.
    if (!saved)
        return false;
    if (found)
        REInitializeRecordset();
    else
        InitializeRecordset();
    return true;
}

bool PasswordStore::ClearActiveFlags() {
    Operation op(*this);
    if (view_)
        view_->clearRows();
    // Each row is written false through the updatable mode-1 recordset, one at a time; the first
    // failed write stops the loop, and the rollback undoes the rows already written.
    return changeTable(1, false, [&](Recordset& rs, DbError& error) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            if (!rs.setActive(false, error))
                return false;
        if (!rs.requery(error))
            return false;
        // The recordset is closed at the end, so callers such as SavePasswordRecord open their own
        // before reading.
        rs.close();
        return true;
    });
}

bool PasswordStore::UpdateActiveFlag(const std::string& password, bool active) {
    Operation op(*this);
    return changeTable(1, false, [&](Recordset& rs, DbError& error) {
        return !rs.findPassword(password) || rs.setActive(active, error);
    });
}

bool PasswordStore::AddPasswordRecord(const std::string& password, bool active) {
    Operation op(*this);
    // Mode 3 is updatable; the requery reads the table again, so the rows include the new one
    // before the commit.
    return changeTable(3, true, [&](Recordset& rs, DbError& error) {
        return rs.addNew(password, active, error) && rs.requery(error);
    });
}

// The recordsets are closed before the connection they were opened through.
void PasswordStore::close() {
    PasswordRecordset.close();
    WorkRecordset.close();
    PasswordConnection.close();
}

// A store of its own with no view, so no list is filled; close releases the connection before the
// store goes out of scope.
void FindCurrentPassword(Context& ctx) {
    PasswordStore store(ctx);
    store.FindCurrentPassword();
    store.close();
}

} // namespace orvex

#pragma once
// The one password editor window of the program, and what the rest of the program does with it:
// the menu commands "Update/Add Passwords" and "View Current Password", and the active-password
// lookup that the scan pass and the password restores run through the hidden window.

#include <QPointer>
#include <functional>

namespace orvex {

struct Context;
class PasswordStore;
class frmZIVavevazud;

// Owns the single frmZIVavevazud: loads it on demand, unloads (destroys) it, and tells whether it is
// loaded. A hidden lookup and the editor the operator sees are the same window.
class PasswordWindow {
public:
    // `store` is the program's one password store; both must outlive this object.
    PasswordWindow(Context& ctx, PasswordStore& store);
    ~PasswordWindow();
    PasswordWindow(const PasswordWindow&) = delete;
    PasswordWindow& operator=(const PasswordWindow&) = delete;

    // True while the window is loaded, visible or hidden.
    bool IsFormLoaded() const;
    // The loaded window, or null.
    frmZIVavevazud* form() const;

    // Loads the window without showing it when it is not loaded (its Form_Load connects to the
    // database and fills the list). Null when the window closed itself while loading (the database
    // file is missing).
    frmZIVavevazud* Load();
    // Unloads the window when it is loaded: closes the recordsets and the connection and destroys it.
    void Unload();

    // The lookup of the active password through the window: loads it (hidden, unless the operator has
    // it open), runs its FindCurrentPassword into ctx.CurrentPassword and unloads it when it is still
    // loaded. Leaves FormLoading to the caller. The scan pass runs it (ScanPass::setFindCurrentPassword).
    void FindCurrentPassword();

private:
    Context& ctx_;
    PasswordStore& store_;
    QPointer<frmZIVavevazud> window_;
};

// The password reload after a password restore, and the first half of "View Current Password":
// empties ctx.CurrentPassword and looks it up through the hidden window with FormLoading set. When no
// password is active: the box "There is no active password.  Encryption has stopped.", the same text
// with two full stops in the status label Label2 (not logged), and `switchOffScanTimer` (which switches
// the scan timer off and refreshes the mode display). Clears FormLoading. True when a password is active.
// The password itself is never shown or logged here.
bool ReloadCurrentPassword(Context& ctx, PasswordWindow& window, const std::function<void()>& switchOffScanTimer);

// "Update/Add Passwords": shows the window, not modal, loading it first when it is not loaded.
void mnuPasswords_Click(PasswordWindow& window);

// "View Current Password": reloads the active password and shows it in a box, or says there is none
// (see ReloadCurrentPassword).
void mnuCurrentPass_Click(Context& ctx, PasswordWindow& window, const std::function<void()>& switchOffScanTimer);

} // namespace orvex

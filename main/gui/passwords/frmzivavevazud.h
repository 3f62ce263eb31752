#pragma once
// The password editor window "Add/Edit Passwords": lists the passwords of the password database with
// their Active flag, adds a password, sets or clears the Active flag of one and deletes one.
//
// The window is also loaded hidden, only to look the active password up (FindCurrentPassword). Only
// PasswordWindow creates and destroys it, so there is one instance at a time.
//
// Unloading may happen while one of the window's own handlers waits in a message box (a lookup run by
// a timer closes the window). The window then stays alive, hidden and cut off from the database, until
// the handler has returned; each handler stops after any call that may have unloaded the window.

#include "core/passwords/passwordstore.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvex {

struct Context;

class frmZIVavevazud final : public QWidget, public PasswordListView {
    Q_OBJECT

public:
    frmZIVavevazud(Context& ctx, PasswordStore& store, QWidget* parent = nullptr);
    ~frmZIVavevazud() override;

    // Runs when the window asks to be unloaded ("Exit", the close box, a missing database). Without
    // one the window only runs Form_Unload.
    void setUnloadRequest(std::function<void()> request) { unloadRequest_ = std::move(request); }

    // Loading: connects to the database and fills the list; with the database missing the window
    // asks to be unloaded. Never shows the window.
    void Form_Load();
    // Closes the recordsets and the connection and cuts the window off from the database.
    void Form_Unload();
    bool isUnloaded() const { return unloaded_; }

    // Deletes the window once no handler of it is running any more (at once when none is).
    void deleteWhenIdle();

    // ---- Public members ----
    // ctx.CurrentPassword := the active password; refills the list.
    void FindCurrentPassword();
    // Deletes the record whose Password equals the text of txtpassword.
    void DeleteRecord();
    // Sets the width of column `iCol` of a list in report view to the width of the text `vTxt` in the
    // window's font, or to `vTxt` itself when it is a number of pixels, plus 5 mm. Without `iCol` or
    // `vTxt`, or for a column the list does not have, nothing changes.
    void ListView_SetColumnWidth(QTreeWidget* listView, std::optional<int> iCol = std::nullopt,
                                 std::optional<QString> vTxt = std::nullopt);

    // ---- Handlers ----
    void txtpassword_Change();
    void ListView1_Click();
    void chkActive_Click(bool checked);
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void ExitButton_Click();

    // The operator's last own choice in the Active box.
    bool rememberedActive() const { return rememberedActive_; }

    // ---- The list, as the database operations fill it ----
    void clearRows() override;
    void addRow(const std::string& password, bool active) override;
    void showAddButton() override { ShowAddButton(); }
    void closeWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Busy;

    // Display procedures
    void ShowActiveCheck();
    void HideActiveCheck();
    void ShowEditButtons();
    void HideEditButtons();
    void ShowAddButton();
    void HideAddButton();

    void FindRecord();
    // The steps of "Add >>"; false when they stopped at a message or question.
    bool addSteps();
    void requestUnload();

    std::string typedText() const;
    void setTypedText(const std::string& text);
    // A change of the Active box made by the window itself: never the operator's choice.
    void setActiveOwn(bool checked);
    bool activeChecked() const;
    void removeSelectedRow();

    Context& ctx_;
    PasswordStore& store_;
    std::function<void()> unloadRequest_;
    bool rememberedActive_ = false;
    bool unloaded_ = false;
    int busy_ = 0;
    bool deleteRequested_ = false;

    QLabel* Label1_;
    QGroupBox* Frame1_;
    QLabel* Label2_;
    QLineEdit* txtpassword_;
    QLabel* Label4_;
    QCheckBox* chkActive_;
    QPushButton* cmdAdd_;
    QPushButton* cmdDelete_;
    QPushButton* cmdEdit_;
    QPushButton* ExitButton_;
    QLabel* Label3_;
    QTreeWidget* ListView1_;
};

} // namespace orvex

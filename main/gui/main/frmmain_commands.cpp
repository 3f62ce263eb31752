// The main window's commands: what each menu item, button and editor event runs, and the window's side
// of the option commands.
#include "core/folders/folderchoice.h"
#include "core/options/backups.h"
#include "core/options/options.h"
#include "core/options/startup.h"
#include "core/passwords/passwordstore.h"
#include "core/scan/scanpass.h"
#include "core/schedule/schedule.h"
#include "core/schedule/weeklydelete.h"
#include "gui/folders/folderdialogtexts.h"
#include "gui/folders/mk1.h"
#include "gui/main/frmmain.h"
#include "gui/main/numericedit.h"
#include "gui/passwords/passwordwindow.h"
#include "gui/schedule/frmweeklydelete.h"
#include "platform/clock.h"
#include "platform/registry.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace orvex {

// The lambdas below hold registry, store and passwords by reference, which is why all three must
// outlive the window. options_ and backups_ are created here, so options() and backups() have no
// object to return until this has run.
void frmMain::connectCommands(Registry& registry, PasswordStore& store, PasswordWindow& passwords) {
    Context& ctx = ctx_;
    // Copied by value into the password reload hook and the "View Current Password" command, so
    // both can switch off the scan pass's run timer.
    auto timerOff = [this] { pass_->TurnOffTimRun(); };

    // The password lookup of the scan pass goes through the hidden password window.
    pass_->setFindCurrentPassword([&passwords] { passwords.FindCurrentPassword(); });

    // Exit steps.
    onCloseConfigBackup = [&ctx] { OnCloseConfigBackup(ctx); };
    removeFromStartup = [&registry] { RemoveFromStartup(registry); };
    // The restore hook further down closes only the store; this exit step also unloads the
    // password window, before the store is closed.
    closePasswordDatabase = [&passwords, &store] {
        passwords.Unload();
        store.close();
    };

    // Option commands. A menu item has flipped its own mark when `triggered` arrives.
    options_ = std::make_unique<OptionCommands>(ctx, *this, registry);
    OptionCommands& o = *options_;
    // For example, clicking an unchecked item delivers now = true, and the handler receives false,
    // the mark as it stood before the click.
    connect(action("mnuStartOnLoad"), &QAction::triggered, this, [&o](bool now) { o.mnuStartOnLoad_Click(!now); });
    connect(action("mnmax"), &QAction::triggered, this, [&o](bool now) { o.mnmax_Click(!now); });
    connect(action("mnOW"), &QAction::triggered, this, [&o](bool now) { o.mnOW_Click(!now); });
    connect(action("mnLogOffOn"), &QAction::triggered, this, [&o](bool now) { o.mnLogOffOn_Click(!now); });
    // toggled also fires when code calls setChecked on the box, so setting it from the settings
    // runs this handler too.
    connect(chkActivateSF_, &QCheckBox::toggled, this, [&o] { o.chkActivateSF_Click(); });
    connect(ctNEdit1_, &NumericEdit::spin, this, [&o](int direction) { o.SpinInterval(direction); });
    connect(ctNEdit1_, &NumericEdit::appliedOnKey, this, [&o] { o.ApplyIntervalOnKey(); });
    connect(ctNEdit1_, &NumericEdit::appliedOnMouse, this, [&o] { o.ApplyIntervalOnMouse(); });
    // These two items carry no mark, so the checked argument of triggered is dropped.
    connect(action("mnAddtoStartup"), &QAction::triggered, this, [&o] { o.mnAddtoStartup_Click(); });
    connect(action("mnuRemoveFromStartup"), &QAction::triggered, this, [&o] { o.mnuRemoveFromStartup_Click(); });

    // Backups and restores.
    BackupCommands::Hooks hooks;
    hooks.applyConfiguration = [this] { ApplyConfiguration(); };
    hooks.closePasswordDatabase = [&store] { store.close(); };
    hooks.reloadPassword = [&ctx, &passwords, timerOff] { ReloadCurrentPassword(ctx, passwords, timerOff); };
    // The hooks are moved into BackupCommands. The lambdas bind b by reference, which stays valid
    // while backups_ holds the object.
    backups_ = std::make_unique<BackupCommands>(ctx, std::move(hooks));
    BackupCommands& b = *backups_;
    connect(action("mnBackup"), &QAction::triggered, this, [&b] { b.mnBackup_Click(); });
    connect(action("mnONLBackup"), &QAction::triggered, this, [&b] { b.mnONLBackup_Click(); });
    connect(action("mnuNBU"), &QAction::triggered, this, [&b] { b.mnuNBU_Click(); });
    connect(action("mnuRPassOn"), &QAction::triggered, this, [&b] { b.mnuRPassOn_Click(); });
    connect(action("mnuPassNormal"), &QAction::triggered, this, [&b] { b.mnuPassNormal_Click(); });

    // The password window's commands.
    connect(action("mnuPasswords"), &QAction::triggered, this, [&passwords] { mnuPasswords_Click(passwords); });
    connect(action("mnuCurrentPass"), &QAction::triggered, this,
            [&ctx, &passwords, timerOff] { mnuCurrentPass_Click(ctx, passwords, timerOff); });

    connect(action("mnLog"), &QAction::triggered, this, [this] {
        // The item flips its own mark; the handler decides from the mark as it was.
        QAction* item = action("mnLog");
        // This undoes the toggle Qt made before triggered. A checked item that was clicked is
        // unchecked by Qt, then checked again here before mnLog_Click reads it.
        item->setChecked(!item->isChecked());
        mnLog_Click();
    });
}

// ---------------------------------------------------------------------------------------------------------
// Weekly delete

void frmMain::timCurTime_Timer() {
    // The time label is set on every tick. The schedule label changes only when scheduleText
    // returns a value; otherwise it keeps its last text.
    lblcurTime_->setText(longTime(ctx_.services.clock.now()));
    if (const std::optional<std::string> schedule = scheduleText(ctx_.settings))
        lbSched_->setText(QString::fromStdString(*schedule));
    // The schedule test runs on every tick, after both labels are updated.
    weekly_->testSchedule();
}

// One dialog is made and then reused. weeklyDialog_ is a QPointer, so it reads null once the
// dialog is destroyed, and the next click builds a new one. The callback lets the dialog refresh
// the labels and rerun the test at once.
void frmMain::cmdSched_Click() {
    if (!weeklyDialog_)
        weeklyDialog_ = new frmweeklyDelete(ctx_, *pass_, [this] { timCurTime_Timer(); });
    weeklyDialog_->show();
    weeklyDialog_->raise();
    weeklyDialog_->activateWindow();
}

// Null when no dialog has been made yet or the last one was destroyed.
frmweeklyDelete* frmMain::weeklyDialog() const {
    return weeklyDialog_;
}

void frmMain::mnDeleteDone_Click() {
    weekly_->mnDeleteDone_Click();
}

// ---------------------------------------------------------------------------------------------------------
// Folder picker

void frmMain::cmdSelectSource_Click(int Index) {
    // While ctx_.flags.Busy is set, no picker opens; the method only calls mOk and returns.
    if (ctx_.flags.Busy) {
        mOk();
        return;
    }
    // The scan pass's run timer is disabled before the browse, and this method leaves it disabled.
    pass_->timRun().setEnabled(false);
    MK1& picker = *MK11_;
    picker.ParentForm = this;
    picker.ShowCreate = true;
    picker.Title = text::kPickerTitle;
    const std::string& current = folderSetting(ctx_.settings, Index);
    // Index 1 to 4 selects the source, destination, done or reject setting. The browse starts
    // there, or in the personal folder when that setting is empty.
    picker.InitDir = current.empty() ? ctx_.paths.PersonalFolder : current;
    const std::string path = picker.SaveBrowse();
    // Only a FolderChoice::Set result updates the path box; any other result leaves its text as it
    // was.
    if (applyChosenFolder(ctx_, Index, path) == FolderChoice::Set)
        pathBox(Index)->setText(QString::fromStdString(path));
}

// ---------------------------------------------------------------------------------------------------------

QAction* frmMain::markAction(OptionMark item) const {
    // Each of the four marks maps to the menu action with the same object name. The final return
    // is reached only for a value outside these four.
    switch (item) {
    case OptionMark::mnuStartOnLoad:
        return action("mnuStartOnLoad");
    case OptionMark::mnmax:
        return action("mnmax");
    case OptionMark::mnOW:
        return action("mnOW");
    case OptionMark::mnLogOffOn:
        return action("mnLogOffOn");
    }
    return nullptr;
}

void frmMain::setChecked(OptionMark item, bool checked) {
    markAction(item)->setChecked(checked);
}
bool frmMain::isChecked(OptionMark item) const {
    return markAction(item)->isChecked();
}
bool frmMain::chkActivateSF() const {
    return chkActivateSF_->isChecked();
}
std::string frmMain::ctNEdit1Text() const {
    return ctNEdit1_->text().toStdString();
}
void frmMain::setCtNEdit1Text(const std::string& text) {
    ctNEdit1_->setText(QString::fromStdString(text));
}
// The value is in milliseconds and goes straight to the scan pass's run timer.
void frmMain::setScanTimerInterval(int32_t milliseconds) {
    pass_->timRun().setInterval(milliseconds);
}

} // namespace orvex

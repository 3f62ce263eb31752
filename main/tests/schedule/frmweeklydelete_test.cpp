// The schedule dialog and the main window's clock, schedule label and delete command, in-process.
#include "core/base/texts.h"
#include "core/scan/scanpass.h"
#include "core/schedule/weeklydelete.h"
#include "gui/main/frmmain.h"
#include "gui/schedule/frmweeklydelete.h"
#include "gui/schedule/listcombo.h"
#include "tests/support/loadedwindow.h"
#include "testing/tempdir.h"
#include "testing/captionfit.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace orvex;
using namespace orvex::test;

namespace {

struct ScheduleWindowTest : LoadedWindow {
    frmweeklyDelete& openDialog() {
        window->cmdSched_Click();
        frmweeklyDelete* dialog = window->weeklyDialog();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    static ListCombo& list(frmweeklyDelete& d, const char* name) { return *d.findChild<ListCombo*>(name); }
    static void click(frmweeklyDelete& d, const char* name) { d.findChild<QPushButton*>(name)->click(); }
};

} // namespace

TEST_F(ScheduleWindowTest, TheClockTickShowsTheTimeAndTheSchedule) {
    Settings& s = ctx.settings;
    s.DeleteWeekday = 5;
    s.DeleteHour = 9;
    s.DeleteMinute = 5;
    s.DeleteAmPm = "AM";
    s.DeleteAgeDays = 12;
    window->timCurTime_Timer();
    EXPECT_EQ(label("lblcurTime"), "10:00:00");
    EXPECT_EQ(label("lbSched"), "Scheduled: Friday 9:5 AM  File Create Date > 12");
    s.DeleteWeekday = -1; // nothing chosen: the label keeps its text
    window->timCurTime_Timer();
    EXPECT_EQ(label("lbSched"), "Scheduled: Friday 9:5 AM  File Create Date > 12");
    s.DeleteWeekday = 0;
    window->timCurTime_Timer();
    EXPECT_EQ(label("lbSched"), "");

    // Monday 10:00 AM: the tick arms the delete timer.
    s.DeleteWeekday = 1;
    s.DeleteHour = 10;
    s.DeleteMinute = 0;
    window->timCurTime_Timer();
    EXPECT_TRUE(window->weeklyDelete().timDelete().isActive());
}

TEST_F(ScheduleWindowTest, OpeningWritesTheFileAndCancelStoresNothing) {
    ASSERT_TRUE(scanning());
    frmweeklyDelete& d = openDialog();
    EXPECT_FALSE(scanning());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.windowTitle(), "");
    EXPECT_EQ(d.parentWidget(), nullptr);
    // The settings never held a schedule: opening makes the AM/PM "PM" and writes the file.
    Settings expected = ctx.settings;
    expected.DeleteAmPm = "PM";
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(d.positions(), (SchedulePositions{0, -1, 0, -1, false}));
    EXPECT_EQ(list(d, "Combo2").currentText(), ""); // no design-time "7" without a position
    EXPECT_EQ(list(d, "Combo3").currentText(), "00");
    EXPECT_EQ(list(d, "Combo4").currentText(), "");
    EXPECT_TRUE(d.findChild<QRadioButton*>("Option2")->isChecked());
    EXPECT_EQ(d.findChild<QLabel*>("Label3")->text(), "2026-05-04 10:00:00");
    EXPECT_EQ(list(d, "Combo3").count(), 60);
    EXPECT_EQ(list(d, "Combo3").itemText(7), "07");
    EXPECT_FALSE(d.findChild<QPushButton*>("Command1")->isVisible());
    EXPECT_TRUE(captionsFit(&d)); // the hidden Command1 included

    window->cmdSched_Click(); // one instance
    EXPECT_EQ(window->weeklyDialog(), &d);

    list(d, "Combo1").setPosition(3);
    click(d, "Command3");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->weeklyDialog(), nullptr);
    EXPECT_TRUE(scanning());
    EXPECT_EQ(stored(), expected);
}

TEST_F(ScheduleWindowTest, TheCloseBoxStoresNothingAndSwitchesScanningOn) {
    window->scanPass().TurnOffTimRun(); // on after closing whether or not it was on before
    frmweeklyDelete& d = openDialog();
    list(d, "Combo1").setPosition(2);
    const Settings before = stored();
    d.close();
    EXPECT_TRUE(scanning());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(stored().DeleteWeekday, 0);
}

TEST_F(ScheduleWindowTest, OkStoresTheChoicesAndShowsTheScheduleAtOnce) {
    frmweeklyDelete& d = openDialog();
    list(d, "Combo1").setPosition(6);
    list(d, "Combo2").setPosition(11);
    list(d, "Combo3").setPosition(45);
    list(d, "Combo4").setPosition(7);
    d.findChild<QRadioButton*>("Option1")->setChecked(true);
    click(d, "Command2");
    EXPECT_TRUE(scanning());
    const Settings s = stored();
    EXPECT_EQ(s.DeleteWeekday, 6);
    EXPECT_EQ(s.DeleteHour, 12);
    EXPECT_EQ(s.DeleteMinute, 45);
    EXPECT_EQ(s.DeleteAmPm, "AM");
    EXPECT_EQ(s.DeleteAgeDays, 14);
    EXPECT_EQ(label("lbSched"), "Scheduled: Saturday 12:45 AM  File Create Date > 14");

    // Reopened, it shows what was stored; nothing chosen is stored as such, the age keeps its value.
    frmweeklyDelete& again = openDialog();
    EXPECT_EQ(again.positions(), (SchedulePositions{6, 11, 45, 7, true}));
    for (const char* name : {"Combo1", "Combo2", "Combo3", "Combo4"})
        list(again, name).setPosition(-1);
    click(again, "Command2");
    const Settings none = stored();
    EXPECT_EQ(none.DeleteWeekday, -1);
    EXPECT_EQ(none.DeleteHour, 0);
    EXPECT_EQ(none.DeleteMinute, -1);
    EXPECT_EQ(none.DeleteAgeDays, 14);
    EXPECT_EQ(label("lbSched"), "Scheduled: Saturday 12:45 AM  File Create Date > 14"); // kept
}

TEST_F(ScheduleWindowTest, HandEditedValuesShowNothingAndTypedTextIsNoChoice) {
    ctx.settings.DeleteWeekday = 9;
    ctx.settings.DeleteHour = 13;
    ctx.settings.DeleteMinute = 77;
    ctx.settings.DeleteAgeDays = 30;
    frmweeklyDelete& d = openDialog();
    for (const char* name : {"Combo1", "Combo2", "Combo3", "Combo4"}) {
        EXPECT_EQ(list(d, name).position(), -1) << name;
        EXPECT_EQ(list(d, name).currentText(), "") << name;
    }

    ListCombo& hour = list(d, "Combo2");
    hour.setPosition(4);
    hour.setFocus();
    hour.lineEdit()->selectAll();
    for (const char c : {'x', '9'}) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QLatin1Char(c)));
        QCoreApplication::sendEvent(hour.lineEdit(), &key);
    }
    EXPECT_EQ(hour.currentText(), "x9");
    EXPECT_EQ(hour.position(), -1);
    emit hour.lineEdit()->editingFinished();
    EXPECT_EQ(hour.currentText(), ""); // what is not chosen is not shown
    click(d, "Command2");
    EXPECT_EQ(stored().DeleteHour, 0);
    EXPECT_EQ(stored().DeleteAgeDays, 30);
}

TEST_F(ScheduleWindowTest, TheMenuCommandDeletesAtOnce) {
    writeFile(dir / "done/old", "o");
    const QDateTime when = clock.now().addDays(-40);
    QFile f(QString::fromStdString(dir / "done/old"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    f.close();
    ctx.settings.DeleteAgeDays = 7;
    window->action("mnDeleteDone")->trigger();
    EXPECT_FALSE(exists(dir / "done/old"));
    EXPECT_EQ(window->panel1(), text::kDeletingFile + (dir / "done/old"));
}

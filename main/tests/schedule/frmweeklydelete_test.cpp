// The schedule dialog and the main window's clock, schedule label and delete command, in-process.
#include "core/scan/scanpass.h"
#include "core/schedule/scheduletexts.h"
#include "core/schedule/weeklydelete.h"
#include "gui/main/frmmain.h"
#include "gui/schedule/frmweeklydelete.h"
#include "gui/schedule/listcombo.h"
#include "testing/captionfit.h"
#include "testing/tempdir.h"
#include "tests/support/loadedwindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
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
    // The dialog becomes the active window with `box` holding the keyboard focus, as after a click into it.
    // The window closed last may still hand the activation on to the main window meanwhile: asked again.
    static void focus(frmweeklyDelete& d, QWidget& box) {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            d.activateWindow();
            return d.isActiveWindow();
        }));
        box.setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(box.hasFocus());
    }
    // OK, clicked with the mouse.
    static void okByMouse(frmweeklyDelete& d) {
        QPushButton* ok = d.findChild<QPushButton*>("Command2");
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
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
    EXPECT_EQ(d.windowTitle(), " "); // no caption text: an empty title would show the program's name
    EXPECT_EQ(d.windowHandle()->title(), " ");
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

TEST_F(ScheduleWindowTest, HandEditedValuesShowNothing) {
    ctx.settings.DeleteWeekday = 9;
    ctx.settings.DeleteHour = 13;
    ctx.settings.DeleteMinute = 77;
    ctx.settings.DeleteAgeDays = 30;
    frmweeklyDelete& d = openDialog();
    for (const char* name : {"Combo1", "Combo2", "Combo3", "Combo4"}) {
        EXPECT_EQ(list(d, name).position(), -1) << name;
        EXPECT_EQ(list(d, name).currentText(), "") << name;
    }
    okByMouse(d);
    EXPECT_EQ(stored().DeleteWeekday, -1);
    EXPECT_EQ(stored().DeleteHour, 0);
    EXPECT_EQ(stored().DeleteMinute, -1);
    EXPECT_EQ(stored().DeleteAgeDays, 30);
}

// Text typed into a list is no choice, even when it spells an item, and nothing completes it: typed, then
// OK clicked, the list stores nothing chosen. How the typing ends makes no difference.
TEST_F(ScheduleWindowTest, TypedTextIsNoChoice) {
    struct Case {
        const char* list;
        const char* typed;
        int chosenBefore;
    };
    const Case cases[] = {
        {"Combo1", "Monday", 3}, {"Combo1", "monday", -1}, {"Combo2", "7", 6},  {"Combo3", "5", 10},
        {"Combo3", "05", -1},    {"Combo4", "14", 0},      {"Combo4", "x9", 2},
    };
    enum class End { OkClick, Return, Tab };
    for (const Case& c : cases) {
        for (const End end : {End::OkClick, End::Return, End::Tab}) {
            SCOPED_TRACE(std::string(c.list) + " \"" + c.typed + "\" ending " + std::to_string(int(end)));
            ctx.settings.DeleteWeekday = 0;
            frmweeklyDelete& d = openDialog();
            ListCombo& box = list(d, c.list);
            box.setPosition(c.chosenBefore);
            focus(d, box);
            QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier); // select the field's text
            QTest::keyClicks(&box, QString::fromLatin1(c.typed));
            EXPECT_EQ(box.currentText(), QString::fromLatin1(c.typed)) << "nothing completes it";
            EXPECT_EQ(box.position(), -1);
            if (end == End::Return)
                QTest::keyClick(&box, Qt::Key_Return);
            else if (end == End::Tab)
                QTest::keyClick(&box, Qt::Key_Tab);
            EXPECT_EQ(box.position(), -1);
            okByMouse(d);
            const Settings s = stored();
            const int storedValue = std::string(c.list) == "Combo1"   ? s.DeleteWeekday
                                    : std::string(c.list) == "Combo2" ? s.DeleteHour
                                    : std::string(c.list) == "Combo3" ? s.DeleteMinute
                                                                      : s.DeleteAgeDays;
            const int nothingChosen = std::string(c.list) == "Combo1"   ? -1
                                      : std::string(c.list) == "Combo2" ? 0
                                      : std::string(c.list) == "Combo3" ? -1
                                                                        : ctx.settings.DeleteAgeDays;
            EXPECT_EQ(storedValue, nothingChosen);
        }
    }
}

// Choices made from a list with the keys: the arrow keys step through the items, and an item picked in the
// opened drop-down is chosen, also after text was typed.
TEST_F(ScheduleWindowTest, ChoicesFromTheListsWithTheKeysAreStored) {
    frmweeklyDelete& d = openDialog();
    ListCombo& weekday = list(d, "Combo1");
    focus(d, weekday);
    QTest::keyClick(&weekday, Qt::Key_Down);
    QTest::keyClick(&weekday, Qt::Key_Down);
    EXPECT_EQ(weekday.position(), 2);
    EXPECT_EQ(weekday.currentText(), "Tuesday");

    ListCombo& minute = list(d, "Combo3");
    focus(d, minute);
    QTest::keyClick(&minute, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&minute, "5");
    QTest::keyClick(&minute, Qt::Key_F4); // opens the drop-down
    QAbstractItemView* popup = minute.view();
    ASSERT_TRUE(popup->isVisible());
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(minute.position(), 5);
    EXPECT_EQ(minute.currentText(), "05");

    ListCombo& age = list(d, "Combo4");
    focus(d, age);
    QTest::keyClick(&age, Qt::Key_Down); // from nothing chosen to the first item
    EXPECT_EQ(age.position(), 0);

    okByMouse(d);
    const Settings s = stored();
    EXPECT_EQ(s.DeleteWeekday, 2);
    EXPECT_EQ(s.DeleteMinute, 5);
    EXPECT_EQ(s.DeleteAgeDays, 7);
    EXPECT_EQ(s.DeleteHour, 0);
}

TEST_F(ScheduleWindowTest, TheMenuCommandDeletesAtOnce) {
    writeFile(dir / "done/old", "o"); // born now: 40 days old by the clock
    clock.set(QDateTime(QDate::currentDate().addDays(40), QTime(10, 0)));
    ctx.settings.DeleteAgeDays = 7;
    window->action("mnDeleteDone")->trigger();
    EXPECT_FALSE(exists(dir / "done/old"));
    EXPECT_EQ(window->panel1(), text::kDeletingFile + (dir / "done/old"));
}

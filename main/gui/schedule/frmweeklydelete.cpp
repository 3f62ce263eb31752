/*
 * Builds a schedule dialog with a weekday, an hour from 1 to 12, a minute, AM or PM, and an age in
 * days, laid out on a grid. Opening it stops the scan timer, centres the dialog, starts a clock
 * label refreshed every 100 ms and sets the lists to the positions read from the settings. OK
 * stores the positions, saves the configuration and runs the given callback. Every kind of close
 * goes through closeEvent, which stops the clock and turns the scan timer on again before the
 * dialog deletes itself.
 */
#include "gui/schedule/frmweeklydelete.h"

#include "core/base/context.h"
#include "core/scan/scanpass.h"
#include "core/schedule/scheduletexts.h"
#include "gui/schedule/listcombo.h"
#include "gui/schedule/scheduledialogtexts.h"
#include "platform/clock.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

namespace orvex {

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

ListCombo* makeList(QWidget* parent, const char* name, const QStringList& items) {
    auto* list = new ListCombo(items, parent);
    list->setObjectName(name);
    return list;
}

// "first" .. "last", each written with at least `digits` digits.
QStringList numbers(int first, int last, int digits = 1) {
    QStringList items;
    for (int n = first; n <= last; ++n)
        items << QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
    return items;
}

} // namespace

frmweeklyDelete::frmweeklyDelete(Context& ctx, ScanPass& scan, std::function<void()> timCurTime_Timer)
    : QWidget(nullptr, Qt::Dialog), ctx_(ctx), scan_(scan), timCurTime_Timer_(std::move(timCurTime_Timer)) {
    setObjectName("frmweeklyDelete");
    // Each close destroys the dialog, after closeEvent has run Form_Unload.
    setAttribute(Qt::WA_DeleteOnClose);
    // No caption text. An empty title would not do: the window system is then given the program's name to
    // show instead. A single blank shows nothing.
    setWindowTitle(QStringLiteral(" "));
    buildWidgets();
    // Loading is part of construction, so the dialog holds the stored positions before it is
    // shown.
    Form_Load();
}

void frmweeklyDelete::buildWidgets() {
    auto* grid = new QGridLayout(this);
    grid->addWidget(makeLabel(this, "Label2", text::kWdClockIs), 0, 0, 1, 4);
    Label3_ = makeLabel(this, "Label3", {});
    grid->addWidget(Label3_, 0, 4, 1, 3);

    grid->addWidget(makeLabel(this, "Label4", text::kWdDayOfWeek), 1, 0, 1, 4);
    QStringList weekdays;
    for (const char* day : text::kWeekdayItems)
        weekdays << QString::fromUtf8(day);
    Combo1_ = makeList(this, "Combo1", weekdays);
    grid->addWidget(Combo1_, 1, 4, 1, 3);

    grid->addWidget(makeLabel(this, "Label5", text::kWdTimeOfDay), 2, 0, 1, 7);
    Label1_ = makeLabel(this, "Label1", text::kWdHour);
    grid->addWidget(Label1_, 3, 0);
    Combo2_ = makeList(this, "Combo2", numbers(1, 12));
    grid->addWidget(Combo2_, 3, 1);
    grid->addWidget(makeLabel(this, "Label6", text::kWdMinute), 3, 2);
    Combo3_ = makeList(this, "Combo3", numbers(0, 59, 2));
    grid->addWidget(Combo3_, 3, 3);

    auto* Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    auto* options = new QHBoxLayout(Frame1);
    Option1_ = new QRadioButton(text::kAm, Frame1);
    Option1_->setObjectName("Option1");
    Option2_ = new QRadioButton(text::kPm, Frame1);
    Option2_->setObjectName("Option2");
    options->addWidget(Option1_);
    options->addWidget(Option2_);
    grid->addWidget(Frame1, 3, 4, 1, 3);

    grid->addWidget(makeLabel(this, "Label7", text::kWdDaysOld), 4, 0, 1, 2);
    // The list holds kAgeItems numbers from kFirstAge on; positions are indexes into it, not the
    // numbers themselves.
    Combo4_ = makeList(this, "Combo4", numbers(kFirstAge, kFirstAge + kAgeItems - 1));
    grid->addWidget(Combo4_, 4, 2, 1, 2);

    auto* Command2 = new QPushButton(text::kWdOk, this);
    Command2->setObjectName("Command2");
    Command2->setDefault(true);
    auto* Command3 = new QPushButton(text::kWdCancel, this);
    Command3->setObjectName("Command3");
    grid->addWidget(Command2, 5, 5);
    grid->addWidget(Command3, 5, 6);
    connect(Command2, &QPushButton::clicked, this, &frmweeklyDelete::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmweeklyDelete::Command3_Click);

    // Hidden, and placed outside the client area.
    auto* Command1 = new QPushButton(text::kWdCommand1, this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(-twipsToPixels(1500), -twipsToPixels(600), twipsToPixels(1215), twipsToPixels(375));
    Command1->setVisible(false);
    connect(Command1, &QPushButton::clicked, this, &frmweeklyDelete::Command1_Click);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName("Timer1");
    connect(Timer1_, &QTimer::timeout, this, &frmweeklyDelete::Timer1_Timer);

    // The client area the dialog was drawn at, or what its texts need in the desktop's font.
    const QSize hint = sizeHint();
    resize(std::max(hint.width(), twipsToPixels(kWidthTwips)), std::max(hint.height(), twipsToPixels(kHeightTwips)));
}

void frmweeklyDelete::Form_Load() {
    // Paired with TurnOnTimRun in Form_Unload; the scan timer stays off while the dialog is open.
    scan_.TurnOffTimRun();
    if (const QScreen* screen = this->screen()) {
        // Centres on the whole screen geometry, not on the area left free by panels.
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    Timer1_->start(100);
    // Called at once, so the clock label has its text before the first 100 ms tick.
    Timer1_Timer();
    WeeklySaveConfig(ctx_);
    const SchedulePositions p = positionsFromSettings(ctx_.settings);
    Combo1_->setPosition(p.weekday);
    Combo2_->setPosition(p.hour);
    Combo3_->setPosition(p.minute);
    Combo4_->setPosition(p.age);
    Option1_->setChecked(p.am);
    Option2_->setChecked(!p.am);
}

SchedulePositions frmweeklyDelete::positions() const {
    // The order matches the fields of SchedulePositions: weekday, hour, minute, age, then AM.
    return {Combo1_->position(), Combo2_->position(), Combo3_->position(), Combo4_->position(), Option1_->isChecked()};
}

void frmweeklyDelete::Command2_Click() {
    // The positions go into the settings before WeeklySaveConfig, so the save sees the new values.
    storePositions(ctx_.settings, positions());
    WeeklySaveConfig(ctx_);
    // The callback is optional; it runs only when one was given.
    if (timCurTime_Timer_)
        timCurTime_Timer_();
    close(); // closing turns the scan timer on again
}

void frmweeklyDelete::Command3_Click() {
    close(); // closing turns the scan timer on again
}

void frmweeklyDelete::Command1_Click() {
    Label1_->setText(QString::fromStdString(weekdayName(ctx_.services.clock.now().date().dayOfWeek())));
}

void frmweeklyDelete::Timer1_Timer() {
    Label3_->setText(generalDateTime(ctx_.services.clock.now()));
}

void frmweeklyDelete::closeEvent(QCloseEvent* event) {
    // Runs for OK, Cancel and the close box alike, before the base class handles the event.
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmweeklyDelete::Form_Unload() {
    // Stopped before the dialog is deleted, so no tick writes to the clock label after the close.
    Timer1_->stop();
    scan_.TurnOnTimRun();
}

} // namespace orvex

#pragma once
// The schedule dialog of the weekly delete: the weekday, the time of day and the age of the files to
// delete. Modeless and without owner; the scan timer is off while it is open and on again however it
// closes. OK stores the choices as they are, Cancel and the close box store nothing.

#include "core/schedule/schedule.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace orvex {

struct Context;
class ListCombo;
class ScanPass;

class frmweeklyDelete : public QWidget {
    Q_OBJECT
public:
    // `timCurTime_Timer` is the main window's clock tick, run by OK so the schedule label shows the new
    // schedule at once. Loading runs Form_Load.
    frmweeklyDelete(Context& ctx, ScanPass& scan, std::function<void()> timCurTime_Timer);

    // OK, Cancel and the hidden Command1.
    void Command2_Click();
    void Command3_Click();
    void Command1_Click();
    void Timer1_Timer();

    // The four lists and the AM/PM choice as they stand.
    SchedulePositions positions() const;

    // The client area, in twips.
    static constexpr int kWidthTwips = 6810;
    static constexpr int kHeightTwips = 2880;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    void Form_Load();
    void Form_Unload();

    Context& ctx_;
    ScanPass& scan_;
    std::function<void()> timCurTime_Timer_;
    QLabel* Label1_ = nullptr;
    QLabel* Label3_ = nullptr;
    ListCombo* Combo1_ = nullptr;
    ListCombo* Combo2_ = nullptr;
    ListCombo* Combo3_ = nullptr;
    ListCombo* Combo4_ = nullptr;
    QRadioButton* Option1_ = nullptr;
    QRadioButton* Option2_ = nullptr;
    QTimer* Timer1_ = nullptr;
};

} // namespace orvex

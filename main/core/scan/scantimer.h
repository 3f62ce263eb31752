#pragma once
// The scan timer `timRun`: a periodic timer that can be switched on and off and whose tick runs the
// scan pass. Switching it on while it is already on keeps its countdown; an interval of 0 or less
// never ticks (the timer still counts as on).

#include <QTimer>

#include <cstdint>
#include <functional>

namespace orvex {

class ScanTimer {
public:
    ScanTimer();
    ScanTimer(const ScanTimer&) = delete;
    ScanTimer& operator=(const ScanTimer&) = delete;

    // What a tick runs.
    void setOnTick(std::function<void()> onTick) { onTick_ = std::move(onTick); }

    // `Enabled`
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

    // `Interval`, in milliseconds. Changing it while the timer is on starts a new countdown.
    void setInterval(int32_t ms);
    int32_t interval() const { return interval_; }

    // True when a tick is pending (on, with an interval above 0), and the milliseconds until it.
    bool counting() const { return timer_.isActive(); }
    int remainingTime() const { return timer_.remainingTime(); }

    // Runs one tick now, as if the countdown had ended (for tests and for the window's own use).
    void fire();

private:
    void apply();

    QTimer timer_;
    std::function<void()> onTick_;
    bool enabled_ = false;
    int32_t interval_ = 0;
};

} // namespace orvex

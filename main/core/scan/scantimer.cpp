/*
 * Holds Enabled and Interval beside a repeating QTimer; each real change goes through apply, which
 * starts or stops it, and each timeout runs the stored tick.
 */
#include "core/scan/scantimer.h"

namespace orvex {

ScanTimer::ScanTimer() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(false);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

void ScanTimer::setEnabled(bool on) {
    // Returning early keeps a running countdown when the timer is already on.
    if (on == enabled_)
        return;
    enabled_ = on;
    apply();
}

void ScanTimer::setInterval(int32_t ms) {
    if (ms == interval_)
        return;
    interval_ = ms;
    apply();
}

void ScanTimer::apply() {
    if (!enabled_ || interval_ <= 0) {
        timer_.stop();
        return;
    }
    timer_.start(static_cast<int>(interval_));
}

void ScanTimer::fire() {
    if (onTick_)
        onTick_();
}

} // namespace orvex

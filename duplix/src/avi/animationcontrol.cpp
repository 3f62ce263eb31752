/*
 * Shows an AviClip in a QLabel by swapping its pixmap on each timer tick. Open loads the whole
 * clip through readAviFile and sets the timer interval from the clip's rate. Play starts the
 * timer, and each tick calls advance to show the next frame, wrapping to frame 0 after the last.
 * Close drops the clip and sets current_ to -1.
 */
#include "avi/animationcontrol.h"

#include <QPixmap>

#include <algorithm>
#include <limits>

namespace duplixor {

namespace {
// The shortest time a frame stays, so that a clip claiming a zero rate cannot keep the thread busy.
constexpr int64_t kMinMillisPerFrame = 10;
} // namespace

AnimationControl::AnimationControl(QWidget* parent) : QLabel(parent), timer_(this) {
    timer_.setObjectName("frameTimer");
    connect(&timer_, &QTimer::timeout, this, &AnimationControl::advance);
}

bool AnimationControl::Open(const QString& path) {
    Close();
    std::optional<AviClip> clip = readAviFile(path.toStdString());
    if (!clip)
        return false;
    clip_ = std::move(*clip);
    // A clip at 33333 microseconds per frame gets 33 ms. Anything under 10 ms is raised to 10, and
    // the upper bound keeps the value within setInterval's int.
    const int64_t millis =
        std::clamp<int64_t>(clip_.microsPerFrame / 1000, kMinMillisPerFrame, std::numeric_limits<int>::max());
    timer_.setInterval(static_cast<int>(millis));
    showFrame(0);
    return true;
}

void AnimationControl::Play() {
    if (frameCount() > 1)
        timer_.start();
}

void AnimationControl::Stop() {
    timer_.stop();
}

void AnimationControl::Close() {
    timer_.stop();
    clip_ = AviClip();
    current_ = -1;
    clear();
}

int AnimationControl::frameCount() const {
    return static_cast<int>(clip_.frames.size());
}

int AnimationControl::currentFrame() const {
    return current_;
}

void AnimationControl::showFrame(int index) {
    current_ = index;
    setPixmap(QPixmap::fromImage(clip_.frames[static_cast<size_t>(index)]));
}

void AnimationControl::advance() {
    // The timer runs only after Play saw more than one frame, and Close and Open stop it, so
    // frameCount is at least 2 here.
    showFrame((current_ + 1) % frameCount());
}

} // namespace duplixor

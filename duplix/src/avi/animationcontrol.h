#pragma once
// The animation control of the progress window: plays a small AVI clip (see avireader.h) frame by frame
// at the clip's rate. A clip that cannot be read leaves the control empty.

#include "avi/avireader.h"

#include <QLabel>
#include <QString>
#include <QTimer>

namespace duplixor {

class AnimationControl : public QLabel {
    Q_OBJECT

public:
    explicit AnimationControl(QWidget* parent = nullptr);

    // Loads the clip and shows its first frame. False, with the control emptied, when it cannot be read.
    bool Open(const QString& path);
    // Plays the clip over and over from the frame shown.
    void Play();
    // Stops at the frame shown.
    void Stop();
    // Stops and empties the control.
    void Close();

    int frameCount() const;
    // The frame shown; -1 when the control is empty.
    int currentFrame() const;

private:
    void showFrame(int index);
    void advance();

    AviClip clip_;
    int current_ = -1;
    QTimer timer_;
};

} // namespace duplixor

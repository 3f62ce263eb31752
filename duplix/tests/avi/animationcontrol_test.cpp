// The animation control: opening, playing, stopping and closing clips, and clips it cannot play.
#include "avi/animationcontrol.h"
#include "avi/aviwriter.h"
#include "testing/tempdir.h"
#include "testing/waitfor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace duplixor;
using orvex::test::waitFor;

namespace {

// The fixture writes clips into a temporary folder and finds the control's timer by its object
// name. frameTimer() returns nullptr when no child has that name.
class AnimationControlTest : public ::testing::Test {
protected:
    QString write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::filesystem::path file = folder / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return QString::fromStdString(file.string());
    }
    QTimer* frameTimer() { return control.findChild<QTimer*>("frameTimer"); }
    // The empty state: no frames, current frame -1 and no pixmap.
    bool empty() const {
        return control.frameCount() == 0 && control.currentFrame() == -1 && control.pixmap().isNull();
    }

    orvex::test::TempDir tmp;
    std::filesystem::path folder = tmp.path();
    AnimationControl control;
};

// The bundled clip has 16 frames of 288 by 48 pixels at 80 ms each. Opening it shows frame 0 but
// does not start the timer.
TEST_F(AnimationControlTest, PlaysTheClipAtItsRateAndStops) {
    EXPECT_TRUE(empty());
    ASSERT_TRUE(control.Open(DUPLIX_AVI));
    EXPECT_EQ(control.frameCount(), 16);
    EXPECT_EQ(control.currentFrame(), 0);
    EXPECT_EQ(control.pixmap().size(), QSize(288, 48));
    ASSERT_TRUE(frameTimer());
    EXPECT_FALSE(frameTimer()->isActive()) << "opening does not play";
    EXPECT_EQ(frameTimer()->interval(), 80);

    control.Play();
    EXPECT_TRUE(frameTimer()->isActive());
    // Reaching frame 15 and then frame 0 shows that playing loops back to the start.
    ASSERT_TRUE(waitFor([&] { return control.currentFrame() == 15; }));
    ASSERT_TRUE(waitFor([&] { return control.currentFrame() == 0; })) << "it starts over";
    control.Stop();
    EXPECT_FALSE(frameTimer()->isActive());
    // After Stop, processing pending events must not advance the frame, and the last frame's
    // pixmap stays.
    const int stoppedAt = control.currentFrame();
    QCoreApplication::processEvents();
    EXPECT_EQ(control.currentFrame(), stoppedAt);
    EXPECT_FALSE(control.pixmap().isNull());

    control.Close();
    EXPECT_TRUE(empty());
    EXPECT_FALSE(frameTimer()->isActive());
}

TEST_F(AnimationControlTest, AClipItCannotReadLeavesItEmpty) {
    // A 2 by 2 clip at 1000 microseconds per frame, meaning 1 ms. The timer later reads 10, which
    // shows the control holds a frame at least 10 ms.
    const std::vector<uint8_t> good = writeAvi(AviStream{.width = 2,
                                                         .height = 2,
                                                         .microsPerFrame = 1000,
                                                         .palette = {0xFF0000},
                                                         .frames = {{2, 0, 0, 0, 2, 0, 0, 1}, {}}});
    // Half of a valid file is cut off, making it unreadable.
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + ptrdiff_t(good.size() / 2));
    const QString unreadable[] = {write("garbage.avi", std::vector<uint8_t>(100, 0x5A)),
                                  write("truncated.avi", truncated), write("empty.avi", {}),
                                  QString::fromStdString((folder / "missing.avi").string())};
    // Each case starts from a valid clip that is playing, so a failed Open must also stop the
    // timer and drop the previous clip.
    for (const QString& path : unreadable) {
        ASSERT_TRUE(control.Open(DUPLIX_AVI));
        control.Play();
        EXPECT_FALSE(control.Open(path)) << path.toStdString();
        EXPECT_TRUE(empty()) << path.toStdString();
        EXPECT_FALSE(frameTimer()->isActive());
        // Play after a failed Open has no frames, so it leaves the timer stopped.
        control.Play();
        EXPECT_FALSE(frameTimer()->isActive()) << "nothing to play";
    }
    ASSERT_TRUE(control.Open(write("good.avi", good)));
    EXPECT_EQ(control.frameCount(), 2);
    EXPECT_EQ(frameTimer()->interval(), 10) << "a frame stays at least 10 ms";
}

} // namespace

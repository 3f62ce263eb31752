// Main for widget tests: a QApplication on Qt's offscreen platform unless another one is chosen, in a home
// of the test process's own.
#include "testing/testhome.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform cannot raise a window or pass its size hints to a window manager, and says so
// each time a test shows a window: notices nobody can act on. Every other message is passed on.
void dropOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support ")) &&
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    previousHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's settings (the file dialogs' history), caches and runtime folder go there too.
    const orvex::test::PrivateHome home;
    previousHandler = qInstallMessageHandler(dropOffscreenNotices);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The history log window: how long a daily log of a few megabytes takes from "Load Selected History" until
// the window has shown it, and the longest the window thread was held up meanwhile (the log is read on a
// thread of its own; a timer ticking every millisecond on the window thread measures the gaps between its
// ticks). Usage: history_bench [megabytes...]   (default: 1 5 20)
#include "core/base/context.h"
#include "core/config/configtexts.h"
#include "gui/history/frmhistoryinfo.h"
#include "platform/fakes/fakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    orvex::FakeMessageBoxes boxes;
    orvex::FakeClock clock;
    orvex::FakeEnvironment env;
    orvex::FakeSystemInfo sys;
    orvex::FakeLauncher launcher;
    orvex::Context ctx{boxes, clock, env, sys, launcher};
    QTemporaryDir dir;
    ctx.paths.DataFolder = dir.path().toStdString();
    const std::string logs = ctx.paths.DataFolder + "/" + orvex::text::kDailyLogsFolder;
    QDir().mkpath(QString::fromStdString(logs));

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1, 5, 20};
    std::printf("%8s %8s %12s %16s\n", "MB", "lines", "shown in ms", "longest stall ms");
    for (const int mb : sizes) {
        const std::string name = std::to_string(mb) + "MB Activity.Log";
        const std::string line = "2026-03-14 09:30:00 File /home/operator/inbox/quarterly report 2026.pdf encrypted to "
                                 "/home/operator/encrypted/quarterly report 2026.pdf.enc\r\n";
        const long count = long(mb) * 1024 * 1024 / long(line.size());
        {
            std::ofstream out(logs + "/" + name, std::ios::binary);
            for (long i = 0; i < count; ++i)
                out << line;
        }
        orvex::frmHistoryInfo window(ctx, nullptr);
        window.show();
        QCoreApplication::processEvents();
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
        QElapsedTimer timer;
        timer.start();
        sinceTick.start();
        probe.start();
        window.readtheHistoryfile(name);
        while (window.isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(); // the window lays out and paints what it shows
        const qint64 shown = timer.elapsed();
        longest = std::max(longest, sinceTick.elapsed());
        std::printf("%8d %8ld %12lld %16lld\n", mb, count, shown, longest);
    }
    return 0;
}

// Logs far larger than a day writes, and the logs a crash leaves: the log window shows each within a few
// seconds while the window thread keeps running its timers, and breaks over-long lines for display only.
// A probe timer ticking every 2 ms on the window thread measures the longest the thread was held up.

#include "core/config/configtexts.h"
#include "gui/history/frmhistory.h"
#include "gui/history/frmhistoryinfo.h"
#include "gui/history/historyviewer.h"
#include "gui/history/logtext.h"
#include "testing/tempdir.h"
#include "testing/waitfor.h"
#include "tests/support/fakecontext.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>

using namespace orvex;
using namespace orvex::test;

namespace {

constexpr qsizetype kLine = LogDisplayText::kDisplayLineLength;
// A NUL as the log writes it.
const QString kNul = QStringLiteral("\\x00");

// Ticks every 2 ms on the window thread and keeps the longest gap between two ticks.
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] { longest_ = std::max(longest_, since_.restart()); });
        since_.start();
        timer_.start();
    }
    qint64 longestMs() const { return std::max(longest_, since_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

// The longest the window thread may be held up: a moment to the operator, with room for a loaded machine
// (and for the sanitizers, which make every step several times slower).
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kMomentMs = 1000;
#else
constexpr qint64 kMomentMs = 250;
#endif
// How long a log may take to show, with room for a loaded machine and the sanitizers.
constexpr int kFewSecondsMs = 60000;

// The resident memory of this process, in bytes.
size_t residentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoul(line.substr(6)) * 1024;
    return 0;
}

class BigLogTest : public ::testing::Test, public FakeServices {
protected:
    BigLogTest() {
        ctx.paths.DataFolder = dir.path();
        logs = dir / text::kDailyLogsFolder;
        makeDir(logs);
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Writes a log of `count` copies of `part` and then `tail`, in blocks.
    void writeLog(const std::string& name, const std::string& part, size_t count, const std::string& tail = {}) {
        std::ofstream out(logs + "/" + name, std::ios::binary);
        for (size_t i = 0; i < count; ++i)
            out << part;
        out << tail;
        ASSERT_TRUE(out.good());
    }

    // Opens the list, clicks "Load Selected History" for the one log there and waits until it is shown,
    // checking that the window thread was never held up for more than a moment. Null when no log window
    // opened or the log was not shown in time.
    frmHistoryInfo* show(const char* what) {
        viewer.mnuHsitoryDaily_Click();
        auto* button = viewer.list()->findChild<QPushButton*>("LoadHistory");
        StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(button, Qt::LeftButton);
        frmHistoryInfo* log = viewer.log();
        if (!log) {
            ADD_FAILURE() << "no log window";
            return nullptr;
        }
        waitShown(*log);
        const qint64 shownMs = clock.elapsed();
        QTest::qWait(20); // the window paints what it shows
        const qint64 stallMs = probe.longestMs();
        std::cout << what << ": shown in " << shownMs << " ms, longest stall of the window thread " << stallMs
                  << " ms\n";
        EXPECT_LT(stallMs, kMomentMs);
        if (log->isLoading()) {
            ADD_FAILURE() << "not shown after " << shownMs << " ms";
            return nullptr;
        }
        return log;
    }

    // Lets the window thread run until `log` has shown all it was asked for, or the time is up.
    static void waitShown(const frmHistoryInfo& log) {
        waitFor([&log] { return !log.isLoading(); }, kFewSecondsMs);
    }

    std::vector<QString> blocks(frmHistoryInfo* log, int from, int count) {
        std::vector<QString> out;
        for (QTextBlock b = log->textBox()->document()->findBlockByNumber(from); b.isValid() && count-- > 0;
             b = b.next())
            out.push_back(b.text());
        return out;
    }
    qsizetype longestBlock(frmHistoryInfo* log) {
        qsizetype longest = 0;
        for (QTextBlock b = log->textBox()->document()->begin(); b.isValid(); b = b.next())
            longest = std::max<qsizetype>(longest, b.length() - 1);
        return longest;
    }

    TempDir dir;
    std::string logs;
    QWidget mainWindow;
    HistoryViewer viewer{ctx, &mainWindow};
};

TEST_F(BigLogTest, OneLineOfAMebibyte) {
    writeLog("20260310 Activity.Log", "0123456789abcdef", 65536); // 1 MiB, no line end at all
    frmHistoryInfo* log = show("one 1 MiB line");
    ASSERT_NE(log, nullptr);

    // 1,049 display lines of at most 1,000 characters, and the empty line after the last line end.
    const qsizetype lines = (1048576 + kLine - 1) / kLine;
    EXPECT_EQ(log->textBox()->document()->blockCount(), lines + 1);
    EXPECT_EQ(longestBlock(log), kLine);
    const QString all = log->textBox()->toPlainText();
    EXPECT_EQ(QString(all).remove(u'\n'), QString("0123456789abcdef").repeated(65536)) << "nothing lost or added";
}

TEST_F(BigLogTest, ACrashLeftANulTailAfterThreeThousandLines) {
    const std::string line = "2026-03-14 09:30:00 Encryped:  quarterly report.pdf Sucessful\r\n";
    writeLog("20260311 Activity.Log", line, 3000, std::string(2 << 20, '\0'));
    frmHistoryInfo* log = show("3,000 lines and a 2 MiB NUL tail");
    ASSERT_NE(log, nullptr);

    const QString shownLine = QString::fromStdString(line.substr(0, line.size() - 2));
    EXPECT_EQ(blocks(log, 0, 1), std::vector<QString>{shownLine});
    EXPECT_EQ(blocks(log, 2999, 1), std::vector<QString>{shownLine});
    // Each NUL shows as \x00, 250 to a display line of 1,000 characters.
    const qsizetype shownNuls = 4 * (2 << 20);
    const qsizetype nulLines = (shownNuls + kLine - 1) / kLine;
    EXPECT_EQ(log->textBox()->document()->blockCount(), 3000 + nulLines + 1);
    EXPECT_EQ(blocks(log, 3000, 1), std::vector<QString>{kNul.repeated(kLine / 4)});
    EXPECT_EQ(blocks(log, 3000 + nulLines - 1, 1), std::vector<QString>{kNul.repeated(shownNuls % kLine / 4)});
}

TEST_F(BigLogTest, TwentyMebibytesOfOrdinaryLines) {
    const std::string line = "2026-03-14 09:30:00 File /home/operator/inbox/quarterly report 2026.pdf encrypted to "
                             "/home/operator/encrypted/quarterly report 2026.pdf.enc\r\n";
    const size_t count = (20u << 20) / line.size();
    writeLog("20260312 Activity.Log", line, count, "2026-03-14 23:59:59 the last line\r\n");
    const size_t before = residentBytes();
    frmHistoryInfo* log = show("a 20 MiB log");
    ASSERT_NE(log, nullptr);
    // The text takes two bytes a character, and each line a little more: a few times the file, no more.
    const size_t grown = residentBytes() - std::min(before, residentBytes());
    std::cout << "memory grown by " << grown / (1 << 20) << " MiB\n";
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(grown, size_t(6) * (20u << 20));
#endif

    EXPECT_EQ(log->textBox()->document()->blockCount(), static_cast<int>(count) + 2);
    EXPECT_EQ(blocks(log, static_cast<int>(count), 2), (std::vector<QString>{"2026-03-14 23:59:59 the last line", ""}));
}

// Closing the log window while a big log is still being read ends the reading at once.
TEST_F(BigLogTest, ClosingTheWindowWhileItLoadsEndsTheReadingAtOnce) {
    writeLog("20260312 Activity.Log", std::string(1023, 'x') + "\n", 40 * 1024); // 40 MiB
    viewer.mnuHsitoryDaily_Click();
    QTest::mouseClick(viewer.list()->findChild<QPushButton*>("LoadHistory"), Qt::LeftButton);
    QPointer<frmHistoryInfo> log = viewer.log();
    ASSERT_FALSE(log.isNull());
    QTest::qWait(50);
    ASSERT_TRUE(log->isLoading());

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(log->findChild<QPushButton*>("cmdExit"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(log.isNull());
    EXPECT_LT(clock.elapsed(), kMomentMs);
}

// A log asked for while another is still being read follows it whole.
TEST_F(BigLogTest, ALogAskedForWhileAnotherLoadsFollowsIt) {
    writeLog("20260313 Activity.Log", "first\r\n", 100000);
    writeLog("20260314 Activity.Log", "second\r\n", 3);
    frmHistoryInfo log(ctx, nullptr);
    log.readtheHistoryfile("20260313 Activity.Log");
    log.readtheHistoryfile("20260314 Activity.Log");
    waitShown(log);
    ASSERT_FALSE(log.isLoading());
    EXPECT_EQ(log.textBox()->document()->blockCount(), 100000 + 3 + 1);
    EXPECT_EQ(blocks(&log, 100000 - 1, 5), (std::vector<QString>{"first", "second", "second", "second", ""}));
}

} // namespace

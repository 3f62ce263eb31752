// Logs N outcomes, writing the day's log file after each one as the scan pass does, and reports the time.
// The cost of one write must not depend on how much the file already holds, so the total grows linearly.
//
// Usage: daylog_bench [count...]   (default: 5000 10000 20000)

#include "core/base/context.h"
#include "core/base/runlog.h"
#include "core/config/daylog.h"
#include "platform/fakes/fakes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace orvex;
namespace fs = std::filesystem;
using Stopwatch = std::chrono::steady_clock;

namespace {

// Milliseconds since start on the steady clock, kept as a double so fractions of a millisecond are
// not lost.
double msSince(Stopwatch::time_point start) {
    return std::chrono::duration<double, std::milli>(Stopwatch::now() - start).count();
}

// Times are in milliseconds. firstThousandMs spans writes 0 to 999 and lastThousandMs the final
// 1000, so a write that slows as the file grows shows as a larger second figure. fileBytes is the
// log's size at the end.
struct Result {
    double totalMs = 0;
    double firstThousandMs = 0;
    double lastThousandMs = 0;
    uintmax_t fileBytes = 0;
};

// Wires the fakes into a Context with DayLog as its log writer, then logs count lines and writes
// the day's log after each one. The mkdir result is not checked, so a folder that already exists
// is simply used.
Result run(int count, const fs::path& dataFolder) {
    FakeMessageBoxes boxes;
    FakeClock clock;
    FakeEnvironment env;
    FakeSystemInfo sys;
    FakeLauncher launcher;
    Context ctx(boxes, clock, env, sys, launcher);
    ctx.paths.DataFolder = dataFolder.string();
    ::mkdir(ctx.paths.DataFolder.c_str(), 0700);
    DayLog log(ctx);
    ctx.services.logWriter = &log;

    Result r;
    const auto start = Stopwatch::now();
    auto mark = start;
    for (int i = 0; i < count; ++i) {
        // For 5000 writes, mark is taken at i = 4000, so the last thousand covers writes 4000 to
        // 4999. With fewer than 1000 writes, mark would stay at start, which is why main skips
        // such counts.
        if (i == count - 1000)
            mark = Stopwatch::now();
        const std::string name = "file_" + std::to_string(i) + ".txt";
        logLine(ctx, "File /home/op/source/" + name + " encrypted to /home/op/dest/" + name + ".enc");
        // The file is written after every line, as the scan pass does; this is the cost being
        // measured.
        ctx.writeLogUnlessOff();
        if (i == 999)
            r.firstThousandMs = msSince(start);
    }
    r.lastThousandMs = msSince(mark);
    r.totalMs = msSince(start);
    r.fileBytes = fs::file_size(log.LogFilePath);
    return r;
}

} // namespace

// atoi turns a non-numeric argument into 0, which falls below 1000 and is reported rather than
// run.
int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {5000, 10000, 20000};

    char pattern[] = "/tmp/daylog-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;

    std::printf("%8s %12s %14s %18s %18s %12s\n", "writes", "total ms", "us per write", "first 1000 (ms)",
                "last 1000 (ms)", "file bytes");
    int status = 0;
    for (const int count : counts) {
        if (count < 1000) {
            std::fprintf(stderr, "counts below 1000 are not measured\n");
            status = 1;
            continue;
        }
        // Each count gets a fresh subfolder, so a run never starts on a log that an earlier run
        // left behind.
        const fs::path folder = root / std::to_string(count);
        const Result r = run(count, folder);
        // Microseconds per write come from 1000 × total ms / count; for example, 5000 writes in
        // 2500 ms give 500 µs.
        std::printf("%8d %12.1f %14.2f %18.1f %18.1f %12ju\n", count, r.totalMs, 1000.0 * r.totalMs / count,
                    r.firstThousandMs, r.lastThousandMs, r.fileBytes);
        fs::remove_all(folder);
    }
    fs::remove_all(root);
    return status;
}

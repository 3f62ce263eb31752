// Copy benchmark: Duplix's CopyFile (UseGUI off) against `cp` and `dd bs=64k` on one large file, in one run.
// Every copy runs in its own process, so its wall time and its peak memory (max RSS, from wait4) are its own;
// the three take turns round by round, and each copy is compared with the source. The launcher links
// nothing but the C++ library, so the memory a child shares with it before exec stays small; it reports
// its own peak as the floor under every figure. The Duplix child also reports the time of CopyFile alone,
// without loading the library and the toolkit.
//
//   bench/duplix_bench.sh [build-dir] [--mib N] [--rounds N] [work-folder]
//
// The work folder (default: a new folder under /tmp) is removed afterwards.

#include "benchprocess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::Measure;
using bench::runProcess;

bool sameContent(const std::string& a, const std::string& b) {
    return runProcess({"cmp", "-s", a, b}).ok;
}

} // namespace

int main(int argc, char** argv) {
    size_t mib = 1024;
    int rounds = 3;
    std::string work;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--mib" && i + 1 < argc)
            mib = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            work = a;
    }
    if (work.empty()) {
        char folder[] = "/tmp/duplix-bench-XXXXXX";
        if (!::mkdtemp(folder))
            return 1;
        work = folder;
    }
    fs::create_directories(work);
    const std::string source = work + "/source.bin";
    const std::string target = work + "/target.bin";
    std::printf("writing a %zu MiB source in %s\n", mib, work.c_str());
    std::mt19937_64 gen(42);
    if (!bench::writeRandomFile(source, mib << 20, gen))
        return 1;

    const std::string copier = (fs::canonical("/proc/self/exe").parent_path() / "duplix_bench_copy").string();
    const std::string timing = work + "/copyfile.seconds";
    struct Tool {
        const char* name;
        std::vector<std::string> argv;
        std::vector<Measure> runs;
    };
    std::vector<Tool> tools{
        {"Duplix CopyFile", {copier, source, target, timing}, {}},
        {"cp", {"cp", source, target}, {}},
        {"dd bs=64k", {"dd", "if=" + source, "of=" + target, "bs=64k", "status=none"}, {}},
    };
    bool allSame = true;
    for (int round = 0; round < rounds; ++round)
        for (auto& tool : tools) {
            fs::remove(target);
            tool.runs.push_back(runProcess(tool.argv));
            allSame = allSame && sameContent(source, target);
        }
    double copyFileSeconds = 0;
    if (FILE* f = std::fopen(timing.c_str(), "r")) {
        if (std::fscanf(f, "%lf", &copyFileSeconds) != 1)
            copyFileSeconds = 0;
        std::fclose(f);
    }
    fs::remove_all(work);
    rusage self{};
    ::getrusage(RUSAGE_SELF, &self);

    const auto medianOf = [](std::vector<Measure> runs) {
        std::sort(runs.begin(), runs.end(), [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
        return runs[runs.size() / 2].seconds;
    };
    const double dd = medianOf(tools[2].runs);
    std::printf("%zu MiB, %d rounds, median of each:\n", mib, rounds);
    for (const auto& tool : tools) {
        std::vector<Measure> runs = tool.runs;
        long rss = 0;
        bool ok = true;
        for (const auto& m : runs) {
            rss = std::max(rss, m.maxRssKiB);
            ok = ok && m.ok;
        }
        const double median = medianOf(runs);
        std::printf("  %-16s %7.3f s  %7.1f MiB/s  %+6.1f%% against dd  peak RSS %6.1f MiB%s\n", tool.name, median,
                    static_cast<double>(mib) / median, (median / dd - 1.0) * 100.0, rss / 1024.0,
                    ok ? "" : "  FAILED");
    }
    std::printf("  CopyFile alone, last round: %.3f s (%.1f MiB/s)\n", copyFileSeconds,
                copyFileSeconds > 0 ? static_cast<double>(mib) / copyFileSeconds : 0.0);
    std::printf("  launcher's own peak RSS (the floor under each figure): %.1f MiB\n", self.ru_maxrss / 1024.0);
    std::printf("copies %s the source\n", allSame ? "all equal" : "DIFFER from");
    return allSame ? 0 : 1;
}

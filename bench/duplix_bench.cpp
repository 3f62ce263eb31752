// Copy benchmark: Duplix against `cp` (and `dd bs=64k` for the large file), side by side in one run, on one
// large file and on many small files copied by one process into a folder (Duplix with CopyAllFiles).
//
// Every copy runs in its own process, so its wall time and its peak memory (max RSS, from wait4) are its
// own; the Duplix client also times its copy alone, without starting and loading the library. Each round
// runs every tool once per case, the order rotated from round to round so that no tool always goes first.
// Before each copy the target is removed and the file system synced, outside the timing, so no copy pays
// for writing back what the one before it left in memory. Each copy is compared with its source. The
// figures are medians over the rounds; the ratios are medians of the ratios within a round, which hold up
// better when the load of the machine changes during the run. The load average is shown at the start and
// the end.
//
//   bench/duplix_bench.sh [build-dir] [--mib N] [--files N] [--rounds N] [work-folder]
//
// The work folder (default: a new folder under /tmp) is removed afterwards.

#include "benchprocess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::Measure;
using bench::runProcess;

struct Tool {
    std::string name;
    std::vector<std::string> argv;
    std::vector<Measure> runs;
};

struct Case {
    std::string title;
    std::function<void()> prepare; // removes the last copy
    std::function<bool()> check;   // compares the copy with its source
    std::vector<Tool> tools;       // the first is Duplix
    std::vector<double> inProcess; // the Duplix copy alone, as its process timed it
    bool allSame = true;
};

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void syncFileSystem(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

double readSeconds(const std::string& path) {
    double seconds = 0;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(f, "%lf", &seconds) != 1)
            seconds = 0;
        std::fclose(f);
    }
    return seconds;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<double> secondsOf(const Tool& tool) {
    std::vector<double> seconds;
    for (const auto& m : tool.runs)
        seconds.push_back(m.seconds);
    return seconds;
}

void report(const Case& c) {
    std::printf("%s\n", c.title.c_str());
    const std::vector<double> duplix = secondsOf(c.tools[0]);
    for (const auto& tool : c.tools) {
        const std::vector<double> seconds = secondsOf(tool);
        long rss = 0;
        bool ok = true;
        for (const auto& m : tool.runs) {
            rss = std::max(rss, m.maxRssKiB);
            ok = ok && m.ok;
        }
        std::printf("  %-10s median %7.3f s  min %7.3f s  peak RSS %6.1f MiB%s\n", tool.name.c_str(), median(seconds),
                    *std::min_element(seconds.begin(), seconds.end()), rss / 1024.0, ok ? "" : "  FAILED");
    }
    // Per round: the Duplix process, and its copy alone, against each other tool.
    const auto pairedRatio = [](const std::vector<double>& a, const std::vector<double>& b) {
        std::vector<double> ratios;
        for (size_t r = 0; r < a.size() && r < b.size(); ++r)
            ratios.push_back(a[r] / b[r]);
        return median(ratios);
    };
    for (size_t t = 1; t < c.tools.size(); ++t) {
        const std::vector<double> other = secondsOf(c.tools[t]);
        std::printf("  Duplix / %-10s %.3f x whole process, %.3f x its copy alone (medians of the rounds' ratios)\n",
                    c.tools[t].name.c_str(), pairedRatio(duplix, other), pairedRatio(c.inProcess, other));
    }
    std::printf("  Duplix's copy alone, inside its process: median %.3f s (the rest is starting the process and "
                "loading the library)\n",
                median(c.inProcess));
    std::printf("  copies %s their sources\n", c.allSame ? "all equal" : "DIFFER from");
}

} // namespace

int main(int argc, char** argv) {
    size_t mib = 1024;
    int files = 2000;
    int rounds = 7;
    std::string work;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--mib" && i + 1 < argc)
            mib = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--files" && i + 1 < argc)
            files = std::max(2, std::atoi(argv[++i]));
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
    std::printf("load average at the start: %s\n", loadAverage().c_str());

    // One large file.
    const std::string source = work + "/source.bin";
    const std::string target = work + "/target.bin";
    std::printf("writing a %zu MiB source and %d small files in %s\n", mib, files, work.c_str());
    std::mt19937_64 gen(42);
    if (!bench::writeRandomFile(source, mib << 20, gen))
        return 1;
    // Many small files of 512 bytes to 32 KiB.
    const std::string smallFolder = work + "/small";
    const std::string copyFolder = work + "/small.copy";
    fs::create_directories(smallFolder);
    std::vector<std::string> smallFiles;
    std::uniform_int_distribution<size_t> size(512, 32768);
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/file%05d.dat", i);
        smallFiles.push_back(smallFolder + name);
        if (!bench::writeRandomFile(smallFiles.back(), size(gen), gen))
            return 1;
    }
    syncFileSystem(work);

    const std::string copier = (fs::canonical("/proc/self/exe").parent_path() / "duplix_bench_copy").string();
    const std::string timing = work + "/copy.seconds";
    std::vector<Case> cases(2);
    Case& large = cases[0];
    large.title = std::to_string(mib) + " MiB file:";
    large.prepare = [&] { fs::remove(target); };
    large.check = [&] { return bench::sameContent(source, target); };
    large.tools = {{"Duplix", {copier, timing, source, target}, {}},
                   {"cp", {"cp", source, target}, {}},
                   {"dd bs=64k", {"dd", "if=" + source, "of=" + target, "bs=64k", "status=none"}, {}}};
    Case& small = cases[1];
    small.title = std::to_string(files) + " files of 512 B to 32 KiB into a folder:";
    small.prepare = [&] {
        fs::remove_all(copyFolder);
        fs::create_directory(copyFolder);
    };
    small.check = [&] {
        bool same = true;
        for (const auto& file : smallFiles)
            same = same && bench::sameContent(file, copyFolder + file.substr(file.rfind('/')));
        return same;
    };
    std::vector<std::string> duplixSmall{copier, timing}, cpSmall{"cp"};
    for (const auto& file : smallFiles) {
        duplixSmall.push_back(file);
        cpSmall.push_back(file);
    }
    duplixSmall.push_back(copyFolder);
    cpSmall.push_back(copyFolder);
    small.tools = {{"Duplix", duplixSmall, {}}, {"cp", cpSmall, {}}};

    for (int round = 0; round < rounds; ++round)
        for (auto& c : cases)
            for (size_t k = 0; k < c.tools.size(); ++k) {
                const size_t t = (static_cast<size_t>(round) + k) % c.tools.size();
                c.prepare();
                syncFileSystem(work);
                c.tools[t].runs.push_back(runProcess(c.tools[t].argv));
                if (t == 0)
                    c.inProcess.push_back(readSeconds(timing));
                c.allSame = c.check() && c.allSame;
            }
    fs::remove_all(work);
    rusage self{};
    ::getrusage(RUSAGE_SELF, &self);

    std::printf("%d rounds, the order of the tools rotated each round\n", rounds);
    bool allSame = true;
    for (const auto& c : cases) {
        report(c);
        allSame = allSame && c.allSame;
    }
    std::printf("launcher's own peak RSS (the floor under each figure): %.1f MiB\n", self.ru_maxrss / 1024.0);
    std::printf("load average at the end: %s\n", loadAverage().c_str());
    return allSame ? 0 : 1;
}

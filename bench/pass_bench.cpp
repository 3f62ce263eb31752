// A pass over many small files: the program's scan pass (its keys derived ahead on every core) against
// `openssl enc` run once per file, and against the time the disk alone needs (the same files copied with
// `cp`) plus one key derivation per file divided by the cores. Every measured run is a process of its own.
//
//   bench/pass_bench.sh [build-dir] [--count N] [--min-kib N] [--max-kib N] [work-folder]
//
// The pass runs the real scan pass, encryption step, password database and day's log file; only the window
// and the message boxes are stand-ins. The work folder (default: a new folder under /tmp) is removed
// afterwards.

#include "benchprocess.h"
#include "core/base/datafoldertexts.h"
#include "core/config/daylog.h"
#include "core/files/aesfileencryptor.h"
#include "core/files/toolbox.h"
#include "core/scan/scanpass.h"
#include "tests/scan/fakemainview.h"
#include "tests/support/fakecontext.h"
#include "tests/support/seed.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using bench::Measure;
using bench::runProcess;

namespace {

constexpr char kPassword[] = "bench password 123";
constexpr char kPassVar[] = "ORVEX_BENCH_PASS";
constexpr char kDatabaseName[] = "ZIVavevazud.mdb";

struct Folders {
    explicit Folders(const fs::path& root)
        : source(root / "source"), encrypted(root / "encrypted"), done(root / "done"), reject(root / "reject"),
          data(root / "data"), logs(root / "data" / "Daily Activity Logs") {}
    fs::path source, encrypted, done, reject, data, logs;
};

// Child: one scan pass over <root>/source, as the program runs it when "Manual Start" asks for one pass.
int childPass(int argc, char** argv, const fs::path& root) {
    QCoreApplication app(argc, argv);
    using namespace orvex;
    const Folders f(root);
    test::FakeServices services;
    Context& ctx = services.ctx;
    services.clock.set(QDateTime::currentDateTime());
    ctx.paths.DataFolder = f.data.string();
    ctx.paths.LogFolder = f.logs.string();
    ctx.paths.ConfigPath = (f.data / "Orvex.cfg").string();
    ctx.names.AppTitle = text::kProductName;
    DayLog dayLog(ctx);
    ctx.services.logWriter = &dayLog;
    test::FakeMainView view;
    ctx.services.view = &view;
    ctx.settings.SourceFolder = f.source.string();
    ctx.settings.DestinationFolder = f.encrypted.string();
    ctx.settings.DoneFolder = f.done.string();
    ctx.settings.RejectFolder = f.reject.string();
    ctx.settings.ScanInterval = 65535;
    ctx.settings.RunAtStartup = true;
    ArclabFileIOSystemToolbox toolbox;
    ScanPass pass(ctx, view, toolbox);
    ctx.flags.OnePass = true;
    pass.timRun_Timer();
    return fs::is_empty(f.source) ? 0 : 1;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The time of one key derivation on one core: the median of a few.
double derivationSeconds() {
    std::vector<double> times;
    std::array<unsigned char, orvex::aes::kKeySize> key{};
    const unsigned char salt[orvex::aes::kSaltSize] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 9; ++i) {
        const auto start = std::chrono::steady_clock::now();
        orvex::aes::deriveKey(kPassword, salt, key);
        times.push_back(seconds(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Every output holds a salt no other output holds, and a sample decrypts with openssl to its original.
bool checkOutputs(const fs::path& plain, const Folders& f, const fs::path& scratch, size_t count) {
    std::set<std::string> salts;
    size_t outputs = 0;
    for (const auto& enc : filesIn(f.encrypted)) {
        std::ifstream in(enc, std::ios::binary);
        std::string head(16, '\0');
        in.read(head.data(), 16);
        salts.insert(head.substr(8));
        ++outputs;
    }
    int checked = 0, good = 0;
    const auto originals = filesIn(plain);
    for (size_t i = 0; i < originals.size(); i += std::max<size_t>(1, originals.size() / 20)) {
        const std::string name = originals[i].filename().string();
        const fs::path back = scratch / "check";
        ++checked;
        good += runProcess(bench::opensslEnc(false, kPassVar, (f.encrypted / (name + ".enc")).string(), back.string()))
                    .ok &&
                bench::sameContent(originals[i].string(), back.string());
    }
    std::printf("  outputs: %zu of %zu, distinct salts: %zu, checked with openssl: %d of %d decrypt to their "
                "originals\n",
                outputs, count, salts.size(), good, checked);
    return outputs == count && salts.size() == count && good == checked;
}

int run(int argc, char** argv) {
    int count = 2000;
    size_t minKiB = 1;
    size_t maxKiB = 64;
    std::string work;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--count" && i + 1 < argc)
            count = std::max(1, std::atoi(argv[++i]));
        else if (a == "--min-kib" && i + 1 < argc)
            minKiB = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--max-kib" && i + 1 < argc)
            maxKiB = std::strtoul(argv[++i], nullptr, 10);
        else
            work = a;
    }
    maxKiB = std::max(maxKiB, minKiB);
    if (work.empty()) {
        char tmpl[] = "/tmp/pass-bench-XXXXXX";
        if (!::mkdtemp(tmpl))
            return 1;
        work = tmpl;
    } else {
        fs::create_directories(work);
    }
    const fs::path root = work;
    ::setenv(kPassVar, kPassword, 1);
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    // The files, an hour old so that none counts as still being written.
    const fs::path plain = root / "plain";
    fs::create_directories(plain);
    std::mt19937_64 gen(42);
    std::uniform_int_distribution<size_t> sizes(minKiB * 1024, maxKiB * 1024);
    uintmax_t bytes = 0;
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file%05d.dat", i);
        const size_t size = sizes(gen);
        const std::string path = (plain / name).string();
        if (!bench::writeRandomFile(path, size, gen) || ::utimensat(AT_FDCWD, path.c_str(), anHourAgo, 0) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            fs::remove_all(root);
            return 1;
        }
        bytes += size;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("%d files of %zu to %zu KiB (%.1f MiB in all) in %s, %u cores\n", count, minKiB, maxKiB,
                static_cast<double>(bytes) / (1 << 20), work.c_str(), cores);
    ::sync();

    // The disk alone: the same files copied with cp; and once more with the copies then put on the disk,
    // as the pass puts each output on the disk before its original leaves the source folder.
    const Measure cp = runProcess({"cp", "-a", plain.string(), (root / "copy").string()});
    const Measure cpSynced =
        runProcess({"sh", "-c", "cp -a \"$0\" \"$1\" && sync", plain.string(), (root / "copy-synced").string()});
    const double derivation = derivationSeconds();
    const double bound = cp.seconds + count * derivation / cores;
    const double syncedBound = cpSynced.seconds + count * derivation / cores;

    // The program's pass.
    const Folders f(root / "pass");
    for (const auto& d : {f.encrypted, f.done, f.reject, f.logs})
        fs::create_directories(d);
    runProcess({"cp", "-a", plain.string(), f.source.string()});
    orvex::test::seedPasswordDb((f.data / kDatabaseName).string(), {{kPassword, 1}});
    ::sync();
    const Measure pass = runProcess({self, "pass", (root / "pass").string()});

    // openssl enc, once per file.
    const fs::path opensslOut = root / "openssl";
    fs::create_directories(opensslOut);
    Measure openssl;
    for (const auto& file : filesIn(plain)) {
        const Measure m = runProcess(bench::opensslEnc(true, kPassVar, file.string(),
                                                       (opensslOut / (file.filename().string() + ".enc")).string()));
        openssl.seconds += m.seconds;
        openssl.ok = openssl.ok && m.ok;
    }

    std::printf("  cp -a of the files:                   %8.3f s\n", cp.seconds);
    std::printf("  cp -a, then sync:                     %8.3f s\n", cpSynced.seconds);
    std::printf("  one key derivation on one core:       %8.4f s\n", derivation);
    std::printf("  cp + derivations / cores:             %8.3f s\n", bound);
    std::printf("  cp, sync + derivations / cores:       %8.3f s\n", syncedBound);
    std::printf("  openssl enc, once per file:           %8.3f s%s\n", openssl.seconds, openssl.ok ? "" : "  FAILED");
    std::printf("  the program's pass:                   %8.3f s  peak RSS %.1f MiB%s\n", pass.seconds,
                static_cast<double>(pass.maxRssKiB) / 1024.0, pass.ok ? "" : "  FAILED");
    const double speedup = openssl.seconds / pass.seconds;
    const double overBound = pass.seconds / bound;
    std::printf("  openssl loop / pass:                  %8.2f x  (goal: at least 5)%s\n", speedup,
                speedup >= 5 ? "" : "  MISSED");
    std::printf("  pass / (cp + derivations / cores):    %8.2f x  (goal: at most 1.2)%s\n", overBound,
                overBound <= 1.2 ? "" : "  MISSED");
    std::printf("  the same with cp, then sync:          %8.2f x\n", pass.seconds / syncedBound);
    const bool outputsOk = checkOutputs(plain, f, root, static_cast<size_t>(count));
    fs::remove_all(root);
    return pass.ok && openssl.ok && outputsOk ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pass" && argc == 3)
        return childPass(argc, argv, argv[2]);
    if (mode == "run")
        return run(argc, argv);
    std::fprintf(stderr, "usage: %s run [--count N] [--min-kib N] [--max-kib N] [work-folder]\n", argv[0]);
    return 2;
}

// Encryption benchmark: the AES file encryptor against `openssl enc` with the same parameters, on one large
// file and on a folder of many small files. Reports wall time and peak memory (max RSS) of each, every run
// in its own process.
//
//   bench/encrypt_bench.sh [build-dir]          builds the target and runs it
//   encrypt_bench run [--large-mib N] [--small-count N] [--rounds N] [--small-rounds N] [work-folder]
//
// The work folder (default: a new folder under /tmp) is removed afterwards.

#include "benchprocess.h"
#include "core/files/aesfileencryptor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

// The same password sets the component's key and IV text and, through the environment variable
// below, openssl's -pass env:, so both tools start from one password.
constexpr char kPassword[] = "bench password 123";
constexpr char kPassVar[] = "ORVEX_BENCH_PASS";

using bench::Measure;
using bench::runProcess;
using bench::sameContent;
using bench::writeRandomFile;

// Sets up AES-256 in ECB mode with key and IV taken from the password text, then encrypts in to
// out. It returns 0 on kOk and otherwise 1 after printing lastError, so callers can add up
// failures. The settings are applied on every call because callers may pass a new component.
int encryptOne(orvex::AesFileEncryptor& aes, const std::string& in, const std::string& out) {
    aes.setAlgorithm("aes");
    aes.setMode("ecb");
    aes.setKeyLength(256);
    aes.setKeyFromText(kPassword, "ascii");
    aes.setIvFromText(kPassword, "ascii");
    const int32_t status = aes.encryptFile(in, out);
    if (status != orvex::AesFileEncryptor::kOk)
        std::fprintf(stderr, "%s: %s\n", in.c_str(), aes.lastError().c_str());
    return status == orvex::AesFileEncryptor::kOk ? 0 : 1;
}

// Child modes: the work whose time and memory are measured.
int childFile(const std::string& in, const std::string& out) {
    orvex::AesFileEncryptor aes;
    return encryptOne(aes, in, out);
}

int childFolder(const std::string& inFolder, const std::string& outFolder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(inFolder))
        files.push_back(e.path());
    // directory_iterator gives no fixed order; sorting makes every run encrypt the files in the
    // same order.
    std::sort(files.begin(), files.end());
    int failures = 0;
    for (const auto& f : files) {
        orvex::AesFileEncryptor aes; // a fresh component per file, as the encryption step makes one
        failures += encryptOne(aes, f.string(), (fs::path(outFolder) / f.filename()).string() + ".enc");
    }
    return failures == 0 ? 0 : 1;
}

std::vector<std::string> opensslEncrypt(const std::string& in, const std::string& out) {
    return bench::opensslEnc(true, kPassVar, in, out);
}

std::vector<std::string> opensslDecrypt(const std::string& in, const std::string& out) {
    return bench::opensslEnc(false, kPassVar, in, out);
}

// Sorts the times and prints element size/2 as the median: index 1 of 3 runs, and the upper middle
// (index 2) of 4. Peak RSS is the largest of any run, converted from KiB to MiB. runs must not be
// empty.
void report(const char* what, const std::vector<Measure>& runs) {
    std::vector<double> secs;
    long rss = 0;
    bool ok = true;
    for (const auto& m : runs) {
        secs.push_back(m.seconds);
        rss = std::max(rss, m.maxRssKiB);
        ok = ok && m.ok;
    }
    std::sort(secs.begin(), secs.end());
    std::printf("%-40s median %8.3f s  (min %8.3f, max %8.3f)  peak RSS %7.1f MiB%s\n", what, secs[secs.size() / 2],
                secs.front(), secs.back(), static_cast<double>(rss) / 1024.0, ok ? "" : "  FAILED");
}

// Takes runs by value and sorts that copy by seconds, so the caller's order is kept for report.
double median(std::vector<Measure> runs) {
    std::sort(runs.begin(), runs.end(), [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2].seconds;
}

// argv[1] is "run", so options start at index 2. Any argument that is not an option becomes the
// work folder, and the last one wins.
int run(int argc, char** argv) {
    size_t largeMiB = 1024;
    int smallCount = 2000;
    int rounds = 3;
    int smallRounds = 1;
    std::string work;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--large-mib" && i + 1 < argc)
            largeMiB = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--small-count" && i + 1 < argc)
            smallCount = std::atoi(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--small-rounds" && i + 1 < argc)
            smallRounds = std::max(1, std::atoi(argv[++i]));
        else
            work = a;
    }
    // mkdtemp both names and creates the default folder; a folder given on the command line is
    // created if it is missing.
    if (work.empty()) {
        char tmpl[] = "/tmp/encrypt-bench-XXXXXX";
        if (!::mkdtemp(tmpl))
            return 1;
        work = tmpl;
    } else {
        fs::create_directories(work);
    }
    ::setenv(kPassVar, kPassword, 1);
    // Children re-run this same binary in "file" or "folder" mode, so each encryption gets its own
    // process and its own wait4 figures. The environment variable set just above reaches the
    // openssl children through environ.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::mt19937_64 gen(42);
    int rc = 0;

    // One large file.
    const std::string large = work + "/large.bin";
    std::printf("Making a %zu MiB file and %d small files in %s ...\n", largeMiB, smallCount, work.c_str());
    // largeMiB << 20 converts MiB to bytes; for example, 1024 gives 1 GiB.
    if (!writeRandomFile(large, largeMiB << 20, gen)) {
        std::fprintf(stderr, "cannot write %s\n", large.c_str());
        fs::remove_all(work);
        return 1;
    }
    std::vector<Measure> ours, theirs;
    // Within each round our run and openssl's run alternate.
    for (int r = 0; r < rounds; ++r) {
        ours.push_back(runProcess({self, "file", large, work + "/large.ours.enc"}));
        theirs.push_back(runProcess(opensslEncrypt(large, work + "/large.openssl.enc")));
    }
    std::printf("\nLarge file (%zu MiB), %d rounds each:\n", largeMiB, rounds);
    report("  AesFileEncryptor", ours);
    report("  openssl enc", theirs);
    // This is a ratio of the two medians; for example, 2.0 s against 1.6 s gives 1.25.
    std::printf("  time ratio (ours / openssl): %.3f\n", median(ours) / median(theirs));
    // Decrypting our output with openssl and comparing it to the original shows the formats match.
    // If the decryption fails, the comparison is skipped and the check is false.
    const bool largeOk = runProcess(opensslDecrypt(work + "/large.ours.enc", work + "/large.check")).ok &&
                         sameContent(large, work + "/large.check");
    std::printf("  our output decrypts with openssl to the original: %s\n", largeOk ? "yes" : "NO");
    rc |= largeOk ? 0 : 1;
    // The large files are removed before the small ones are written, so they do not stay on disk
    // through the second case.
    for (const char* f : {"/large.bin", "/large.ours.enc", "/large.openssl.enc", "/large.check"})
        fs::remove(work + f);

    // Many small files.
    const std::string small = work + "/small";
    fs::create_directories(small);
    // Sizes run from 1 byte to 16 KiB inclusive.
    std::uniform_int_distribution<size_t> sizes(1, 16 * 1024);
    for (int i = 0; i < smallCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/file%05d.dat", i);
        writeRandomFile(small + name, sizes(gen), gen);
    }
    ours.clear();
    theirs.clear();
    for (int r = 0; r < smallRounds; ++r) {
        // Each round writes into its own pair of folders; round 0's folder, ours0, is the one
        // checked below.
        const std::string outOurs = work + "/ours" + std::to_string(r);
        const std::string outTheirs = work + "/theirs" + std::to_string(r);
        fs::create_directories(outOurs);
        fs::create_directories(outTheirs);
        ours.push_back(runProcess({self, "folder", small, outOurs}));
        // The openssl side is one process per file. Their seconds are added, so each file pays for
        // its own process start. Peak RSS is the largest single process, and ok holds only if
        // every process succeeded.
        Measure total;
        for (const auto& e : fs::directory_iterator(small)) {
            const Measure m =
                runProcess(opensslEncrypt(e.path().string(), outTheirs + "/" + e.path().filename().string() + ".enc"));
            total.seconds += m.seconds;
            total.maxRssKiB = std::max(total.maxRssKiB, m.maxRssKiB);
            total.ok = total.ok && m.ok;
        }
        theirs.push_back(total);
    }
    std::printf("\n%d small files (1 B to 16 KiB), %d rounds each:\n", smallCount, smallRounds);
    report("  AesFileEncryptor, one process", ours);
    report("  openssl enc, one process per file", theirs);
    std::printf("  time ratio (ours / openssl): %.3f\n", median(ours) / median(theirs));
    int checked = 0, good = 0;
    // Checks at most 20 of round 0's outputs, each decrypted into the same scratch file. The bool
    // adds 1 only when both the decryption and the comparison succeed.
    for (const auto& e : fs::directory_iterator(small)) {
        if (checked == 20)
            break;
        ++checked;
        const std::string enc = work + "/ours0/" + e.path().filename().string() + ".enc";
        good += runProcess(opensslDecrypt(enc, work + "/check")).ok && sameContent(e.path().string(), work + "/check");
    }
    std::printf("  outputs checked with openssl: %d of %d decrypt to their originals\n", good, checked);
    rc |= good == checked ? 0 : 1;

    fs::remove_all(work);
    return rc;
}

} // namespace

// "file" and "folder" are the child modes started by run() and need exactly two paths after the
// mode. Any other form prints the usage and returns 2.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "file" && argc == 4)
        return childFile(argv[2], argv[3]);
    if (mode == "folder" && argc == 4)
        return childFolder(argv[2], argv[3]);
    if (mode == "run")
        return run(argc, argv);
    std::fprintf(stderr,
                 "usage: %s run [--large-mib N] [--small-count N] [--rounds N] [--small-rounds N] [work-folder]\n",
                 argv[0]);
    return 2;
}

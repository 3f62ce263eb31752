// Cost of one profile-string call as the INI file grows: every call streams the file once, so the cost
// per call grows with the file, never with the number of calls made before it.
// Usage: profileapi_bench [keys...]   (default: 1000 10000 100000)
#include "profileapi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each section holds 100 consecutive keys. writeIni opens a new section every 100 keys, and
// sectionOf maps a key to that same section, so lookups ask the section the key was written in;
// key 1234 is in Section12.
constexpr int kKeysPerSection = 100;

std::string sectionOf(int key) {
    return "Section" + std::to_string(key / kKeysPerSection);
}
std::string keyOf(int key) {
    return "Key" + std::to_string(key);
}

void writeIni(const std::string& path, int keys) {
    // Truncating gives each size a fresh file, without the keys written during the previous size's
    // runs.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int k = 0; k < keys; ++k) {
        if (k % kKeysPerSection == 0)
            out << "[" << sectionOf(k) << "]\r\n";
        out << keyOf(k) << "=Value of key " << k << "\r\n";
    }
}

double microsecondsPerCall(std::chrono::steady_clock::duration d, int calls) {
    return std::chrono::duration<double, std::micro>(d).count() / calls;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    // mkdtemp writes the created folder's name over the XXXXXX, so this has to be a writable
    // array, not a pointer to a literal.
    char folder[] = "/tmp/profileapi_bench.XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    const std::string file = std::string(folder) + "/bench.ini";
    std::printf("%10s %12s %14s %14s %14s\n", "keys", "file bytes", "reads", "us/read", "us/write");
    for (const int keys : sizes) {
        writeIni(file, keys);
        const long bytes = [&] {
            // Opening at the end makes tellg report the file's size in bytes.
            std::ifstream in(file, std::ios::binary | std::ios::ate);
            return static_cast<long>(in.tellg());
        }();
        // Every key, or 10,000 of them spread over the file when it holds more.
        const int reads = std::min(keys, 10000);
        char buffer[256];
        long found = 0;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < reads; ++i) {
            // Spreads the reads evenly over the file: with 100000 keys and 10000 reads, i = 3
            // gives key 30. The product is taken as long because 9999 * 100000 exceeds an int.
            const int k = static_cast<int>(static_cast<long>(i) * keys / reads);
            // The default is empty and every written value is not, so a result above 0 means the
            // key was found.
            found += GetPrivateProfileStringA(sectionOf(k).c_str(), keyOf(k).c_str(), "", buffer, sizeof buffer,
                                              file.c_str()) > 0;
        }
        const double perRead = microsecondsPerCall(std::chrono::steady_clock::now() - start, reads);
        const int writes = 1000;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < writes; ++i) {
            const int k = static_cast<int>(static_cast<long>(i) * keys / writes);
            // Adds a new key to an existing section on each call, so the file grows while the
            // writes are timed.
            WritePrivateProfileStringA(sectionOf(k).c_str(), ("New" + keyOf(k)).c_str(), "written", file.c_str());
        }
        const double perWrite = microsecondsPerCall(std::chrono::steady_clock::now() - start, writes);
        std::printf("%10d %12ld %14d %14.1f %14.1f%s\n", keys, bytes, reads, perRead, perWrite,
                    found == reads ? "" : "  (some keys not found!)");
    }
    ::unlink(file.c_str());
    ::rmdir(folder);
    return 0;
}

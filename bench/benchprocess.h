#pragma once
// What the benchmarks share: running a program in its own process with its wall time and peak memory,
// writing a file of random bytes, comparing two files, and the openssl command of the program's format.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace bench {

struct Measure {
    double seconds = 0;
    long maxRssKiB = 0;
    bool ok = true;
};

// Runs a program and waits for it; its own peak memory comes from wait4.
inline Measure runProcess(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Measure m;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        m.ok = false;
        return m;
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.maxRssKiB = usage.ru_maxrss;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

inline bool writeRandomFile(const std::string& path, size_t size, std::mt19937_64& gen) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::vector<uint64_t> block(1 << 17); // 1 MiB
    while (size > 0) {
        for (auto& w : block)
            w = gen();
        const size_t n = std::min(size, block.size() * sizeof(uint64_t));
        if (std::fwrite(block.data(), 1, n, f) != n) {
            std::fclose(f);
            return false;
        }
        size -= n;
    }
    return std::fclose(f) == 0;
}

// True when both files hold the same bytes.
inline bool sameContent(const std::string& a, const std::string& b) {
    FILE* fa = std::fopen(a.c_str(), "rb");
    FILE* fb = std::fopen(b.c_str(), "rb");
    bool same = fa && fb;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    while (same) {
        const size_t na = std::fread(ba.data(), 1, ba.size(), fa);
        const size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
        same = na == nb && std::memcmp(ba.data(), bb.data(), na) == 0;
        if (na == 0)
            break;
    }
    if (fa)
        std::fclose(fa);
    if (fb)
        std::fclose(fb);
    return same;
}

// The openssl command that encrypts (or decrypts) `in` into `out` as the program does, the password read
// from the environment variable `passVar`.
inline std::vector<std::string> opensslEnc(bool encrypt, const std::string& passVar, const std::string& in,
                                           const std::string& out) {
    return {"openssl", "enc",   encrypt ? "-e" : "-d", "-aes-256-ecb", "-pbkdf2", "-iter", "100000", "-md",
            "sha256",  "-pass", "env:" + passVar,      "-in",          in,        "-out",  out};
}

} // namespace bench

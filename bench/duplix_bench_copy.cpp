// The Duplix side of the copy benchmark: copies SOURCE to TARGET with CopyFile (UseGUI off) and writes the
// seconds CopyFile took into TIMING-FILE.
//
//   duplix_bench_copy SOURCE TARGET TIMING-FILE

#include <duplix/Duplix.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: duplix_bench_copy SOURCE TARGET TIMING-FILE\n");
        return 2;
    }
    auto d = duplixor::Duplix::create();
    d->UseGUI(false);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = d->CopyFile(argv[1], argv[2]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok)
        std::fprintf(stderr, "CopyFile: %s\n", d->DuplixError()->Description().c_str());
    if (FILE* f = std::fopen(argv[3], "w")) {
        std::fprintf(f, "%.6f\n", seconds);
        std::fclose(f);
    }
    d->CloseDown();
    return ok ? 0 : 1;
}

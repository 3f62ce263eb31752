// The Duplix side of the copy benchmark: copies with CopyFile (UseGUI off), or copies many files into a
// folder with CopyAllFiles, and writes the seconds the copy took into TIMING-FILE.
//
//   duplix_bench_copy TIMING-FILE SOURCE TARGET
//   duplix_bench_copy TIMING-FILE SOURCE... FOLDER

#include <duplix/Duplix.h>

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: duplix_bench_copy TIMING-FILE SOURCE TARGET | TIMING-FILE SOURCE... FOLDER\n");
        return 2;
    }
    auto d = duplixor::Duplix::create();
    d->UseGUI(false);
    const std::string last = argv[argc - 1];
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    if (argc == 4) {
        ok = d->CopyFile(argv[2], last);
    } else {
        for (int i = 2; i < argc - 1; ++i) {
            const std::string source = argv[i];
            d->AddFileToCopy(source, last + "/" + source.substr(source.rfind('/') + 1));
        }
        ok = d->CopyAllFiles();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok)
        std::fprintf(stderr, "Duplix: %s\n", d->DuplixError()->Description().c_str());
    if (FILE* f = std::fopen(argv[1], "w")) {
        std::fprintf(f, "%.6f\n", seconds);
        std::fclose(f);
    }
    d->CloseDown();
    return ok ? 0 : 1;
}

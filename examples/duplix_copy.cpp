// A C++ client of Duplix: copies one file and counts the blocks it wrote. It uses no type of the runtime,
// so it links libduplix.so alone.
//
//   duplix_copy FROM TO

#include <duplix/Duplix.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

class BlockCounter final : public duplixor::DuplixEvents {
public:
    void BlockWritten(const std::string&, const std::string&, int32_t) override { ++blocks; }
    int blocks = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: duplix_copy FROM TO\n");
        return 2;
    }
    const std::shared_ptr<duplixor::Duplix> duplix = duplixor::Duplix::create();
    const auto counter = std::make_shared<BlockCounter>();
    duplix->Advise(counter);
    // A failure is the member's result; why it failed is in the library's error object.
    const bool copied = duplix->CopyFile(argv[1], argv[2]);
    if (copied)
        std::printf("copied %s to %s in %d block(s)\n", argv[1], argv[2], counter->blocks);
    else
        std::fprintf(stderr, "duplix_copy: %s\n", duplix->DuplixError()->Description().c_str());
    duplix->CloseDown();
    return copied ? 0 : 1;
}

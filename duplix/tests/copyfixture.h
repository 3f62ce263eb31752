#pragma once
// A folder of files to copy, a recording sink, and a file system whose single calls can be made to fail.

#include "filesystem.h"
#include "library.h"
#include "recorder.h"
#include "testing/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace duplixor::test {

// The real file system, with a call made to fail on request.
class FailingFileSystem : public detail::PosixFileSystem {
public:
    int openReadError = 0;
    int createError = 0;
    int unnamedError = 0;       // the file system makes no file without a name
    bool refuseReplace = false; // the target may not be written
    int replaceError = 0;
    int placeError = 0;                  // a file without a name cannot be given one
    int transferError = 0;               // the kernel copies nothing and fails with this
    std::optional<int64_t> sourceLength; // what status reports for every file
    std::string appearing;               // a path not seen taken until the copy takes its name

    Occupant occupant(const std::string& path) override {
        return path == appearing ? Occupant::None : PosixFileSystem::occupant(path);
    }

    int openRead(const std::string& path) override {
        return openReadError ? fail(openReadError, -1) : PosixFileSystem::openRead(path);
    }
    int createTemporary(const std::string& folder, int attempts, Permissions permissions, std::string& path) override {
        return createError ? fail(createError, -1)
                           : PosixFileSystem::createTemporary(folder, attempts, permissions, path);
    }
    int createUnnamed(const std::string& folder, Permissions permissions) override {
        const int error = createError ? createError : unnamedError;
        return error ? fail(error, -1) : PosixFileSystem::createUnnamed(folder, permissions);
    }
    bool placeUnnamed(int fd, const std::string& to) override {
        return placeError ? fail(placeError, false) : PosixFileSystem::placeUnnamed(fd, to);
    }
    Moved transfer(int from, int to, size_t size) override {
        return transferError ? Moved{0, transferError} : PosixFileSystem::transfer(from, to, size);
    }
    bool mayReplace(const std::string& path) override { return !refuseReplace && PosixFileSystem::mayReplace(path); }
    bool replace(const std::string& from, const std::string& to) override {
        return replaceError ? fail(replaceError, false) : PosixFileSystem::replace(from, to);
    }
    std::optional<Status> status(const std::string& path) override {
        auto s = PosixFileSystem::status(path);
        if (s && sourceLength)
            s->length = *sourceLength;
        return s;
    }

private:
    template <typename T> T fail(int code, T result) {
        errno = code;
        return result;
    }
};

class CopyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<FailingFileSystem>();
        fs = owned.get();
        detail::setFileSystem(std::move(owned));
        d = Duplix::create();
        d->UseGUI(false);
        sink = std::make_shared<Recorder>();
        cookie = d->Advise(sink);
    }
    void TearDown() override {
        d->CloseDown();
        detail::setFileSystem(nullptr);
        detail::cancelFlag() = false;
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::string write(const std::string& name, size_t size, char seed = 'a') const {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(seed + i % 23);
        orvex::test::writeFile(path(name), bytes);
        return bytes;
    }

    std::string read(const std::string& name) const { return orvex::test::readFile(path(name)); }

    // The names left in the folder, sorted.
    std::vector<std::string> files() const { return orvex::test::folderListing(dir); }

    int32_t errorNumber() const { return d->DuplixError()->Number(); }
    std::string errorText() const { return d->DuplixError()->Description(); }
    std::string errorSource() const { return d->DuplixError()->Source(); }

    orvex::test::TempDir tmp;
    std::filesystem::path dir = tmp.path();
    FailingFileSystem* fs = nullptr;
    std::shared_ptr<Duplix> d;
    std::shared_ptr<Recorder> sink;
    uint32_t cookie = 0;
};

} // namespace duplixor::test

// The two copy operations: CopyFile copies one file in blocks, CopyAllFiles runs it over the copy list.

#include "filelist.h"
#include "filesystem.h"
#include "library.h"
#include "progress.h"
#include "state.h"
#include "texts.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace duplixor {

namespace {

using detail::componentError;

constexpr size_t kBlockSize = 65536;
constexpr int kMaxTempNames = 32001;

std::atomic<bool>& cancel() {
    return detail::cancelFlag();
}

void recordCopyError(int n, const std::string& text) {
    detail::recordError(componentError(n), text, texts::kCopyFileProc);
}

void recordBatchError(int n, const std::string& text) {
    detail::recordError(componentError(n), text, texts::kCopyAllFilesProc);
}

void recordCopySystemError(int code, const char* fallback) {
    detail::recordSystemError(code, fallback, texts::kCopyFileProc);
}

std::string notExistText(const std::string& path) {
    return texts::kFileStart + detail::fileNameOf(path) + texts::kNotExistEnd;
}

void unloadWindow() {
    detail::progressHost().unload();
}

// One CopyFile call.
class FileCopy {
public:
    FileCopy(Duplix::State& d, const std::string& source, const std::string& target, bool overwrite, bool first,
             bool last)
        : d_(d), source_(source), target_(target), overwrite_(overwrite), first_(first), last_(last) {}
    ~FileCopy() { closeFiles(); }
    FileCopy(const FileCopy&) = delete;
    FileCopy& operator=(const FileCopy&) = delete;

    bool run();
    // After a runtime failure: closes both files and removes a target this call created.
    bool abandon();

private:
    bool checkArguments();
    void fillWindow();
    bool openFiles();
    void copyBlocks();
    void finishFiles();
    bool replaceTarget();
    void closeFiles();
    void stopOpening(int code, const char* fallback);

    Duplix::State& d_;
    detail::FileSystem* fs_ = nullptr;
    const std::string& source_;
    const std::string& target_;
    const bool overwrite_;
    const bool first_;
    const bool last_;

    std::string writePath_;
    int32_t length_ = 0;
    mode_t mode_ = 0;
    int sourceFd_ = -1;
    int targetFd_ = -1;
    bool created_ = false;
    int32_t written_ = 0;
    bool success_ = false;
};

bool FileCopy::run() {
    fs_ = &detail::fileSystem();
    cancel() = false;
    if (!checkArguments())
        return false;
    d_.currentDuplixing = source_;
    fillWindow();
    if (!openFiles())
        return false;
    copyBlocks();
    d_.currentDuplixing.clear();
    finishFiles();
    created_ = false; // from here on the written file is removed or kept below
    if (cancel()) {
        if (!fs_->remove(writePath_))
            recordCopyError(4, texts::kDeleteFailedStart + writePath_ + texts::kDeleteFailedEnd);
        if (d_.useGui && last_)
            unloadWindow();
        if (!d_.inBatch)
            recordCopyError(3, texts::kCancelled);
    } else {
        success_ = true;
        if (writePath_ != target_ && !replaceTarget()) {
            success_ = false;
            if (last_)
                unloadWindow();
            return false;
        }
    }
    if (last_)
        unloadWindow();
    int32_t length = length_;
    d_.raise([&](DuplixEvents& sink) { sink.FinishedCopying(source_, target_, success_, length, written_); });
    return success_;
}

bool FileCopy::abandon() {
    closeFiles();
    if (created_ && fs_)
        fs_->remove(writePath_);
    d_.currentDuplixing.clear();
    return success_;
}

// The checks made before anything is opened; each failure is recorded.
bool FileCopy::checkArguments() {
    if (target_ == source_) {
        recordCopyError(2, texts::kSameNames);
        return false;
    }
    if (!fs_->fileExists(source_)) {
        recordCopyError(9, notExistText(source_));
        return false;
    }
    const auto source = fs_->status(source_);
    if (!source)
        throw detail::RuntimeException{detail::kErrFileNotFound};
    mode_ = source->mode;
    writePath_ = target_;
    if (fs_->fileExists(target_)) {
        if (!overwrite_) {
            recordCopyError(10, texts::kFileStart + detail::fileNameOf(target_) + texts::kExistsEnd);
            return false;
        }
        const std::string folder = detail::folderOf(target_);
        for (int drawn = 1; drawn <= kMaxTempNames; ++drawn) {
            writePath_ = fs_->tempFileName(folder);
            if (!fs_->fileExists(writePath_))
                break;
        }
        if (const auto target = fs_->status(target_))
            mode_ = target->mode; // the replacement keeps the target's permissions
    }
    if (source->length == 0) {
        recordCopyError(2, texts::kNoData);
        return false;
    }
    // The byte counts of the events are 32-bit.
    if (source->length > std::numeric_limits<int32_t>::max())
        throw detail::RuntimeException{detail::kErrOverflow};
    length_ = static_cast<int32_t>(source->length);
    return true;
}

void FileCopy::fillWindow() {
    if (!d_.useGui)
        return;
    detail::ProgressWindow* window = detail::progressHost().window();
    if (!window)
        return;
    const std::string name = detail::fileNameOf(source_);
    const std::string targetName = detail::fileNameOf(target_);
    std::string fromTo = texts::kFrom + detail::folderOf(source_) + texts::kTo + detail::folderOf(target_) + texts::kToEnd;
    if (name != targetName)
        fromTo += texts::kAs + targetName + texts::kAsEnd;
    window->setCaptions(name, fromTo);
    window->restart(length_);
    if (first_)
        window->showWindow();
}

void FileCopy::stopOpening(int code, const char* fallback) {
    recordCopySystemError(code, fallback);
    closeFiles();
    d_.currentDuplixing.clear();
    if (last_)
        unloadWindow();
}

bool FileCopy::openFiles() {
    sourceFd_ = fs_->openRead(source_);
    if (sourceFd_ < 0) {
        stopOpening(errno, texts::kOpenFileFailed);
        return false;
    }
    targetFd_ = fs_->createNew(writePath_, mode_);
    if (targetFd_ < 0) {
        stopOpening(errno, texts::kCreateFileFailed);
        return false;
    }
    created_ = true;
    return true;
}

void FileCopy::copyBlocks() {
    // Zero-filled, and aligned to a page as the kernel copies fastest.
    struct alignas(4096) Buffer {
        char bytes[kBlockSize];
    };
    const auto buffer = std::make_unique<Buffer>();
    while (written_ < length_) {
        const size_t wanted = std::min(kBlockSize, static_cast<size_t>(length_ - written_));
        const ssize_t got = fs_->read(sourceFd_, buffer->bytes, wanted);
        if (got < 0) {
            recordCopySystemError(errno, texts::kReadFileFailed);
            d_.currentDuplixing.clear();
            cancel() = true;
            return;
        }
        if (got == 0) { // the source became shorter
            cancel() = true;
            return;
        }
        const auto n = static_cast<int32_t>(got);
        d_.raise([&](DuplixEvents& sink) { sink.BlockRead(source_, writePath_, n); });
        detail::letEventsRun();
        if (cancel())
            return;
        if (!fs_->write(targetFd_, buffer->bytes, static_cast<size_t>(n))) {
            recordCopySystemError(errno, texts::kWriteFileFailed);
            d_.currentDuplixing.clear();
            cancel() = true;
            return;
        }
        written_ += n;
        d_.raise([&](DuplixEvents& sink) { sink.BlockWritten(source_, writePath_, n); });
        detail::letEventsRun();
        if (cancel())
            return;
        if (d_.useGui)
            if (detail::ProgressWindow* window = detail::progressHost().window())
                window->setValue(written_);
    }
}

// Closes both files. A replacement is synced first; a failure to sync or close the written file is a
// write failure.
void FileCopy::finishFiles() {
    const bool keep = !cancel();
    bool ok = !(keep && writePath_ != target_) || fs_->sync(targetFd_);
    int code = errno;
    fs_->close(sourceFd_);
    sourceFd_ = -1;
    if (!fs_->close(targetFd_) && ok) {
        ok = false;
        code = errno;
    }
    targetFd_ = -1;
    if (keep && !ok) {
        recordCopySystemError(code, texts::kWriteFileFailed);
        cancel() = true;
    }
}

// Puts the complete temporary copy in the target's place; on failure records error 8 and keeps the copy.
bool FileCopy::replaceTarget() {
    const auto copy = fs_->status(writePath_);
    const bool whole = copy && copy->length == length_;
    if (whole && fs_->mayReplace(target_) && fs_->replace(writePath_, target_))
        return true;
    recordCopyError(8, texts::kOverwriteFailedStart + detail::fileNameOf(target_) + texts::kOverwriteFailedMiddle +
                           writePath_ + texts::kOverwriteFailedEnd);
    return false;
}

void FileCopy::closeFiles() {
    if (sourceFd_ >= 0)
        fs_->close(std::exchange(sourceFd_, -1));
    if (targetFd_ >= 0)
        fs_->close(std::exchange(targetFd_, -1));
}

// One CopyAllFiles call.
class Batch {
public:
    Batch(Duplix& object, Duplix::State& d, bool overwrite) : object_(object), d_(d), overwrite_(overwrite) {}
    bool run();
    bool earlyEnd();

private:
    bool finalReset(bool result);

    Duplix& object_;
    Duplix::State& d_;
    const bool overwrite_;
};

std::string entryAt(const detail::PathList& list, size_t index) {
    if (index >= list.size()) // a handler shortened the list
        throw detail::RuntimeException{detail::kErrSubscript};
    return list[index];
}

bool Batch::run() {
    if (d_.useGui) {
        if (detail::ProgressWindow* window = detail::progressHost().window())
            window->setValue(0);
        cancel() = false;
        if (detail::ProgressWindow* window = detail::progressHost().window())
            window->showWindow();
    }
    const size_t count = static_cast<size_t>(detail::countOf(d_.sourceFiles));
    for (size_t i = 0; i < count; ++i) {
        if (cancel())
            break;
        const std::string source = entryAt(d_.sourceFiles, i);
        const std::string target = entryAt(d_.targetFiles, i);
        if (!detail::fileSystem().fileExists(source)) {
            recordBatchError(9, notExistText(source));
            return earlyEnd();
        }
        if (!object_.CopyFile(source, target, overwrite_, false, false)) {
            if (d_.useGui)
                unloadWindow();
            if (cancel())
                recordBatchError(3, texts::kCancelled);
            return earlyEnd();
        }
    }
    if (cancel()) {
        recordBatchError(3, texts::kCancelled);
        return finalReset(false);
    }
    return finalReset(true);
}

bool Batch::earlyEnd() {
    d_.inBatch = false;
    if (d_.useGui)
        unloadWindow();
    return false;
}

bool Batch::finalReset(bool result) {
    cancel() = false;
    if (d_.useGui)
        unloadWindow();
    d_.inBatch = false;
    return result;
}

} // namespace

bool Duplix::CopyFile(const std::string& FileName, const std::string& TargetFileName, bool OverWriteExisting,
                      bool FirstFile, bool LastFile) {
    const auto self = weak_from_this().lock(); // a handler may drop the last reference
    FileCopy copy(*d_, FileName, TargetFileName, OverWriteExisting, FirstFile, LastFile);
    try {
        return copy.run();
    } catch (...) {
        detail::recordFailure(detail::currentFailure(texts::kDuplixClass));
        return copy.abandon();
    }
}

bool Duplix::CopyAllFiles(bool OverWriteExisting) {
    const auto self = weak_from_this().lock();
    d_->inBatch = true;
    Batch batch(*this, *d_, OverWriteExisting);
    try {
        return batch.run();
    } catch (...) {
        detail::recordFailure(detail::currentFailure(texts::kDuplixClass));
        return batch.earlyEnd();
    }
}

} // namespace duplixor

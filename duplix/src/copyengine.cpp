// The two copy operations: CopyFile copies one file in blocks, CopyAllFiles runs it over the copy list.

#include "filelist.h"
#include "filesystem.h"
#include "library.h"
#include "progress.h"
#include "state.h"
#include "texts.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <optional>

namespace duplixor {

namespace {

using detail::componentError;

constexpr size_t kBlockSize = 65536;
constexpr size_t kKernelMove = 16 * kBlockSize; // the most one in-kernel copy moves when no one looks on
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

// Something other than the copy takes the target's name: it stays, and the copy fails.
void recordTargetTaken(const std::string& target) {
    recordCopyError(10, texts::kFileStart + detail::fileNameOf(target) + texts::kExistsEnd);
}

// What stands at the target is not a regular file, so even an overwrite leaves it.
void recordTargetNotAFile(const std::string& target) {
    recordCopyError(10, texts::kFileStart + detail::fileNameOf(target) + texts::kNotRegularEnd);
}

void unloadWindow() {
    detail::progressHost().unload();
}

// The folder a path names, as the progress window shows it: the current folder for a bare file name.
std::string shownFolderOf(const std::string& path) {
    const std::string folder = detail::folderOf(path);
    if (!folder.empty())
        return folder;
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? "." : current.string();
}

// Errors of an in-kernel copy that say the kernel cannot copy these files, not that reading or writing
// failed.
bool kernelCannotCopy(int error) {
    return error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS || error == EBADF;
}

// One CopyFile call. A copy takes the target's name only when it is complete, so a copy that is stopped,
// fails or is killed never leaves a part of a file under that name, nor anything else: the copy is written
// as a file without a name in the target's folder and named at the end, a new target under the target's
// name, the replacement of an existing one under a temporary name for the instant before it is renamed over
// the target. Where the file system makes no file without a name, the copy is written under a temporary
// name beside the target from the start. Only a regular file is ever replaced; a symbolic link at the target
// stays, and the file it leads to is replaced. A new target gets the source's permission bits less the
// umask, a replaced file keeps its own; each as they are when the copy is complete.
class FileCopy {
public:
    using Status = detail::FileSystem::Status;
    // `seen`: what a look at the source just found, when the caller has looked.
    FileCopy(Duplix::State& d, const std::string& source, const std::string& target, bool overwrite, bool first,
             bool last, std::optional<Status> seen)
        : d_(d), source_(source), target_(target), overwrite_(overwrite), first_(first), last_(last), seen_(seen) {}
    ~FileCopy() { closeFiles(); }
    FileCopy(const FileCopy&) = delete;
    FileCopy& operator=(const FileCopy&) = delete;

    bool run();
    // After a runtime failure: closes both files and removes the file this call created.
    bool abandon();

private:
    bool checkArguments();
    void fillWindow();
    bool openFiles();
    void copyBlocks();
    int32_t copyBlock(size_t wanted);
    bool blockRead(int32_t n);
    void stopBlocks(int code, const char* fallback);
    void finishFiles();
    bool putInPlace();
    bool replaceTarget();
    void closeFiles();
    void stopOpening(int code, const char* fallback);
    bool nameReplacement();
    bool settleBits();
    // The file the block events name: the temporary file when an existing target is replaced, else the
    // target.
    const std::string& eventTarget() const { return replacing_ ? writePath_ : target_; }

    Duplix::State& d_;
    detail::FileSystem* fs_ = nullptr;
    const std::string& source_;
    const std::string& target_;
    const bool overwrite_;
    const bool first_;
    const bool last_;
    const std::optional<Status> seen_;

    bool replacing_ = false;     // an existing target is overwritten
    std::string replaced_;       // the file an overwrite replaces: the target, or where its links lead
    mode_t sourceBits_ = 0;      // the source's permission bits
    std::optional<mode_t> mode_; // the replaced target's permission bits
    std::string writePath_;      // the temporary file of a replacement, or of a copy that has a name from the start
    bool unnamed_ = false;       // the file written was made without a name and has no temporary one
    int placeError_ = 0;         // why a file without a name did not take its name
    int32_t length_ = 0;
    int sourceFd_ = -1;
    int targetFd_ = -1;
    bool created_ = false;
    bool inKernel_ = true;           // blocks move inside the kernel until it cannot copy these files
    size_t aheadLimit_ = kBlockSize; // the most the kernel may move ahead of the blocks reported
    size_t ahead_ = 0;               // bytes the kernel moved that no block has reported yet
    struct alignas(4096) Buffer {
        char bytes[kBlockSize];
    };
    std::unique_ptr<Buffer> buffer_; // zero-filled, allocated only for blocks that go through it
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
        if (!unnamed_ && !fs_->remove(writePath_))
            recordCopyError(4, texts::kDeleteFailedStart + writePath_ + texts::kDeleteFailedEnd);
        if (d_.useGui && last_)
            unloadWindow();
        if (!d_.inBatch)
            recordCopyError(3, texts::kCancelled);
    } else {
        success_ = true;
        if (!putInPlace()) {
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
    if (created_ && fs_ && !unnamed_)
        fs_->remove(writePath_);
    d_.currentDuplixing.clear();
    return success_;
}

// The checks made before anything is opened; each failure is recorded. The source's existence and length
// come from one look at it, through a symbolic link to the file it names.
bool FileCopy::checkArguments() {
    if (target_ == source_) {
        recordCopyError(2, texts::kSameNames);
        return false;
    }
    const auto source = seen_ ? seen_ : fs_->status(source_);
    if (!source) {
        recordCopyError(9, notExistText(source_));
        return false;
    }
    sourceBits_ = source->mode & 0777;
    // Without OverwriteExisting whatever stands at the target is refused; with it, whatever is no regular file
    // there (a folder, a FIFO, a device, a link to none of them or to nothing).
    const auto occupant = fs_->occupant(target_);
    if (occupant != detail::FileSystem::Occupant::None) {
        if (!overwrite_) {
            recordTargetTaken(target_);
            return false;
        }
        if (occupant == detail::FileSystem::Occupant::File)
            replaced_ = fs_->follow(target_);
        if (replaced_.empty()) {
            recordTargetNotAFile(target_);
            return false;
        }
        replacing_ = true;
        if (const auto target = fs_->status(replaced_))
            mode_ = target->mode & 0777; // the replacement keeps the target's permissions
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
    std::string fromTo = texts::kFrom + shownFolderOf(source_) + texts::kTo + shownFolderOf(target_) + texts::kToEnd;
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
    const std::string folder = detail::folderOf(replacing_ ? replaced_ : target_);
    const detail::FileSystem::Permissions permissions =
        mode_ ? detail::FileSystem::Permissions{*mode_, true} : detail::FileSystem::Permissions{sourceBits_, false};
    targetFd_ = fs_->createUnnamed(folder, permissions);
    unnamed_ = targetFd_ >= 0;
    if (unnamed_ && replacing_) {
        // The name the replacement is to have for the instant before the rename: the events name it.
        for (int drawn = 0; drawn < kMaxTempNames; ++drawn) {
            writePath_ = detail::temporaryName(folder);
            if (fs_->occupant(writePath_) == detail::FileSystem::Occupant::None)
                break;
        }
    }
    if (targetFd_ < 0)
        targetFd_ = fs_->createTemporary(folder, kMaxTempNames, permissions, writePath_);
    if (targetFd_ < 0) {
        stopOpening(errno, texts::kCreateFileFailed);
        return false;
    }
    created_ = true;
    return true;
}

void FileCopy::copyBlocks() {
    if (d_.sinks.empty() && !(d_.useGui && detail::progressHost().window()) && !detail::eventsCanRun())
        aheadLimit_ = kKernelMove;
    while (written_ < length_) {
        const int32_t n = copyBlock(std::min(kBlockSize, static_cast<size_t>(length_ - written_)));
        if (n == 0)
            return;
        written_ += n;
        d_.raise([&](DuplixEvents& sink) { sink.BlockWritten(source_, eventTarget(), n); });
        detail::letEventsRun();
        if (cancel())
            return;
        if (d_.useGui)
            if (detail::ProgressWindow* window = detail::progressHost().window())
                window->setValue(written_);
    }
}

// Reads the next block of up to `wanted` bytes and writes it, raising BlockRead in between. A block moves
// inside the kernel where it can; when nothing can run between two blocks (no sink, no window, no event
// loop) several move in one call and are then reported in turn, and the ones a cancel leaves unreported go
// with the whole file. Where the kernel cannot copy the files, and to tell a failed read from a failed
// write, a block goes through the buffer. Returns the bytes of the block, or 0 when the copy stops here (the
// cancel flag is then set).
int32_t FileCopy::copyBlock(size_t wanted) {
    if (ahead_ == 0 && inKernel_) {
        const size_t asked = std::min(aheadLimit_, static_cast<size_t>(length_ - written_));
        const auto m = fs_->transfer(sourceFd_, targetFd_, asked);
        ahead_ = m.bytes;
        // Nothing moved without an error: either the source ended or the kernel cannot see this file's bytes;
        // the buffer tells which.
        if ((m.bytes == 0 && m.error == 0) || kernelCannotCopy(m.error))
            inKernel_ = false;
    }
    if (ahead_ >= wanted) {
        ahead_ -= wanted;
        return blockRead(static_cast<int32_t>(wanted)) ? static_cast<int32_t>(wanted) : 0;
    }
    // The rest of the block goes through the buffer, after what the kernel moved of it: it finds where a
    // source that became shorter ends, and tells a failed read from a failed write.
    const size_t moved = std::exchange(ahead_, 0);
    if (!buffer_)
        buffer_ = std::make_unique<Buffer>();
    const ssize_t got = fs_->read(sourceFd_, buffer_->bytes, wanted - moved);
    if (got < 0) {
        stopBlocks(errno, texts::kReadFileFailed);
        return 0;
    }
    const auto n = static_cast<int32_t>(moved + static_cast<size_t>(got));
    if (n == 0) { // the source became shorter
        cancel() = true;
        return 0;
    }
    if (!blockRead(n))
        return 0;
    if (got > 0 && !fs_->write(targetFd_, buffer_->bytes, static_cast<size_t>(got))) {
        stopBlocks(errno, texts::kWriteFileFailed);
        return 0;
    }
    return n;
}

// Raises BlockRead; false when a handler cancelled, so the block is not written.
bool FileCopy::blockRead(int32_t n) {
    d_.raise([&](DuplixEvents& sink) { sink.BlockRead(source_, eventTarget(), n); });
    detail::letEventsRun();
    return !cancel();
}

void FileCopy::stopBlocks(int code, const char* fallback) {
    recordCopySystemError(code, fallback);
    d_.currentDuplixing.clear();
    cancel() = true;
}

// Closes both files. A replacement is synced first; a complete copy's bits are settled (settleBits). A
// failure to sync, to settle the bits or to close the written file is a write failure. A complete copy
// without a name takes its name before it is closed, as closing it unnamed would drop it: a new target the
// target's, a replacement its temporary one. When it then does not close whole, a new target's name goes
// again; a replacement's temporary file goes with the stopped copy.
void FileCopy::finishFiles() {
    const bool keep = !cancel();
    bool ok = !keep || ((!replacing_ || fs_->sync(targetFd_)) && settleBits());
    int code = errno;
    fs_->close(sourceFd_);
    sourceFd_ = -1;
    bool placed = false;
    if (keep && ok && unnamed_) {
        placed = replacing_ ? nameReplacement() : fs_->placeUnnamed(targetFd_, target_);
        if (!placed)
            placeError_ = errno;
        unnamed_ = !(placed && replacing_);
    }
    if (!fs_->close(targetFd_) && ok) {
        ok = false;
        code = errno;
    }
    targetFd_ = -1;
    if (keep && !ok) {
        if (placed && !replacing_)
            fs_->remove(target_);
        recordCopySystemError(code, texts::kWriteFileFailed);
        cancel() = true;
    }
}

// The copy's bits came from a look before it was written, at a file that may have changed them since: a
// replacement takes those the file it replaces has now, a new target loses any the source no longer has.
// Where the file is no longer there to look at, the bits stay (a replacement then fails later).
bool FileCopy::settleBits() {
    if (replacing_) {
        const auto now = fs_->status(replaced_);
        return !mode_ || !now || (now->mode & 0777) == *mode_ || fs_->setPermissions(targetFd_, now->mode);
    }
    const auto now = fs_->status(source_);
    if (!now || (sourceBits_ & ~now->mode & 0777) == 0)
        return true;
    const auto made = fs_->permissions(targetFd_);
    return made && fs_->setPermissions(targetFd_, *made & now->mode);
}

// Gives the complete replacement, still without a name, its temporary name; another is drawn while one is
// taken.
bool FileCopy::nameReplacement() {
    const std::string folder = detail::folderOf(replaced_);
    for (int drawn = 0; drawn < kMaxTempNames; ++drawn) {
        if (fs_->placeUnnamed(targetFd_, writePath_))
            return true;
        if (errno != EEXIST)
            return false;
        writePath_ = detail::temporaryName(folder);
    }
    errno = EEXIST;
    return false;
}

// Gives the complete copy the target's name. A new target takes it only while the name is still free: a
// file that appeared there meanwhile stays, and the copy goes.
bool FileCopy::putInPlace() {
    if (replacing_)
        return replaceTarget();
    int code = placeError_;
    if (!unnamed_) {
        code = fs_->placeNew(writePath_, target_) ? 0 : errno;
        if (code != 0)
            fs_->remove(writePath_);
    }
    if (code == EEXIST)
        recordTargetTaken(target_);
    else if (code != 0)
        recordCopySystemError(code, texts::kCreateFileFailed);
    return code == 0;
}

// Puts the complete temporary copy in the place of the file it replaces, while the target still leads to
// that file and it is still a regular file; on failure records error 8 and keeps the copy.
bool FileCopy::replaceTarget() {
    if (unnamed_) { // the replacement took no name and is gone
        recordCopySystemError(placeError_, texts::kCreateFileFailed);
        return false;
    }
    const auto copy = fs_->status(writePath_);
    const bool whole = copy && copy->length == length_;
    if (whole && fs_->follow(target_) == replaced_ && fs_->occupant(replaced_) == detail::FileSystem::Occupant::File &&
        fs_->mayReplace(replaced_) && fs_->replace(writePath_, replaced_))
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

// CopyFile; a batch hands over its own look at the source, so the file is looked at once.
bool copyFile(Duplix& object, Duplix::State& d, const std::string& source, const std::string& target, bool overwrite,
              bool first, bool last, std::optional<detail::FileSystem::Status> seen) {
    const auto self = object.weak_from_this().lock(); // a handler may drop the last reference
    FileCopy copy(d, source, target, overwrite, first, last, seen);
    try {
        return copy.run();
    } catch (...) {
        detail::recordFailure(detail::currentFailure(texts::kDuplixClass));
        return copy.abandon();
    }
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
        const auto seen = detail::fileSystem().status(source);
        if (!seen) {
            recordBatchError(9, notExistText(source));
            return earlyEnd();
        }
        if (!copyFile(object_, d_, source, target, overwrite_, false, false, seen)) {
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
    return copyFile(*this, *d_, FileName, TargetFileName, OverWriteExisting, FirstFile, LastFile, std::nullopt);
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

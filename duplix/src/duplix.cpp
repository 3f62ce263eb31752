// The Duplix class: construction and the library's shared state, the copy list, the small members and
// the events.

#include "filelist.h"
#include "library.h"
#include "progress.h"
#include "state.h"
#include "texts.h"

#include <algorithm>

namespace duplixor {

namespace {

// Runs a member's body; a runtime failure inside it is recorded and the member returns `fallback`.
template <typename Result, typename Body> Result guarded(Result fallback, Body&& body) {
    // Any exception the body throws is caught here and recorded under the Duplix class name, so a
    // member wrapped this way reports its failure through the error record and its return value,
    // never by throwing.
    try {
        return body();
    } catch (...) {
        detail::recordFailure(detail::currentFailure(texts::kDuplixClass));
        return fallback;
    }
}

} // namespace

// Every event has an empty default, so a sink overrides only the events it needs.
DuplixEvents::~DuplixEvents() = default;
void DuplixEvents::BlockWritten(const std::string&, const std::string&, int32_t) {}
void DuplixEvents::BlockRead(const std::string&, const std::string&, int32_t) {}
// The success flag is passed by reference: FileCopy::run passes its own success_ here and then
// returns it, so a handler that changes it changes what CopyFile returns. The length is a local
// copy in run, so a change to it goes nowhere.
void DuplixEvents::FinishedCopying(const std::string&, const std::string&, bool&, int32_t&, int32_t) {}
void DuplixEvents::CopyCancelled(const std::string&) {}

Duplix::Duplix() : d_(std::make_unique<State>()) {}

std::shared_ptr<Duplix> Duplix::create() {
    // Objects come only as shared_ptr, because CancelCopying calls shared_from_this and the copy
    // engine calls weak_from_this. Each create also replaces the shared error record with an empty
    // one.
    std::shared_ptr<Duplix> object(new Duplix);
    detail::replaceSharedError(std::shared_ptr<duplixor::DuplixError>(new duplixor::DuplixError));
    // The replaced object is released here, outside the library's lock.
    detail::exchangeSelfReference(object);
    return object;
}

Duplix::~Duplix() {
    // The progress window is unloaded only when this object uses the GUI.
    if (d_->useGui)
        detail::progressHost().unload();
}

std::shared_ptr<duplixor::DuplixError> Duplix::DuplixError() {
    return detail::sharedError();
}

bool Duplix::CancelledCopy() {
    // This is the library-wide cancel flag, not state of this object.
    return detail::cancelFlag();
}

bool Duplix::UseGUI() {
    return d_->useGui;
}

void Duplix::UseGUI(bool use) {
    d_->useGui = use;
}

std::string Duplix::CurrentDuplixing() {
    // The source path while FileCopy copies it; it is cleared when the blocks end or the copy
    // stops.
    return d_->currentDuplixing;
}

std::string Duplix::GetSourceFileName(int16_t Index) {
    return guarded(std::string(),
                   [&] { return detail::listEntry(d_->sourceFiles, Index, texts::kGetSourceFileNameProc); });
}

std::string Duplix::GetTargetFileName(int16_t Index) {
    return guarded(std::string(),
                   [&] { return detail::listEntry(d_->targetFiles, Index, texts::kGetTargetFileNameProc); });
}

int16_t Duplix::FileCount() {
    // Both lists always change together (AddFileToCopy, ClearAllFiles, removeAt), so the source
    // count is also the target count.
    return detail::countOf(d_->sourceFiles);
}

bool Duplix::CancelCopying() {
    return guarded(false, [&] {
        const auto self = shared_from_this(); // a handler may drop the last reference
        detail::cancelFlag() = true;
        // The name is copied before the event is raised, so every handler receives the name as it
        // was at the cancel. The copy loop sees the flag after its next block.
        const std::string current = d_->currentDuplixing;
        d_->raise([&](DuplixEvents& sink) { sink.CopyCancelled(current); });
        return false;
    });
}

bool Duplix::ResumeCopying() {
    // FileCopy::run clears this flag itself before each copy, so clearing it here matters only
    // between calls.
    detail::cancelFlag() = false;
    return false;
}

bool Duplix::ClearAllFiles() {
    d_->sourceFiles.clear();
    d_->targetFiles.clear();
    return true;
}

int16_t Duplix::AddFileToCopy(const std::string& FileName, const std::string& TargetFileName) {
    return guarded(int16_t{0}, [&]() -> int16_t {
        // The check is an exact string comparison: "a/b" and "./a/b" both pass here, and the copy
        // itself does not compare them as files either.
        if (TargetFileName == FileName) {
            detail::recordError(detail::componentError(2), texts::kSameNames, texts::kAddFileToCopyProc);
            return 0;
        }
        if (d_->sourceFiles.size() >= detail::kMaxFiles) {
            detail::recordFailure(detail::runtimeFailure(detail::kErrOverflow, texts::kDuplixClass));
            return 0;
        }
        d_->sourceFiles.push_back(FileName);
        d_->targetFiles.push_back(TargetFileName);
        // Success is -1 and failure is 0.
        return -1;
    });
}

bool Duplix::RemoveFile(const comlite::Variant& FileRef) {
    return guarded(false, [&] {
        const detail::FileRef ref = detail::fileRefOf(FileRef);
        if (ref.index) {
            if (detail::removeAt(d_->sourceFiles, d_->targetFiles, *ref.index))
                return true;
            // An index out of range: as a lookup of the empty name it stands for.
            detail::listEntry(d_->sourceFiles, *ref.index, texts::kGetSourceFileNameProc);
            detail::recordRemoveFailure("");
            return false;
        }
        // Only the first matching source entry is removed, together with its target.
        const auto found = std::find(d_->sourceFiles.begin(), d_->sourceFiles.end(), ref.text);
        if (found == d_->sourceFiles.end()) {
            detail::recordRemoveFailure(ref.text);
            return false;
        }
        detail::removeAt(d_->sourceFiles, d_->targetFiles, static_cast<int>(found - d_->sourceFiles.begin()));
        return true;
    });
}

bool Duplix::CloseDown() {
    // Released after the library's lock; a running member of this object holds its own reference.
    detail::exchangeSelfReference(nullptr);
    return false;
}

uint32_t Duplix::Advise(std::shared_ptr<DuplixEvents> sink) {
    if (!sink)
        return 0;
    // A null sink gets cookie 0. Cookies come from a counter, so a sink advised twice holds two
    // cookies.
    const uint32_t cookie = d_->nextCookie++;
    d_->sinks.emplace_back(cookie, std::move(sink));
    return cookie;
}

void Duplix::Unadvise(uint32_t cookie) {
    // This removes every entry with that cookie; an unknown cookie changes nothing.
    std::erase_if(d_->sinks, [cookie](const auto& entry) { return entry.first == cookie; });
}

bool Duplix::State::connected(uint32_t cookie) const {
    return std::any_of(sinks.begin(), sinks.end(), [cookie](const auto& entry) { return entry.first == cookie; });
}

} // namespace duplixor

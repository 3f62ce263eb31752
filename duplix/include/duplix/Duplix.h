#pragma once
// Duplix: copies one file or a queued list of files block by block, reports every block through events,
// shows an optional progress window and lets its caller cancel a copy.
//
// No member throws: a failure is reported by the member's result (false, 0 or "") and recorded in the
// library's shared error object, which DuplixError() returns. Every field of that object keeps the first
// value recorded since it was created or cleared. Constructing another Duplix object replaces the shared
// error object with an empty one.
//
// State shared by every object of the library: the cancel flag, the error object, the most recently
// constructed object (kept alive until CloseDown) and the progress window.

#include <duplix/export.h>

#include <comlite/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace comlite {
class Variant;
}

namespace duplixor {

// Dispatch ids of the members of Duplix, for late-bound clients: comlite::CreateObject("Duplixor.Duplix"),
// then comlite::Dispatch::Invoke with these ids.
struct DuplixDispid {
    static constexpr comlite::DISPID DuplixError = 0x68030004; // property get: the error object
    static constexpr comlite::DISPID CancelledCopy = 0x68030003;
    static constexpr comlite::DISPID UseGUI = 0x68030002; // property get and put
    static constexpr comlite::DISPID CurrentDuplixing = 0x68030001;
    static constexpr comlite::DISPID GetSourceFileName = 0x60030007;
    static constexpr comlite::DISPID GetTargetFileName = 0x60030008;
    static constexpr comlite::DISPID FileCount = 0x68030000;
    static constexpr comlite::DISPID CancelCopying = 0x60030009;
    static constexpr comlite::DISPID ResumeCopying = 0x6003000A;
    static constexpr comlite::DISPID CopyFile = 0x6003000B;
    static constexpr comlite::DISPID ClearAllFiles = 0x6003000C;
    static constexpr comlite::DISPID RemoveFile = 0x6003000D;
    static constexpr comlite::DISPID AddFileToCopy = 0x6003000E;
    static constexpr comlite::DISPID CopyAllFiles = 0x6003000F;
    static constexpr comlite::DISPID CloseDown = 0x60030012;
};

// Dispatch ids of the members of the error object that the DuplixError property returns.
struct DuplixErrorDispid {
    static constexpr comlite::DISPID Description = 0x68030004;
    static constexpr comlite::DISPID HelpContextID = 0x68030003;
    static constexpr comlite::DISPID HelpFile = 0x68030002;
    static constexpr comlite::DISPID ErrorType = 0x68030001; // property get and put
    static constexpr comlite::DISPID Number = 0;             // the default member
    static constexpr comlite::DISPID Source = 0x68030000;
    static constexpr comlite::DISPID RaiseCurrent = 0x60030006;
    static constexpr comlite::DISPID Clear = 0x60030007;
};

// Dispatch ids of the events, as a late-bound sink passed to Advise receives them.
struct DuplixEventDispid {
    static constexpr comlite::DISPID BlockWritten = 1;
    static constexpr comlite::DISPID BlockRead = 2;
    static constexpr comlite::DISPID FinishedCopying = 3;
    static constexpr comlite::DISPID CopyCancelled = 4;
};

enum ERROR_TYPE_CONSTANTS : int32_t {
    NO_ERROR = 0,
    INTERNAL_DLL_ERROR = 1, // a check of the component, or a caught runtime failure
    WINDOWS_ERROR = 2,      // a failed operating-system call
};

namespace detail {
class ErrorRecord;
}

// The error record of the library. Clients cannot create one; they read it through Duplix::DuplixError().
// Its fields are set inside the library, each only while it is still empty; a client reads, clears or
// raises them. It may be used from several threads.
class DUPLIX_API DuplixError {
public:
    ~DuplixError();
    DuplixError(const DuplixError&) = delete;
    DuplixError& operator=(const DuplixError&) = delete;

    ERROR_TYPE_CONSTANTS ErrorType() const;
    void ErrorType(ERROR_TYPE_CONSTANTS type); // stores only while ErrorType is NO_ERROR
    std::string Description() const;
    int32_t HelpContextID() const;
    std::string HelpFile() const;
    int32_t Number() const; // the default member
    std::string Source() const;

    // Throws comlite::AutomationError with Number + 1, Source, a prefix chosen by ErrorType followed by
    // Description, HelpFile and HelpContextID. Raises nothing (and records the failure in the library's
    // shared error object) when the prefix cannot be made or the number overflows.
    void RaiseCurrent();
    bool Clear(); // empties every field; true

private:
    friend class Duplix;              // only the construction of a Duplix object makes an error object
    friend class detail::ErrorRecord; // the library's own setters
    DuplixError();

    struct State; // the fields, kept inside the library
    std::unique_ptr<State> state_;
};

// Receives the events of a Duplix object. Every handler does nothing unless overridden.
class DUPLIX_API DuplixEvents {
public:
    virtual ~DuplixEvents();
    // After each block has been written; TargetFileName is the file actually written.
    virtual void BlockWritten(const std::string& FileName, const std::string& TargetFileName, int32_t BytesWritten);
    // After each block has been read, before it is written.
    virtual void BlockRead(const std::string& FileName, const std::string& TargetFileName, int32_t BytesRead);
    // Once at the end of a copy that opened both files; CopyFile returns Success as the handlers leave it.
    virtual void FinishedCopying(const std::string& FileName, const std::string& TargetFileName, bool& Success,
                                 int32_t& FileSizeBytes, int32_t BytesSucessfullyWritten);
    // Raised by CancelCopying with the source path of the copy in progress ("" when none).
    virtual void CopyCancelled(const std::string& FileName);
};

// One object is used from one thread at a time; the state the library shares between objects may be
// used from several.
class DUPLIX_API Duplix : public std::enable_shared_from_this<Duplix> {
public:
    // A new object; it empties the shared error object and becomes the one the library keeps alive.
    static std::shared_ptr<Duplix> create();
    ~Duplix();
    Duplix(const Duplix&) = delete;
    Duplix& operator=(const Duplix&) = delete;

    std::shared_ptr<duplixor::DuplixError> DuplixError();
    bool CancelledCopy();
    bool UseGUI();
    void UseGUI(bool use);
    std::string CurrentDuplixing();
    std::string GetSourceFileName(int16_t Index);
    std::string GetTargetFileName(int16_t Index);
    int16_t FileCount();
    bool CancelCopying();
    bool ResumeCopying();
    bool CopyFile(const std::string& FileName, const std::string& TargetFileName, bool OverWriteExisting = false,
                  bool FirstFile = true, bool LastFile = true);
    bool ClearAllFiles();
    // A number (or a text that reads as one) removes the pair at that index; any other text removes the
    // first pair whose source path it equals.
    bool RemoveFile(const comlite::Variant& FileRef);
    int16_t AddFileToCopy(const std::string& FileName, const std::string& TargetFileName); // -1 added, 0 refused
    bool CopyAllFiles(bool OverWriteExisting = false);
    bool CloseDown(); // lets the library drop the object it keeps alive; false

    // Connects an event sink; sinks are called in the order connected. Returns the cookie for Unadvise.
    uint32_t Advise(std::shared_ptr<DuplixEvents> sink);
    void Unadvise(uint32_t cookie);

    struct State; // the object's state, kept inside the library

private:
    Duplix();
    std::unique_ptr<State> d_;
};

} // namespace duplixor

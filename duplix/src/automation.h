#pragma once
// The component's face to late-bound clients: its type library, and Duplix and DuplixError objects that
// are called by dispatch id.

#include <comlite/dispatch.h>
#include <comlite/typelib.h>

#include <memory>

namespace duplixor {
class Duplix;
class DuplixError;
} // namespace duplixor

namespace duplixor::automation {

const comlite::TypeLibrary& typeLibrary();

// A late-bound Duplix object, and the one that wraps an existing object.
std::shared_ptr<comlite::Dispatch> newDuplixObject();
std::shared_ptr<comlite::Dispatch> errorObject(std::shared_ptr<duplixor::DuplixError> error);

// Dispatch ids of the members of Duplix and of DuplixError.
namespace duplixId {
enum : comlite::DISPID {
    DuplixError = 0x68030004,
    CancelledCopy = 0x68030003,
    UseGUI = 0x68030002,
    CurrentDuplixing = 0x68030001,
    GetSourceFileName = 0x60030007,
    GetTargetFileName = 0x60030008,
    FileCount = 0x68030000,
    CancelCopying = 0x60030009,
    ResumeCopying = 0x6003000A,
    CopyFile = 0x6003000B,
    ClearAllFiles = 0x6003000C,
    RemoveFile = 0x6003000D,
    AddFileToCopy = 0x6003000E,
    CopyAllFiles = 0x6003000F,
    CloseDown = 0x60030012,
};
} // namespace duplixId
namespace errorId {
enum : comlite::DISPID {
    Description = 0x68030004,
    HelpContextID = 0x68030003,
    HelpFile = 0x68030002,
    ErrorType = 0x68030001,
    Number = 0,
    Source = 0x68030000,
    RaiseCurrent = 0x60030006,
    Clear = 0x60030007,
};
} // namespace errorId

// Dispatch ids of the events.
enum EventId : comlite::DISPID { kBlockWritten = 1, kBlockRead = 2, kFinishedCopying = 3, kCopyCancelled = 4 };

} // namespace duplixor::automation

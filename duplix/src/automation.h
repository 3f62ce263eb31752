#pragma once
// The component's face to late-bound clients: its type library, and Duplix and DuplixError objects that
// are called by dispatch id.

#include <comlite/dispatch.h>
#include <comlite/typelib.h>

#include <memory>

namespace duplixor {
class Duplix;
class DuplixError;
}

namespace duplixor::automation {

const comlite::TypeLibrary& typeLibrary();

// A late-bound Duplix object, and the one that wraps an existing object.
std::shared_ptr<comlite::Dispatch> newDuplixObject();
std::shared_ptr<comlite::Dispatch> errorObject(std::shared_ptr<duplixor::DuplixError> error);

// Dispatch ids of the events.
enum EventId : comlite::DISPID { kBlockWritten = 1, kBlockRead = 2, kFinishedCopying = 3, kCopyCancelled = 4 };

} // namespace duplixor::automation

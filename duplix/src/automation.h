#pragma once
// The component's face to late-bound clients: its type library, and Duplix and DuplixError objects that
// are called by dispatch id.

#include <duplix/Duplix.h>

#include <comlite/dispatch.h>
#include <comlite/typelib.h>

#include <memory>

namespace duplixor::automation {

const comlite::TypeLibrary& typeLibrary();

// A late-bound Duplix object, and the one that wraps an existing object.
std::shared_ptr<comlite::Dispatch> newDuplixObject();
std::shared_ptr<comlite::Dispatch> errorObject(std::shared_ptr<duplixor::DuplixError> error);

// Dispatch ids of the members of Duplix and of DuplixError, and of the events: those of the public header.
using duplixId = DuplixDispid;
using errorId = DuplixErrorDispid;
using eventId = DuplixEventDispid;

} // namespace duplixor::automation

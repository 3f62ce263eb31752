#pragma once
// The program's own temporary files that a killed run left behind.
//
// A temporary file that must have a name is written into the record of temporaries in the data folder
// before anything relies on it (see platform/files.h); a start removes what the record holds and nothing
// else, so a file a pass moved, whatever its name, is never taken for a leftover.

#include <string>

namespace orvex {

struct Context;

// The record of this program's named temporaries, in the data folder.
inline constexpr char kTemporaryRecordName[] = "Orvex.temporaries";

// Makes the data folder's record the one every named temporary of this process goes into. Something at the
// record's name that cannot serve as the record (a folder, a FIFO, a link) is moved aside whole first, so
// the record can be made. Only while this process holds the single-instance lock of `dataFolder`.
void UseTemporaryRecordOf(const std::string& dataFolder);

// Removes the temporary files that a killed run of the program left wherever it writes (the destination,
// done and reject folders, the data folder and its log and backup folders): only those the record holds,
// still the very file made and this user's. Each folder that had some is logged with how many, after the
// line that tells where an unusable record was moved aside, when one was. Only for start-up, while this
// process holds the single-instance lock and before it writes anything.
void RemoveLeftoverTemporaries(Context& ctx);

} // namespace orvex

#pragma once
// The encryption step: one plain file of the source folder becomes "<name>.enc" in the destination folder,
// and the plain file moves into the done folder.

#include "platform/folderfd.h"

#include <functional>
#include <set>
#include <string>

namespace orvex {

struct Context;

// The outputs one scan pass has written so far (their paths).
using OutputsThisPass = std::set<std::string>;

// The scan pass's check whether the file in hand is still being written. A question of the step can stay
// open for minutes while another program opens the file, so once a question has been answered the step runs
// the check again before it encrypts the file and again before it moves the file into the done folder. A file
// found being written stays where it is for a later pass, and `leftBeingWritten` says so.
struct WritingCheck {
    std::function<bool()> stillBeingWritten;
    bool leftBeingWritten = false;
};

// Encrypts `sourcePath` under `password` into destinationFolder/<name>.enc and moves the plain file into
// doneFolder/<name>. An existing output is replaced only with the operator's consent (or with
// OverwriteFiles on), and only once its replacement is complete. The file under a name in the done folder is
// always the original of the output under that name: an earlier file there is never replaced, but with the
// same consent moves aside to "yyyyMMdd HHmmss_<name>", and the new original takes the name.
//
// `thisPass`, when given, holds the outputs the running pass has written, and gets this one. Those are
// never replaced and nothing is asked about them (they are other files of the same name, often from another
// subfolder): the file's output and its original both take the same free time-stamped name,
// "yyyyMMdd HHmmss_<name>.enc" beside "yyyyMMdd HHmmss_<name>".
//
// Returns true when the file was encrypted and its output exists (also when the plain file then could not
// or may not be moved). ctx.flags.RejectFlag is set when the plain file is to go to the reject folder: a refused
// overwrite, a failed encryption, a refused or impossible replacement in the done folder. A file that
// changed while it was encrypted gives false with RejectFlag clear: it stays for the next pass, and so does a
// file that `writing` finds being written after an answer.
//
// When the plain file cannot move into the done folder, its output made by this call is removed again unless
// it replaced an earlier one, so a file that stays in the source folder pass after pass gets no pile of
// outputs. Only the very file this call wrote is removed, whatever else may have taken its name.
bool EncryptFile(Context& ctx, const std::string& sourcePath, const std::string& password,
                 const std::string& destinationFolder, const std::string& doneFolder,
                 OutputsThisPass* thisPass = nullptr, WritingCheck* writing = nullptr);
// The same for a listed file that every step reaches through the open folder it was listed in (`source`);
// `sourcePath` names it in texts. Should that folder no longer be there, the file is as good as gone.
bool EncryptFile(Context& ctx, const std::string& sourcePath, const FileInFolder& source, const std::string& password,
                 const std::string& destinationFolder, const std::string& doneFolder,
                 OutputsThisPass* thisPass = nullptr, WritingCheck* writing = nullptr);

} // namespace orvex

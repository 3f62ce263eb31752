#pragma once
// The encryption step: one plain file of the source folder becomes "<name>.enc" in the destination folder,
// and the plain file moves into the done folder.

#include <set>
#include <string>

namespace orvex {

struct Context;

// The outputs one scan pass has written so far (their paths).
using OutputsThisPass = std::set<std::string>;

// Encrypts `sourcePath` under `password` into destinationFolder/<name>.enc and moves the plain file into
// doneFolder/<name>. An existing output is replaced only with the operator's consent (or with
// OverwriteFiles on), and only once its replacement is complete. An original already in the done folder is
// never replaced: with the same consent the file goes in beside it as "yyyyMMdd HHmmss_<name>".
//
// `thisPass`, when given, holds the outputs the running pass has written, and gets this one. Those are
// never replaced, consent or not (they are other files of the same name, often from another subfolder):
// the file's output and its original then both take the same free time-stamped name,
// "yyyyMMdd HHmmss_<name>.enc" beside "yyyyMMdd HHmmss_<name>".
//
// Returns true when the file was encrypted and its output exists (also when the plain file then could not
// or may not be moved). ctx.flags.RejectFlag is set when the plain file is to go to the reject folder: a refused
// overwrite, a failed encryption, a refused or impossible replacement in the done folder. A file that
// changed while it was encrypted gives false with RejectFlag clear: it stays for the next pass.
bool EncryptFile(Context& ctx, const std::string& sourcePath, const std::string& password,
                 const std::string& destinationFolder, const std::string& doneFolder,
                 OutputsThisPass* thisPass = nullptr);

} // namespace orvex

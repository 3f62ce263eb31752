#include "core/files/encryptstep.h"

#include "core/base/context.h"
#include "core/base/datafoldertexts.h"
#include "core/base/pathhelpers.h"
#include "core/base/runlog.h"
#include "core/files/aesfileencryptor.h"
#include "core/files/filetexts.h"
#include "core/files/toolbox.h"
#include "platform/files.h"
#include "platform/folderfd.h"
#include "platform/messageboxes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvex {

namespace {

constexpr char kCrLf[] = "\r\n";

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

// True when `path` leads to the file `file` (a hard link of it, or its own folder reached twice).
bool sameFile(const std::string& path, const FileInFolder& file) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(path.c_str(), &sa) == 0 && ::fstatat(file.folderFd, file.name.c_str(), &sb, 0) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool askOverwrite(Context& ctx, const std::string& question) {
    return ctx.services.boxes.show({question, text::kEncryptOverwriteTitle, Buttons::YesNo, Answer::No, Icon::None}) ==
           Answer::Yes;
}

std::string questionTail(const Context& ctx) {
    return std::string(kCrLf) + kCrLf + text::kEncryptOverwriteQuestion + kCrLf + text::kEncryptIfNoMovedTo +
           ctx.settings.RejectFolder + text::kEncryptQuestionEnd;
}

// The file in hand: what the texts call it and how the steps reach it.
struct StepFile {
    const std::string& sourcePath; // for texts
    const FileInFolder& source;    // for every step on the file
    std::string name;              // its name, as the outputs and the done folder take it
    WritingCheck* writing;         // the pass's check for a file still being written, if any
};

// After an answer to a question: true when the file is found being written; it then waits for a later pass.
bool foundBeingWritten(const StepFile& file) {
    if (!file.writing || !file.writing->stillBeingWritten || !file.writing->stillBeingWritten())
        return false;
    file.writing->leftBeingWritten = true;
    return true;
}

void logFailed(Context& ctx, const StepFile& file, const std::string& why) {
    logLine(ctx, text::kEncryptLogEncrypting + file.name + text::kEncryptLogFailed + why);
    ctx.writeLogUnlessOff();
}

// Where the output goes, and what becomes of an output already under its name.
struct OutputChoice {
    std::string output;     // the output's path
    bool replace = false;   // it replaces an output an earlier pass left
    std::string besideName; // when set: output and original go in under this time-stamped name
    bool refused = false;   // the operator would not have the earlier output replaced
    bool answered = false;  // the operator was asked, and agreed
};

// An output of this pass is never replaced and nothing is asked about it (it is another file of the same
// name, often from another subfolder): output and original both take one time-stamped name free in both
// folders. An output an earlier pass left is replaced with the operator's consent or with OverwriteFiles on.
OutputChoice chooseOutput(Context& ctx, const StepFile& file, const std::string& destinationFolder,
                          const std::string& doneFolder, const OutputsThisPass* thisPass, const AesFileEncryptor& aes) {
    OutputChoice choice;
    choice.output = inFolder(destinationFolder, file.name + text::kEncSuffix);
    if (thisPass && thisPass->count(choice.output)) {
        choice.besideName = timeStampedName(ctx, file.name, [&](const std::string& candidate) {
            return !nameTaken(inFolder(doneFolder, candidate)) &&
                   !nameTaken(inFolder(destinationFolder, candidate + text::kEncSuffix));
        });
        choice.output = inFolder(destinationFolder, choice.besideName + text::kEncSuffix);
        return choice;
    }
    if (!IsFilePresent(choice.output))
        return choice;
    if (!ctx.settings.OverwriteFiles) {
        statusLine(ctx, StatusDisplay::Panel1,
                   text::kEncryptEncryptingFile + file.sourcePath + text::kEncryptExistsPanelEnd);
        logFailed(ctx, file, aes.lastError());
        const std::string question = text::kEncryptEncryptingFile + std::string(kCrLf) + file.sourcePath +
                                     text::kEncryptExistsInFolder + ctx.settings.DestinationFolder + "." +
                                     questionTail(ctx);
        if (!askOverwrite(ctx, question)) {
            choice.refused = true;
            return choice;
        }
        choice.answered = true;
    }
    choice.replace = true;
    return choice;
}

// Removes the output this step wrote, when the file under its name is still the very file written, and takes
// it off the pass's outputs. True when it was removed.
bool dropOutput(const OutputChoice& choice, const AesFileEncryptor& aes, OutputsThisPass* thisPass) {
    if (thisPass)
        thisPass->erase(choice.output);
    const auto atName = stampOf(choice.output);
    return atName && aes.writtenOutput() && *atName == *aes.writtenOutput() && ::unlink(choice.output.c_str()) == 0;
}

// Moves the file just put into the done folder as `inDone` back to where it was listed, or beside it under
// the time-stamped name when that name has been taken meanwhile; never replacing. Returns what to log.
std::string putBack(Context& ctx, const StepFile& file, const std::string& inDone) {
    FileInFolder target = file.source;
    bool back = moveNoReplaceInto(inDone, target);
    if (!back && errno == EEXIST) {
        // The folder part of the name, where the file is named by a path.
        const size_t slash = file.source.name.rfind('/');
        const std::string folderPart = slash == std::string::npos ? "" : file.source.name.substr(0, slash + 1);
        target.name =
            folderPart + timeStampedName(ctx, file.name, [&](const std::string& candidate) {
                struct stat st {};
                return ::fstatat(file.source.folderFd, (folderPart + candidate).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
            });
        back = moveNoReplaceInto(inDone, target);
    }
    const std::string folder = file.sourcePath.substr(0, file.sourcePath.rfind('/'));
    if (back)
        return text::kEncryptChangedWentBack + inFolder(folder, GetFileNameFromPath(target.name)) +
               text::kEncryptForNextPass;
    return text::kEncryptChangedCouldNotGoBack + systemErrorText(errno) + text::kEncryptStaysInDoneAs + inDone + ".";
}

// Moves the encrypted file's original into the done folder, where the file under a name is always the
// original of the output under that name: an earlier file under the original's name moves aside to the
// time-stamped name (nothing in the done folder is deleted), with the operator's consent or with
// OverwriteFiles on. Returns the step's result; sets RejectFlag where the original is to go to the reject
// folder.
bool moveOriginal(Context& ctx, const StepFile& file, const std::string& doneFolder, const OutputChoice& choice,
                  const AesFileEncryptor& aes, OutputsThisPass* thisPass) {
    const std::string plainInDone = inFolder(doneFolder, file.name);
    std::string inDone = plainInDone;
    std::string aside; // where an earlier file of the done folder moved
    // A file that another program began to write while a question was open waits for a later pass; the
    // output made from what it held before goes.
    const auto waitsBeingWritten = [&] {
        if (!foundBeingWritten(file))
            return false;
        dropOutput(choice, aes, thisPass);
        return true;
    };
    if (!choice.besideName.empty()) {
        inDone = inFolder(doneFolder, choice.besideName);
        if (IsFilePresent(plainInDone))
            statusLine(ctx, StatusDisplay::Panel1,
                       text::kFilePrefix + file.sourcePath + text::kFileExistsRenameTo + choice.besideName);
    } else if (IsFilePresent(plainInDone)) {
        // A done-folder file that is the plain file itself is never moved; the file goes to the reject
        // folder instead.
        if (sameFile(plainInDone, file.source)) {
            logFailed(ctx, file, text::kEncryptDoneIsTheFile);
            ctx.flags.RejectFlag = true;
            return true;
        }
        if (!ctx.settings.OverwriteFiles) {
            statusLine(ctx, StatusDisplay::Panel1,
                       text::kEncryptMovingOriginalFile + plainInDone + text::kEncryptExistsPanelEnd);
            logFailed(ctx, file, aes.lastError());
            const std::string question = text::kEncryptTheOriginalFile + file.sourcePath +
                                         text::kEncryptExistsInFolder + ctx.settings.DoneFolder + "!." +
                                         questionTail(ctx);
            if (!askOverwrite(ctx, question)) {
                ctx.flags.RejectFlag = true;
                return true;
            }
            if (waitsBeingWritten())
                return false;
        }
        // Looked at again after the question: an earlier original that went meanwhile leaves its name free.
        if (IsFilePresent(plainInDone)) {
            aside = timeStampedPath(ctx, doneFolder, file.name);
            statusLine(ctx, StatusDisplay::Panel1,
                       text::kFilePrefix + plainInDone + text::kFileExistsRenameTo + GetFileNameFromPath(aside));
        }
    } else if (choice.answered && waitsBeingWritten()) {
        return false;
    }
    // The file stays in the source folder: an output that replaced nothing goes again, so the passes that
    // find the file there never make more than the one output it may have.
    const auto notMoved = [&](int error) {
        statusLine(ctx, StatusDisplay::Panel1,
                   text::kEncryptFilePrefix + file.sourcePath + text::kEncryptDidNotMoveToDone + " " +
                       systemErrorText(error));
        if (!choice.replace && dropOutput(choice, aes, thisPass))
            logLine(ctx, text::kEncryptOutputRemovedAgain + choice.output);
        ctx.writeLogUnlessOff();
        return true;
    };
    if (!aside.empty() && !moveNoReplace(plainInDone, aside))
        return notMoved(errno);
    // The earlier file goes back to its own name when the original does not take it after all.
    const auto restoreEarlier = [&] {
        if (!aside.empty())
            renameNoReplace(aside, plainInDone);
    };

    if (!moveNoReplaceFrom(file.source, inDone)) {
        const int error = errno;
        restoreEarlier();
        return notMoved(error);
    }

    // What went into the done folder must be the file that was encrypted (a question may have been open for
    // a long time, and the file may have been changed or replaced until the move). If it is not, the output
    // made from the earlier content is dropped and the file goes back for the next pass.
    const auto moved = stampOf(inDone);
    if (!moved || !sameFileAfterMove(*moved, *aes.encryptedSource())) {
        dropOutput(choice, aes, thisPass);
        logFailed(ctx, file, putBack(ctx, file, inDone));
        restoreEarlier();
        return false;
    }
    return true;
}

bool encryptFileIn(Context& ctx, const StepFile& file, const std::string& password,
                   const std::string& destinationFolder, const std::string& doneFolder, OutputsThisPass* thisPass) {
    ctx.flags.RejectFlag = false;
    AesFileEncryptor aes;
    aes.setAlgorithm(text::kAesAlgorithm);
    aes.setMode(text::kAesMode);
    aes.setKeyLength(text::kAesKeyLength);
    aes.setKeyFromText(password, text::kAesEncoding);
    aes.setIvFromText(password, text::kAesEncoding);

    // An output that is the plain file itself (a hard link) is never replaced.
    if (sameFile(inFolder(destinationFolder, file.name + text::kEncSuffix), file.source)) {
        logFailed(ctx, file, text::kEncryptOutputIsTheFile);
        ctx.flags.RejectFlag = true;
        return false;
    }

    const OutputChoice choice = chooseOutput(ctx, file, destinationFolder, doneFolder, thisPass, aes);
    if (choice.refused) {
        ctx.flags.RejectFlag = true;
        return false;
    }
    if (choice.answered && foundBeingWritten(file))
        return false;

    // An output being replaced is kept until the new one is complete.
    const int32_t status = aes.encryptFileAt(file.source, choice.output, choice.replace);
    if (status == AesFileEncryptor::kSourceChanged) {
        logFailed(ctx, file, aes.lastError()); // the file stays for the next pass
        return false;
    }
    if (status != AesFileEncryptor::kOk) {
        logFailed(ctx, file, aes.lastError());
        ctx.flags.RejectFlag = true;
        return false;
    }
    if (!IsFilePresent(choice.output))
        return false;

    if (thisPass)
        thisPass->insert(choice.output);

    ctx.flags.RejectFlag = false;
    std::string encrypted = text::kEncryptLogEncrypted + file.name + text::kEncryptLogSuccessful;
    if (!choice.besideName.empty())
        encrypted += text::kEncryptSavedAs + choice.besideName + text::kEncSuffix + "; " + file.name +
                     text::kEncSuffix + text::kEncryptHoldsEarlierFile;
    logLine(ctx, encrypted);
    ctx.writeLogUnlessOff();

    return moveOriginal(ctx, file, doneFolder, choice, aes, thisPass);
}

} // namespace

bool EncryptFile(Context& ctx, const std::string& sourcePath, const std::string& password,
                 const std::string& destinationFolder, const std::string& doneFolder, OutputsThisPass* thisPass,
                 WritingCheck* writing) {
    return EncryptFile(ctx, sourcePath, FileInFolder{AT_FDCWD, sourcePath}, password, destinationFolder, doneFolder,
                       thisPass, writing);
}

bool EncryptFile(Context& ctx, const std::string& sourcePath, const FileInFolder& source, const std::string& password,
                 const std::string& destinationFolder, const std::string& doneFolder, OutputsThisPass* thisPass,
                 WritingCheck* writing) {
    const StepFile file{sourcePath, source, GetFileNameFromPath(sourcePath), writing};
    return encryptFileIn(ctx, file, password, destinationFolder, doneFolder, thisPass);
}

} // namespace orvex

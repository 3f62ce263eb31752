#include "core/files/encryptstep.h"

#include "core/base/context.h"
#include "core/base/datafoldertexts.h"
#include "core/base/pathhelpers.h"
#include "core/base/runlog.h"
#include "core/files/aesfileencryptor.h"
#include "core/files/filetexts.h"
#include "core/files/toolbox.h"
#include "platform/files.h"
#include "platform/messageboxes.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvex {

namespace {

constexpr char kCrLf[] = "\r\n";

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

// True when both paths lead to the same file (a hard link, or a folder reached twice).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool askOverwrite(Context& ctx, const std::string& question) {
    return ctx.services.boxes.show({question, text::kEncryptOverwriteTitle, Buttons::YesNo, Answer::No, Icon::None}) ==
           Answer::Yes;
}

std::string questionTail(const Context& ctx) {
    return std::string(kCrLf) + kCrLf + text::kEncryptOverwriteQuestion + kCrLf + text::kEncryptIfNoMovedTo +
           ctx.settings.RejectFolder + text::kEncryptQuestionEnd;
}

// Moves the file just put into the done folder as `inDone` back to `sourcePath`, or beside it under the
// time-stamped name when that name has been taken meanwhile; never replacing. Returns what to log.
std::string putBack(Context& ctx, const std::string& inDone, const std::string& sourcePath) {
    ArclabFileIOSystemToolbox toolbox;
    std::string target = sourcePath;
    bool back = toolbox.ToolboxMoveFile(inDone, target);
    if (!back && errno == EEXIST) {
        target = timeStampedPath(ctx, sourcePath.substr(0, sourcePath.rfind('/')), GetFileNameFromPath(sourcePath));
        back = toolbox.ToolboxMoveFile(inDone, target);
    }
    if (back)
        return text::kEncryptChangedWentBack + target + text::kEncryptForNextPass;
    return text::kEncryptChangedCouldNotGoBack + systemErrorText(errno) + text::kEncryptStaysInDoneAs + inDone + ".";
}

} // namespace

bool EncryptFile(Context& ctx, const std::string& sourcePath, const std::string& password,
                 const std::string& destinationFolder, const std::string& doneFolder, OutputsThisPass* thisPass) {
    ctx.flags.RejectFlag = false;
    AesFileEncryptor aes;
    aes.setAlgorithm(text::kAesAlgorithm);
    aes.setMode(text::kAesMode);
    aes.setKeyLength(text::kAesKeyLength);
    aes.setKeyFromText(password, text::kAesEncoding);
    aes.setIvFromText(password, text::kAesEncoding);

    const std::string name = GetFileNameFromPath(sourcePath);
    std::string output = inFolder(destinationFolder, name + text::kEncSuffix);
    const auto failedLine = [&](const std::string& why) {
        logLine(ctx, text::kEncryptLogEncrypting + name + text::kEncryptLogFailed + why);
        ctx.writeLogUnlessOff();
    };

    // An output that is the plain file itself (a hard link) is never replaced.
    if (sameFile(output, sourcePath)) {
        failedLine(text::kEncryptOutputIsTheFile);
        ctx.flags.RejectFlag = true;
        return false;
    }

    // An existing output is kept until the new one is complete; the new one then replaces it, unless this pass
    // wrote it: then output and original both go in beside their namesakes under one time-stamped name.
    bool replaceOutput = false;
    std::string besideName;
    if (IsFilePresent(output)) {
        if (!ctx.settings.OverwriteFiles) {
            statusLine(ctx, StatusDisplay::Panel1,
                       text::kEncryptEncryptingFile + sourcePath + text::kEncryptExistsPanelEnd);
            failedLine(aes.lastError());
            const std::string question = text::kEncryptEncryptingFile + std::string(kCrLf) + sourcePath +
                                         text::kEncryptExistsInFolder + ctx.settings.DestinationFolder + "." +
                                         questionTail(ctx);
            if (!askOverwrite(ctx, question)) {
                ctx.flags.RejectFlag = true;
                return false;
            }
        }
        if (thisPass && thisPass->count(output)) {
            besideName = timeStampedName(ctx, name, [&](const std::string& candidate) {
                return !nameTaken(inFolder(doneFolder, candidate)) &&
                       !nameTaken(inFolder(destinationFolder, candidate + text::kEncSuffix));
            });
            output = inFolder(destinationFolder, besideName + text::kEncSuffix);
        } else {
            replaceOutput = true;
        }
    }

    const int32_t status = aes.encryptFile(sourcePath, output, replaceOutput);
    if (status == AesFileEncryptor::kSourceChanged) {
        failedLine(aes.lastError()); // the file stays for the next pass
        return false;
    }
    if (status != AesFileEncryptor::kOk) {
        failedLine(aes.lastError());
        ctx.flags.RejectFlag = true;
        return false;
    }
    if (!IsFilePresent(output))
        return false;

    if (thisPass)
        thisPass->insert(output);

    ctx.flags.RejectFlag = false;
    std::string encrypted = text::kEncryptLogEncryped + name + text::kEncryptLogSucessful;
    if (!besideName.empty())
        encrypted += text::kEncryptSavedAs + besideName + text::kEncSuffix + "; " + name + text::kEncSuffix +
                     text::kEncryptHoldsEarlierFile;
    logLine(ctx, encrypted);
    ctx.writeLogUnlessOff();

    std::string inDone = inFolder(doneFolder, name);
    if (IsFilePresent(inDone)) {
        // A done-folder file that is the plain file itself is never deleted; the file goes to the reject
        // folder instead.
        if (sameFile(inDone, sourcePath)) {
            failedLine(text::kEncryptDoneIsTheFile);
            ctx.flags.RejectFlag = true;
            return true;
        }
        if (!ctx.settings.OverwriteFiles) {
            statusLine(ctx, StatusDisplay::Panel1,
                       text::kEncryptMovingOrginalFile + inDone + text::kEncryptExistsPanelEnd);
            failedLine(aes.lastError());
            const std::string question = text::kEncryptTheOrginalFile + sourcePath + text::kEncryptExistsInFolder +
                                         ctx.settings.DoneFolder + "!." + questionTail(ctx);
            if (!askOverwrite(ctx, question)) {
                ctx.flags.RejectFlag = true;
                return true;
            }
        }
        // The original already in the done folder is never replaced (it may be another folder's file of
        // the same name): this one goes in beside it under the time-stamped name (its output's, if it has one).
        inDone = besideName.empty() ? timeStampedPath(ctx, doneFolder, name) : inFolder(doneFolder, besideName);
        statusLine(ctx, StatusDisplay::Panel1,
                   text::kFilePrefix + sourcePath + text::kFileExistsRenameTo + GetFileNameFromPath(inDone));
    } else if (!besideName.empty()) {
        inDone = inFolder(doneFolder, besideName); // the original keeps its output's name
    }

    if (!ArclabFileIOSystemToolbox().ToolboxMoveFile(sourcePath, inDone)) {
        const int error = errno;
        statusLine(ctx, StatusDisplay::Panel1,
                   text::kEncryptFilePrefix + sourcePath + text::kEncryptDidNotMoveToDone + " " +
                       systemErrorText(error));
        ctx.writeLogUnlessOff();
        return true;
    }

    // What went into the done folder must be the file that was encrypted (a question may have been open for
    // a long time, and the file may have been changed or replaced until the move). If it is not, the output
    // made from the earlier content is dropped and the file goes back for the next pass.
    const auto moved = stampOf(inDone);
    if (!moved || !sameFileAfterMove(*moved, *aes.encryptedSource())) {
        ::unlink(output.c_str());
        if (thisPass)
            thisPass->erase(output);
        failedLine(putBack(ctx, inDone, sourcePath));
        return false;
    }
    return true;
}

} // namespace orvex

/*
 * Maps the "..." buttons' slot numbers 1 to 4 onto the settings' folder fields, applies a folder
 * chosen in the dialog to one of them, and makes a new folder for the dialog's Create command. A
 * chosen path is checked for the root first, then for whether the settings file can store it, and
 * only then written to the field. Problems are reported either on Label2 or in an Ok box titled as
 * the folder browser.
 */
#include "core/folders/folderchoice.h"

#include "core/base/context.h"
#include "core/base/runlog.h"
#include "core/config/settingsfile.h"
#include "core/folders/foldertexts.h"
#include "platform/messageboxes.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace orvex {

namespace {

bool isRoot(const std::string& path) {
    // Any path made only of slashes counts as the root: "///" has no other character, so
    // find_first_not_of gives npos. An empty path does not count.
    return !path.empty() && path.find_first_not_of('/') == std::string::npos;
}

void tell(Context& ctx, const std::string& message) {
    ctx.services.boxes.show({message, text::kFolderBrowserTitle, Buttons::Ok, Answer::Ok, Icon::Exclamation});
}

} // namespace

std::string& folderSetting(Settings& s, int index) {
    // Any index other than 1, 2 or 3 (0 or 5, say) lands on the reject folder.
    switch (index) {
    case 1:
        return s.SourceFolder;
    case 2:
        return s.DestinationFolder;
    case 3:
        return s.DoneFolder;
    default:
        return s.RejectFolder;
    }
}

FolderChoice applyChosenFolder(Context& ctx, int index, const std::string& chosen) {
    if (chosen.empty())
        return FolderChoice::Unchanged;
    std::string& field = folderSetting(ctx.settings, index);
    if (isRoot(chosen)) {
        field.clear();
        showStatus(ctx, StatusDisplay::Label2, text::kRootRefused);
        return FolderChoice::Root;
    }
    if (!isStorableFolderPath(chosen)) {
        tell(ctx, text::kFolderNotStorable);
        return FolderChoice::Unstorable;
    }
    field = chosen;
    if (index == 4)
        SaveConfig(ctx);
    return FolderChoice::Set;
}

bool isSingleFolderName(const std::string& name) {
    // The std::string is built with length 2 so that NUL is searched for too; the bare literal
    // would end at its NUL.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::optional<std::string> CreateFolderClick(Context& ctx, const std::string& parent) {
    const std::optional<std::string> name =
        ctx.services.boxes.input({text::kNewFolderPrompt, text::kNewFolderTitle, {}});
    if (!name || name->empty())
        return std::nullopt;
    if (!isSingleFolderName(*name)) {
        tell(ctx, text::kFolderNameRefused);
        return parent;
    }
    const std::string path = (parent.ends_with('/') ? parent : parent + "/") + *name;
    if (::mkdir(path.c_str(), 0777) == 0)
        return path;
    // errno is saved before tell(), whose box could overwrite it.
    const int error = errno;
    tell(ctx, error == EEXIST ? std::string(text::kFolderExists)
                              : text::kFolderNotCreated + std::string(std::strerror(error)));
    return parent;
}

} // namespace orvex

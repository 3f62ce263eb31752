#include "core/base/datafolder.h"

#include "core/base/context.h"
#include "core/base/datafoldertexts.h"
#include "core/base/pathhelpers.h"
#include "platform/environment.h"
#include "platform/systeminfo.h"

#include <QCoreApplication>

namespace orvex {

void ReadEnvironmentFolder(Context& ctx, const std::string& name) {
    std::optional<std::string> value = findByPrefix(ctx.services.env, name);
    if (!value && (name == "ProgramFiles" || name == "ALLUSERSPROFILE"))
        value = standIn(ctx.services.env, name);
    if (!value)
        return;
    if (name == "ProgramFiles") {
        ctx.paths.ProgramFilesFolder = *value;
    } else if (name == "OS") {
        ctx.names.OSShortName = *value;
    } else if (name == "ALLUSERSPROFILE") {
        ctx.paths.AllUsersDataFolder = *value;
        ctx.names.OSShortName = ctx.services.sysInfo.osShortName();
        if (ctx.names.OSShortName == text::kWinXP)
            ctx.paths.AllUsersDataFolder += text::kXpAppData;
    }
}

void FindOutWhoAmI(Context& ctx) {
    ctx.names.AppTitle = text::kProductName;
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(QString::fromUtf8(text::kProductName));
}

std::string dataFolderPath(const Context& ctx) {
    return ctx.paths.AllUsersDataFolder + "/" + text::kCompanyName + "/" + text::kProductName + "/" + text::kBinFolder;
}

void createDataFolderLevels(const Context& ctx) {
    const std::string company = ctx.paths.AllUsersDataFolder + "/" + text::kCompanyName;
    const std::string product = company + "/" + text::kProductName;
    for (const std::string& level : {company, product, product + "/" + text::kBinFolder}) {
        if (!IsFolderPresent(level))
            CreateFolderIfMissing(level);
    }
}

StartupStatus CreateAppDataFolder(Context& ctx) {
    ReadEnvironmentFolder(ctx, "ProgramFiles");
    if (ctx.paths.ProgramFilesFolder.empty())
        return StartupStatus::EndSilently;
    createDataFolderLevels(ctx);
    return StartupStatus::Continue;
}

const char* programVersion() {
    return ORVEX_VERSION;
}

} // namespace orvex

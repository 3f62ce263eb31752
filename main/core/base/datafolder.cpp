#include "core/base/datafolder.h"

#include "core/base/context.h"
#include "platform/environment.h"
#include "core/base/pathhelpers.h"
#include "platform/systeminfo.h"
#include "core/base/datafoldertexts.h"

#include <QCoreApplication>

namespace orvex {

void ReadEnvironmentFolder(Context& ctx, const std::string& name) {
    std::optional<std::string> value = findByPrefix(ctx.env, name);
    if (!value && (name == "ProgramFiles" || name == "ALLUSERSPROFILE"))
        value = standIn(ctx.env, name);
    if (!value)
        return;
    if (name == "ProgramFiles") {
        ctx.ProgramFilesFolder = *value;
    } else if (name == "OS") {
        ctx.OSShortName = *value;
    } else if (name == "ALLUSERSPROFILE") {
        ctx.AllUsersDataFolder = *value;
        ctx.OSShortName = ctx.sysInfo.osShortName();
        if (ctx.OSShortName == text::kWinXP)
            ctx.AllUsersDataFolder += text::kXpAppData;
    }
}

void FindOutWhoAmI(Context& ctx) {
    ctx.ProductName = text::kProductName;
    ctx.AppTitle = ctx.ProductName;
    ctx.CompanyName = text::kCompanyName;
    ctx.ProgramFileName = text::kProgramFileName;
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(QString::fromStdString(ctx.ProductName));
}

std::string dataFolderPath(const Context& ctx) {
    return ctx.AllUsersDataFolder + "/" + text::kCompanyName + "/" + text::kProductName + "/" + text::kBinFolder;
}

void createDataFolderLevels(const Context& ctx) {
    const std::string company = ctx.AllUsersDataFolder + "/" + text::kCompanyName;
    const std::string product = company + "/" + text::kProductName;
    for (const std::string& level : {company, product, product + "/" + text::kBinFolder}) {
        if (!IsFolderPresent(level))
            CreateFolderIfMissing(level);
    }
}

StartupStatus CreateAppDataFolder(Context& ctx) {
    ReadEnvironmentFolder(ctx, "ProgramFiles");
    if (ctx.ProgramFilesFolder.empty())
        return StartupStatus::EndSilently;
    createDataFolderLevels(ctx);
    return StartupStatus::Continue;
}

const char* programVersion() { return ORVEX_VERSION; }

} // namespace orvex

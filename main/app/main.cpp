// Orvex: start-up until the main window exists.
#include "clock.h"
#include "context.h"
#include "datafolder.h"
#include "environment.h"
#include "launcher.h"
#include "messageboxes.h"
#include "pathhelpers.h"
#include "singleinstance.h"
#include "systeminfo.h"
#include "texts.h"

#include <QCoreApplication>

using namespace orvex;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    QtMessageBoxes boxes;
    SystemClock clock;
    SystemEnvironment env;
    LinuxSystemInfo sysInfo;
    QtProcessLauncher launcher;
    Context ctx(boxes, clock, env, sysInfo, launcher);

    SingleInstance instance;
    if (!instance.tryLock()) {
        const std::string opened = env.programFolder() + "/" + text::kOpenedMsgExe;
        if (IsFilePresent(opened))
            launcher.startDetached(opened);
        return 0;
    }

    ctx.FormLoading = true;
    ReadEnvironmentFolder(ctx, "ProgramFiles");
    ReadEnvironmentFolder(ctx, "ALLUSERSPROFILE");
    ctx.DataFolder = dataFolderPath(ctx);
    createDataFolderLevels(ctx);
    ReadEnvironmentFolder(ctx, "ProgramFiles");
    ReadEnvironmentFolder(ctx, "ALLUSERSPROFILE");
    FindOutWhoAmI(ctx);
    ctx.DataFolder = dataFolderPath(ctx);
    if (CreateAppDataFolder(ctx) == StartupStatus::EndSilently)
        return 0;
    return 0;
}

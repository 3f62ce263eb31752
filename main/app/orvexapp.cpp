#include "app/orvexapp.h"

#include "app/apptexts.h"
#include "core/base/context.h"
#include "core/base/datafolder.h"
#include "core/base/pathhelpers.h"
#include "core/config/daylog.h"
#include "core/files/leftovers.h"
#include "core/passwords/passwordstore.h"
#include "gui/main/frmmain.h"
#include "gui/passwords/passwordwindow.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/launcher.h"
#include "platform/qtmessageboxes.h"
#include "platform/registry.h"
#include "platform/singleinstance.h"
#include "platform/systeminfo.h"
#include "platform/tray.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvex {

namespace {

int signalPipe[2] = {-1, -1};

// The program holds passwords in memory; a core dump of it would put them on disk.
void disableCoreDumps() {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void onUnixSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

} // namespace

struct OrvexApp::Program {
    QtMessageBoxes boxes;
    SystemClock clock;
    SystemEnvironment env;
    LinuxSystemInfo sysInfo;
    QtProcessLauncher launcher;
    QtTrayIcon tray;
    UniqueFd dataFolder; // the data folder, checked; held for the whole run
    SingleInstance instance;
    Context ctx{boxes, clock, env, sysInfo, launcher};
    DayLog dayLog{ctx};
    FileRegistry registry{env};
    PasswordStore store{ctx};
    PasswordWindow passwords{ctx, store};
    std::unique_ptr<frmMain> window;
};

OrvexApp::OrvexApp() : program_(std::make_unique<Program>()) {}

OrvexApp::~OrvexApp() = default;

int OrvexApp::run() {
    disableCoreDumps();
    Program& p = *program_;

    // One Orvex per data folder: the lock lives in the data folder, so the folder is found and built (as
    // start-up builds it) before the lock is taken; nothing else runs before it. A second instance starts
    // "OpenedMsg.exe" and ends at once, touching nothing more.
    ReadEnvironmentFolder(p.ctx, "ProgramFiles");
    ReadEnvironmentFolder(p.ctx, "ALLUSERSPROFILE");
    p.ctx.paths.DataFolder = dataFolderPath(p.ctx);
    // The folders on the way must be the user's own, or no one else could swap the data folder for theirs;
    // from here on the folder that was checked is reached through its descriptor, not its path.
    const CheckedDataFolder checked = openDataFolder(p.ctx);
    if (checked.fd < 0) {
        std::fprintf(stderr, "%s%s: %s\n", checked.unsafe ? text::kDataFolderNotSafe : text::kDataFolderUnreachable,
                     checked.folder.c_str(), checked.reason.c_str());
        return 1;
    }
    p.dataFolder.reset(checked.fd);
    holdDataFolder(p.ctx, checked.fd);
    switch (p.instance.tryLock(dataFolderAccessPath(p.ctx))) {
    case SingleInstance::Result::Locked:
        break;
    case SingleInstance::Result::Held: {
        const std::string opened = p.env.programFolder() + "/" + text::kOpenedMsgExe;
        if (IsFilePresent(opened))
            p.launcher.startDetached(opened);
        std::fprintf(stderr, "%s\n", text::kAlreadyRunning);
        return 0;
    }
    case SingleInstance::Result::Unusable:
        std::fprintf(stderr, "Orvex cannot make sure that it runs only once: %s\n",
                     shownPath(p.ctx, p.instance.lastError()).c_str());
        return 1;
    }

    // Holding the lock, this is the only instance: its named temporaries go into the data folder's record.
    UseTemporaryRecordOf(dataFolderAccessPath(p.ctx));

    p.ctx.services.logWriter = &p.dayLog;
    p.window = std::make_unique<frmMain>(p.ctx, p.tray);
    p.boxes.setParent(p.window.get());
    frmMain& window = *p.window;
    window.connectCommands(p.registry, p.store, p.passwords);
    window.endProgram = [this] {
        // Lines the day's log could not take go to standard error, so none is lost.
        program_->dayLog.reportUnwritten();
        std::fflush(nullptr);
        program_->instance.release();
        // The program ends at once, wherever the exit came from (a pass or a box may be on the stack).
        ::_exit(0);
    };

    // Real exits from outside run the same exit steps.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(signalNotifier_, &QSocketNotifier::activated, this, &OrvexApp::onSignal);
        struct sigaction sa {};
        sa.sa_handler = onUnixSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(sig, &sa, nullptr);
    }
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        if (program_->window)
            program_->window->exitProgram();
    });

    if (window.Form_Load() == frmMain::LoadResult::EndSilently)
        return 0;
    // Holding the lock, this is the only instance: what a killed run left half-written is no one's.
    RemoveLeftoverTemporaries(p.ctx);
    return QApplication::exec();
}

void OrvexApp::onSignal() {
    char buf[16];
    [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], buf, sizeof buf);
    if (program_->window)
        program_->window->exitProgram();
}

} // namespace orvex

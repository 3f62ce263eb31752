#pragma once
// Puts the program together: the services, the context, the main window and the ways a real exit can
// arrive from outside (SIGTERM, SIGINT, SIGHUP, the desktop session ending).

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace orvex {

struct Context;
class frmMain;

class OrvexApp : public QObject {
    Q_OBJECT
public:
    OrvexApp();
    ~OrvexApp() override;

    // Runs start-up and the event loop; returns the exit code.
    int run();

private:
    void onSignal();

    // The objects one run is made of: the services, the context, the stores and the windows.
    struct Program;
    std::unique_ptr<Program> program_;
    QSocketNotifier* signalNotifier_ = nullptr;
};

} // namespace orvex

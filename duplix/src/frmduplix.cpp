// The progress window, the host that creates it where a window can be shown, and the entry point of the
// window module that carries them.

#include "frmduplix.h"

#include "texts.h"
#include "windowmodule.h"

#include "avi/animationcontrol.h"
#include "platform/pathtext.h"
#include "platform/twips.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace duplixor {

namespace {

using orvex::twipsToPixels;

// What the library lent the module when it opened it.
const detail::WindowServices* lent = nullptr;

frmDuplix::Waiter& waiter() {
    static frmDuplix::Waiter w;
    return w;
}

// Waits on a monotonic timer while the event loop runs; never spins.
void waitWithEvents(int seconds) {
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Widget> Widget* place(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
    return widget;
}

// A label that keeps its whole text but, when the text is wider than the label, shows it shortened in the
// middle: a long path keeps both of its ends in view. Its tool tip shows the whole text.
class PathLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
        painter.drawText(contentsRect(), static_cast<int>(alignment()), shown);
    }
};

QLabel* placeLabel(QWidget* parent, const char* name, const char* caption, int left, int top, int width, int height) {
    auto* label = place<PathLabel>(parent, name, left, top, width, height);
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromUtf8(caption));
    return label;
}

// True where the library may show a window: a widget application runs and this is its thread.
bool canShowWindows() {
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

class WindowHost final : public detail::ProgressHost {
public:
    detail::ProgressWindow* window() override {
        if (!canShowWindows())
            return nullptr;
        if (!window_)
            window_ = new frmDuplix;
        return window_;
    }

    void unload() override {
        if (!window_ || !canShowWindows())
            return;
        // From here on a use of the window loads a new one.
        QPointer<frmDuplix> unloading = std::exchange(window_, nullptr);
        unloading->Form_Unload();
    }

private:
    QPointer<frmDuplix> window_;
};

bool eventsCanRun() {
    return QAbstractEventDispatcher::instance() != nullptr;
}

void letEventsRun() {
    if (eventsCanRun())
        QCoreApplication::processEvents();
}

std::unique_ptr<detail::ProgressHost> makeHost() {
    return std::make_unique<WindowHost>();
}

} // namespace

frmDuplix::frmDuplix() {
    setObjectName(QStringLiteral("frmDuplix"));
    setWindowTitle(QString::fromUtf8(texts::kWindowCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(twipsToPixels(5595), twipsToPixels(2130));

    lblDuplixing = placeLabel(this, "lblDuplixing", texts::kDuplixingCaption, 150, 900, 4905, 225);
    lblFromTo = placeLabel(this, "lblFromTo", texts::kFromToCaption, 150, 1170, 4905, 225);
    cmdCancel = place<QPushButton>(this, "cmdCancel", 4560, 1530, 885, 315);
    cmdCancel->setText(QString::fromUtf8(texts::kCancelCaption));
    lblCountdown = placeLabel(this, "lblCountdown", texts::kCountdownCaption, 150, 1830, 3795, 225);
    prgProgress = place<QProgressBar>(this, "prgProgress", 120, 1530, 4305, 195);
    prgProgress->setTextVisible(false);
    aniCopy = place<AnimationControl>(this, "aniCopy", 150, 60, 4905, 735);
    setTabOrder(cmdCancel, prgProgress);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDuplix::cmdCancel_Click);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Form_Load();
}

frmDuplix::~frmDuplix() = default;

// The window goes when the copy is over; Cancel is the way to end a copy early.
void frmDuplix::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void frmDuplix::Form_Load() {
    lblCountdown->setText(QString());
    CancelCopy(false);
    // A clip that is missing or cannot be read leaves the control empty.
    if (aniCopy->Open(QString::fromStdString(lent->animationFile)))
        aniCopy->Play();
}

void frmDuplix::Form_Activate() {
    cmdCancel->setFocus();
    WaitSeconds(1);
}

void frmDuplix::Form_Unload() {
    WaitSeconds(1);
    unloaded_ = true;
    hide();
    if (running_ == 0)
        delete this;
}

bool frmDuplix::CancelCopy() const {
    return *lent->cancel;
}

void frmDuplix::CancelCopy(bool cancel) {
    *lent->cancel = cancel;
}

void frmDuplix::setCaptions(const std::string& duplixing, const std::string& fromTo) {
    for (const auto& [label, text] : {std::pair{lblDuplixing, orvex::pathToQString(duplixing)},
                                      std::pair{lblFromTo, orvex::pathToQString(fromTo)}}) {
        label->setText(text);
        label->setToolTip(text);
    }
}

void frmDuplix::restart(int32_t max) {
    prgProgress->setValue(0);
    prgProgress->setMinimum(0);
    prgProgress->setMaximum(max);
}

void frmDuplix::setValue(int32_t value) {
    prgProgress->setValue(value);
}

void frmDuplix::showWindow() {
    show();
    raise();
    activateWindow();
    Form_Activate();
}

void frmDuplix::setWaiter(Waiter w) {
    waiter() = std::move(w);
}

void frmDuplix::WaitSeconds(int seconds) {
    ++running_;
    if (waiter())
        waiter()(seconds);
    else
        waitWithEvents(seconds);
    leaveHandler(false);
}

void frmDuplix::cmdCancel_Click() {
    ++running_;
    lent->cancelClicked();
    leaveHandler(true);
}

// A window unloaded while one of its handlers ran goes once the last of them has ended: at once, or, from
// the slot of its own button, as soon as the button's event is over.
void frmDuplix::leaveHandler(bool inButtonSlot) {
    if (--running_ > 0 || !unloaded_)
        return;
    if (inButtonSlot)
        deleteLater();
    else
        delete this; // the last thing the handler does
}

} // namespace duplixor

const duplixor::detail::WindowModule* duplixWindowModule(const duplixor::detail::WindowServices* services) {
    static constexpr duplixor::detail::WindowModule module{&duplixor::makeHost, &duplixor::eventsCanRun,
                                                           &duplixor::letEventsRun};
    duplixor::lent = services;
    return &module;
}

#include "gui/about/frmabout.h"

#include "core/base/datafolder.h"
#include "core/base/datafoldertexts.h"
#include "core/base/pathhelpers.h"
#include "core/files/toolbox.h"
#include "gui/about/abouttexts.h"
#include "gui/widgets/windowfit.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/launcher.h"
#include "platform/qtmessageboxes.h"
#include "platform/registry.h"
#include "platform/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace orvex {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height) {
    auto* l = placeTwips(new QLabel(text, parent), name, left, top, width, height);
    // Plain text, so a title or company name is never read as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The services of a program that wires none of its own: the desktop's boxes, registry, launcher and
// clock, the product's name and the running executable's date.
struct DefaultAboutServices {
    QtMessageBoxes boxes;
    SystemEnvironment env;
    FileRegistry registry{env};
    QtProcessLauncher launcher;
    SystemClock clock;
    // services holds references to the members declared above it, which are built first. The
    // program date is read once, when the defaults are first constructed.
    AboutServices services{
        boxes, registry,           launcher,
        clock, text::kProductName, ArclabFileIOSystemToolbox().ToolboxFileDate(text::kProgramFileName)};
};

QPointer<frmAbout>& theBox() {
    // The guarded pointer turns null when the box deletes itself on close, and that is what lets
    // showAboutBox build a new one.
    static QPointer<frmAbout> box;
    return box;
}

} // namespace

frmAbout::frmAbout(const AboutServices& services, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), services_(services) {
    setObjectName(QString::fromLatin1(text::kAboutWindowName));
    // Closing deletes the widget, so services_ has to refer to something that outlives every box,
    // such as the static defaults.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twipsToPixels(5730), twipsToPixels(3210));

    auto* icon = placeTwips(new QLabel(this), "picIcon", 240, 240, 540, 540);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(twipsToPixels(480)));
    lblTitle_ = label(this, "lblTitle", {}, 1050, 240, 3885, 480);
    QFont big = lblTitle_->font();
    big.setBold(true);
    // The title is bold at one and a half times the label's default point size.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    lblTitle_->setFont(big);
    lblVersion_ = label(this, "lblVersion", {}, 1050, 780, 3885, 225);
    Label3_ = label(this, "Label3", {}, 1050, 1125, 3885, 225);
    label(this, "lblCompany", QString::fromUtf8(text::kCompanyName), 1050, 1410, 3885, 225);
    label(this, "lblDisclaimer", QString::fromUtf8(text::kAboutDateLabel), 255, 2025, 3000, 225);
    txtAppDate_ = placeTwips(new QLineEdit(this), "txtAppDate", 255, 2310, 3000, 315);
    txtAppDate_->setReadOnly(true);
    auto* cmdOK = placeTwips(new QPushButton(QString::fromUtf8(text::kAboutOk), this), "cmdOK", 4245, 2025, 1260, 345);
    cmdOK->setDefault(true);
    auto* cmdSysInfo =
        placeTwips(new QPushButton(QString::fromUtf8(text::kAboutSysInfo), this), "cmdSysInfo", 4260, 2475, 1245, 345);

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    // This fit covers the fixed captions; Form_Load fits again after it sets the variable texts.
    fitCaptions(this);
}

void frmAbout::Form_Load() {
    setWindowTitle(QString::fromUtf8(text::kAboutCaptionPrefix) + qs(services_.title));
    lblVersion_->setText(QString::fromUtf8(text::kAboutVersionPrefix) + QString::fromLatin1(programVersion()));
    lblTitle_->setText(qs(services_.title));
    Label3_->setText(QString::fromUtf8(text::kAboutCopyright) + QString::number(services_.clock.now().date().year()) +
                     QLatin1Char(' ') + QString::fromUtf8(text::kCompanyName));
    // An invalid date leaves the field empty rather than showing a placeholder.
    txtAppDate_->setText(services_.programDate.isValid() ? generalDateTime(services_.programDate) : QString());
    fitCaptions(this); // the texts set here are captions too
}

void frmAbout::cmdOK_Click() {
    close();
}

void frmAbout::cmdSysInfo_Click() {
    StartSysInfo();
}

void frmAbout::StartSysInfo() {
    const std::string root = kLocalMachine;
    std::string tool;
    // The first lookup's value is used as the tool's full path without checking that the file
    // exists.
    bool found = GetKeyValue(root, kMsInfoKey, kMsInfoPathValue, tool);
    // Reached only when the first lookup fails: the second value names a folder, the executable
    // name is appended to it, and the result must exist as a file.
    if (!found && GetKeyValue(root, kSharedToolsKey, kSharedToolsMsInfoValue, tool)) {
        tool += std::string("/") + kMsInfoExe;
        found = IsFilePresent(tool);
    }
    // A launch that fails ends at the same message as a tool that was not found.
    if (found && services_.launcher.startDetached(tool))
        return;
    services_.boxes.show({text::kSysInfoUnavailable, services_.title, Buttons::Ok, Answer::Ok, Icon::None});
}

bool frmAbout::GetKeyValue(const std::string& KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                           std::string& KeyVal) const {
    // The key path is the root, a backslash, then the key, for example kLocalMachine + "\\" +
    // kMsInfoKey.
    const std::optional<std::string> value = services_.registry.queryValue(KeyRoot + "\\" + KeyName, SubKeyRef);
    KeyVal = value.value_or(std::string());
    return value.has_value();
}

void showAboutBox(QWidget* owner) {
    QPointer<frmAbout>& box = theBox();
    if (!box) {
        static DefaultAboutServices defaults;
        box = new frmAbout(defaults.services, owner);
        // The static defaults outlive each box, so their message boxes are parented again to every
        // new box.
        defaults.boxes.setParent(box);
        box->Form_Load();
        if (owner)
            placeOnScreen(box, owner->geometry().center() - QPoint(box->width() / 2, box->height() / 2));
    }
    // These steps run for an existing box too, so a second call only brings that box forward.
    box->show();
    keepOnScreen(box);
    box->raise();
    box->activateWindow();
}

} // namespace orvex

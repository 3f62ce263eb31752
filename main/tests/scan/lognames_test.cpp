// A file name that is not UTF-8 in the texts that name a file: the status displays and the log show it the
// way the "Encryped:" line does, its stray bytes escaped (r\xE9sum\xE9.txt), whichever step names it.
#include "tests/scan/scanfixture.h"

#include "core/files/encryptstep.h"
#include "core/schedule/weeklydelete.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <functional>
#include <unistd.h>

using namespace orvex;
using namespace orvex::test;

namespace {

// The two status displays as the window's labels hold them: Unicode text, so the bytes of a name that is
// not UTF-8 do not come back as they went in.
struct LabelStatusView final : StatusView {
    void setLabel2(const std::string& t) override { label = QString::fromStdString(t); }
    std::string label2() const override { return label.toStdString(); }
    void setPanel1(const std::string& t) override {
        panel = QString::fromStdString(t);
        panelShown.push_back(panel1());
    }
    std::string panel1() const override { return panel.toStdString(); }
    QString label, panel;
    std::vector<std::string> panelShown; // every text panel 1 showed, in order
};

struct NamesInLines : ScanPassTest {
    NamesInLines() { ctx.services.view = &labels; }
    LabelStatusView labels;
    WeeklyDelete weekly{ctx, *pass, toolbox};
};

const std::string kName = "r\xE9sum\xE9.txt";
const std::string kEscaped = "r\\xE9sum\\xE9.txt";

} // namespace

TEST_F(NamesInLines, EveryTextNamingAFileEscapesANameThatIsNotUtf8) {
    const struct {
        const char* what;
        std::function<void()> run;
        std::string shown; // in panel 1, and logged after the date and time
    } cases[] = {
        {"a failed move into the done folder",
         [&] {
             addPlain(kName, "plain");
             EncryptFile(ctx, src + "/" + kName, password, dst, tmp / "no-such-done");
             // The file stays in the source folder, and its output goes again.
             EXPECT_FALSE(exists(dst + "/" + kName + ".enc"));
         },
         "File " + src + "/" + kEscaped + " did not move to done folder! No such file or directory."},
        {"a failed move into the reject folder",
         [&] {
             addPlain(kName, "plain");
             ctx.settings.RejectFolder = tmp / "no-such-reject";
             ctx.CurrentPassword = "p\xc3\xa4ss"; // outside ASCII: the encryption fails
             pass->timRun_Timer();
             EXPECT_EQ(view.lblLastfileProcessed, kEscaped);
             ctx.settings.RejectFolder = reject;
             ctx.CurrentPassword.clear();
         },
         "File " + src + "/" + kEscaped + " did not move to reject folder! No such file or directory."},
        {"a file whose name is taken in the reject folder",
         [&] {
             addPlain(kName, "plain");
             writeFile(reject + "/" + kName, "an older reject");
             ctx.CurrentPassword = "p\xc3\xa4ss";
             pass->timRun_Timer();
             ctx.CurrentPassword.clear();
         },
         "File " + src + "/" + kEscaped + " File exists rename file to 20260314 093000_" + kEscaped},
        {"the weekly delete",
         [&] {
             const std::string old = done + "/old-\xFF.bin";
             writeFile(old, "old");
             clock.set(QDateTime::currentDateTime().addDays(10)); // a file is dated by its birth
             ctx.settings.DeleteAgeDays = 7;
             weekly.mnDeleteDone_Click();
         },
         "Executing Weekly Delete ...Deleting File: " + done + "/old-\\xFF.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        markLog();
        c.run();
        EXPECT_TRUE(wasLogged(c.shown)) << ::testing::PrintToString(logged());
        EXPECT_NE(std::find(labels.panelShown.begin(), labels.panelShown.end(), c.shown), labels.panelShown.end());
        for (const std::string& line : logged())
            EXPECT_EQ(QString::fromStdString(line).toStdString(), line) << "a byte that is not UTF-8: " << line;
    }
}

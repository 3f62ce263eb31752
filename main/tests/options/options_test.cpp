// The option commands: questions, answers, check marks and the settings line each one leaves.
#include "core/base/datafoldertexts.h"
#include "core/config/settingsfile.h"
#include "core/options/options.h"
#include "core/options/optiontexts.h"
#include "platform/registry.h"
#include "tests/options/optionsfixture.h"

#include <functional>

using namespace orvex;
using namespace orvex::test;

namespace {

// Gives every option test the same four folders and scan interval, a fake view whose check marks
// and editor text are plain fields, and a file-based registry, so each test reads the result back
// from the view, the record and the settings file on disk.
class OptionCommandsTest : public OptionsFixture {
protected:
    // The folders appear inside the overwrite question and in the expected settings lines; the
    // editor holds 1 and the interval 65535, which is 1 × 65535, the same product the interval
    // tests show the commands derive from the editor.
    OptionCommandsTest() {
        ctx.settings.SourceFolder = "/srv/in";
        ctx.settings.DestinationFolder = "/srv/out";
        ctx.settings.DoneFolder = "/srv/done";
        ctx.settings.RejectFolder = "/srv/reject";
        ctx.settings.ScanInterval = 65535;
        view.editor = "1";
    }

    // A menu item flips its own check mark, then its handler runs with the mark as it was.
    void click(OptionMark item) {
        // The handler gets the state from before the click, so it knows which way the user turned
        // the option; a handler that refuses must set the mark back itself. Example: overwrite is
        // off and the answer is No, so the mark goes on here, the handler gets false, asks, and
        // leaves the mark off.
        const bool before = view.isChecked(item);
        view.setChecked(item, !before);
        switch (item) {
        case OptionMark::mnuStartOnLoad:
            commands.mnuStartOnLoad_Click(before);
            break;
        case OptionMark::mnmax:
            commands.mnmax_Click(before);
            break;
        case OptionMark::mnOW:
            commands.mnOW_Click(before);
            break;
        case OptionMark::mnLogOffOn:
            commands.mnLogOffOn_Click(before);
            break;
        }
    }

    // Marks and record agree, as start-up leaves them.
    void setStartOptions(bool runAtStartup, bool runNormal) {
        // Only the record and the marks change here and nothing is saved, so a later empty
        // settings file means the command under test saved nothing.
        ctx.settings.RunAtStartup = runAtStartup;
        ctx.settings.RunNormalAtStartup = runNormal;
        view.setChecked(OptionMark::mnuStartOnLoad, runAtStartup);
        view.setChecked(OptionMark::mnmax, runNormal);
    }

    MessageBoxRequest yesNo(const std::string& text, const std::string& title) const {
        return {text, title, Buttons::YesNo, Answer::Yes, Icon::None};
    }
    MessageBoxRequest ok(const std::string& text) const {
        // Plain notices carry the product name as their title, while questions carry their own
        // title.
        return {text, text::kProductName, Buttons::Ok, Answer::Ok, Icon::None};
    }
    // Every field is checked with EXPECT rather than ASSERT, so one call reports all the fields
    // that differ.
    static void expectBox(const MessageBoxRequest& shown, const MessageBoxRequest& expected) {
        EXPECT_EQ(shown.text, expected.text);
        EXPECT_EQ(shown.title, expected.title);
        EXPECT_EQ(shown.buttons, expected.buttons);
        EXPECT_EQ(shown.defaultButton, expected.defaultButton);
        EXPECT_EQ(shown.icon, expected.icon);
    }

    // Declared before commands because members are built in declaration order, and commands is
    // constructed from view and registry.
    FakeOptionsView view;
    FileRegistry registry{env};
    OptionCommands commands{ctx, view, registry};
};

TEST_F(OptionCommandsTest, OverwriteAsksBeforeTurningOnAndSavesOnlyOnYes) {
    const std::string question =
        " Are you sure you want to overwrite existing files?\r\n\r\nIf a previous encrypted file exists in the "
        "folder /srv/out\r\nit will be overwritten\r\n\r\nand if the orginal file exists in the folder "
        "/srv/done\r\nit will be overwritten!";

    // Answers are queued before the click and are used in the order the questions are shown.
    boxes.answer(Answer::No);
    click(OptionMark::mnOW);
    ASSERT_EQ(boxes.shown.size(), 1u); // no further message
    expectBox(boxes.shown[0], yesNo(question, "File Overwrite Options"));
    EXPECT_FALSE(view.isChecked(OptionMark::mnOW));
    EXPECT_FALSE(ctx.settings.OverwriteFiles);
    // An empty string means the settings file was never written.
    EXPECT_EQ(settingsFile(), ""); // nothing saved

    boxes.clear();
    boxes.answer(Answer::Yes);
    click(OptionMark::mnOW);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(view.isChecked(OptionMark::mnOW));
    EXPECT_TRUE(ctx.settings.OverwriteFiles);
    // The fourteenth field is #TRUE# here and #FALSE# in the other literal lines, so it carries
    // OverwriteFiles; 65535 is the scan interval set by the constructor.
    EXPECT_EQ(settingsFile(), "\"/srv/in\",#FALSE#,\"/srv/out\",\"/srv/done\",#FALSE#,65535,0,0,0,\"\",0,#FALSE#,"
                              "\"/srv/reject\",#TRUE#,#FALSE#\r\n");

    boxes.clear();
    click(OptionMark::mnOW); // off: no question
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(view.isChecked(OptionMark::mnOW));
    EXPECT_FALSE(ctx.settings.OverwriteFiles);
    // lineOf renders the record as it is now, so this checks that the save happened after the flag
    // was cleared.
    EXPECT_EQ(settingsFile(), lineOf(ctx.settings));
}

TEST_F(OptionCommandsTest, TurningLoggingOffWritesItsLineToTheDayFileBeforeLoggingStops) {
    boxes.answer(Answer::Yes);
    click(OptionMark::mnLogOffOn);
    ASSERT_EQ(boxes.shown.size(), 1u);
    expectBox(boxes.shown[0], yesNo(text::kLoggingOffQuestion, "Logging Options"));
    EXPECT_EQ(boxes.shown[0].text, "If logging is turned off entries in the Activies Log will stop logging and "
                                   "events will not be captured. Is this OK?");
    EXPECT_TRUE(view.isChecked(OptionMark::mnLogOffOn));
    EXPECT_TRUE(ctx.settings.LoggingOff);
    // One write goes through the log writer even though logging is being turned off, so the event
    // is still recorded.
    EXPECT_EQ(logWriter.writes, 1);
    // The time stamp comes from the fixture's fixed clock.
    EXPECT_EQ(logWriter.lastLineWritten, "2026-03-14 09:30:00 User Turned off Logging");
    EXPECT_EQ(settingsFile(), lineOf(ctx.settings));
    // The last field of the line carries LoggingOff.
    EXPECT_NE(settingsFile().find(",#TRUE#\r\n"), std::string::npos);

    boxes.clear();
    click(OptionMark::mnLogOffOn); // back on: no question
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(view.isChecked(OptionMark::mnLogOffOn));
    EXPECT_FALSE(ctx.settings.LoggingOff);
    // Turning logging back on asks nothing but still writes a line, which makes two writes in all.
    EXPECT_EQ(logWriter.writes, 2);
    EXPECT_EQ(logWriter.lastLineWritten, "2026-03-14 09:30:00 User Turned on Logging");
    EXPECT_EQ(settingsFile(), lineOf(ctx.settings));
}

TEST_F(OptionCommandsTest, KeepingLoggingOnSaysSoAndSavesNothing) {
    boxes.answer(Answer::No);
    click(OptionMark::mnLogOffOn);
    // The question is the first box and the refusal notice the second.
    ASSERT_EQ(boxes.shown.size(), 2u);
    expectBox(boxes.shown[1], ok("Ok then this program will keep logging."));
    EXPECT_FALSE(view.isChecked(OptionMark::mnLogOffOn));
    EXPECT_FALSE(ctx.settings.LoggingOff);
    EXPECT_EQ(logWriter.writes, 0);
    EXPECT_TRUE(ctx.runLog.lines().empty());
    EXPECT_EQ(settingsFile(), "");
}

TEST_F(OptionCommandsTest, IncludeSubfoldersFollowsTheCheckBox) {
    // The handler reads the box from the view rather than taking an argument, so the test sets the
    // field first.
    view.checkBox = true;
    commands.chkActivateSF_Click();
    EXPECT_TRUE(ctx.settings.IncludeSubfolders);
    // Only the second field has changed, so that field carries IncludeSubfolders.
    EXPECT_EQ(settingsFile(), "\"/srv/in\",#TRUE#,\"/srv/out\",\"/srv/done\",#FALSE#,65535,0,0,0,\"\",0,#FALSE#,"
                              "\"/srv/reject\",#FALSE#,#FALSE#\r\n");
    view.checkBox = false;
    commands.chkActivateSF_Click();
    EXPECT_FALSE(ctx.settings.IncludeSubfolders);
    EXPECT_EQ(settingsFile(), lineOf(ctx.settings));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(OptionCommandsTest, WhileTheFormLoadsNoOptionCommandChangesAnything) {
    setStartOptions(true, true);
    view.setChecked(OptionMark::mnOW, true);
    view.setChecked(OptionMark::mnLogOffOn, false);
    ctx.settings.OverwriteFiles = true;
    // These copies of the record and the marks, taken before loading is flagged, are what
    // everything must match afterwards.
    const Settings before = ctx.settings;
    const auto marksBefore = view.marks;
    // Set last, after the marks and the record are arranged, so only the commands below run while
    // loading.
    ctx.flags.FormLoading = true;

    view.checkBox = true;
    commands.chkActivateSF_Click();
    for (OptionMark item : {OptionMark::mnuStartOnLoad, OptionMark::mnmax, OptionMark::mnOW, OptionMark::mnLogOffOn})
        click(item);

    EXPECT_EQ(ctx.settings, before);
    EXPECT_EQ(view.marks, marksBefore); // each flipped mark was put back
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(settingsFile(), "");
    // Neither window action runs, not even for the run-normal item.
    EXPECT_EQ(view.restores + view.minimizes, 0);
    EXPECT_EQ(logWriter.writes, 0);
}

TEST_F(OptionCommandsTest, TurningOnTheStartOptionsAsksNothing) {
    setStartOptions(false, false);
    // With both options off, turning either one on depends on no other option, so nothing is
    // asked.
    click(OptionMark::mnuStartOnLoad);
    EXPECT_TRUE(view.isChecked(OptionMark::mnuStartOnLoad));
    EXPECT_TRUE(ctx.settings.RunAtStartup);
    EXPECT_EQ(settingsFile(), lineOf(ctx.settings));

    // Turning run-normal on restores the window at once as well as saving.
    click(OptionMark::mnmax);
    EXPECT_TRUE(view.isChecked(OptionMark::mnmax));
    EXPECT_TRUE(ctx.settings.RunNormalAtStartup);
    EXPECT_EQ(view.restores, 1); // the window is restored
    EXPECT_EQ(settingsFile(), lineOf(ctx.settings));
    EXPECT_TRUE(boxes.shown.empty());
}

// Clicking the run-normal item while it is on turns it off, which means running minimised; that
// needs the start-and-run option, so two questions come in order.
TEST_F(OptionCommandsTest, RunMinimisedNeedsStartAndRunAndOffersToTurnItOn) {
    setStartOptions(false, true);
    boxes.answer(Answer::Yes); // check "Start and Run Continually"
    boxes.answer(Answer::Yes); // run minimised now
    click(OptionMark::mnmax);

    ASSERT_EQ(boxes.shown.size(), 2u);
    expectBox(boxes.shown[0], yesNo("Menu option 'Start Up Options - Start and Run Continually at program Start Up' "
                                    "is not checked.\r\nThis option must be checked in order to run minimized."
                                    "\r\n\r\nWould you like to check this option?",
                                    "Running Options"));
    expectBox(boxes.shown[1], yesNo("Would you like to run minimized now?", "Running Options"));
    EXPECT_TRUE(view.isChecked(OptionMark::mnuStartOnLoad));
    EXPECT_FALSE(view.isChecked(OptionMark::mnmax));
    EXPECT_TRUE(ctx.settings.RunAtStartup);
    EXPECT_FALSE(ctx.settings.RunNormalAtStartup);
    EXPECT_EQ(view.minimizes, 1);
    EXPECT_EQ(view.restores, 0);
    // Start-and-run goes on and run-normal goes off in one save, so the twelfth field is #TRUE#
    // and the fifth is #FALSE#.
    EXPECT_EQ(settingsFile(), "\"/srv/in\",#FALSE#,\"/srv/out\",\"/srv/done\",#FALSE#,65535,0,0,0,\"\",0,#TRUE#,"
                              "\"/srv/reject\",#FALSE#,#FALSE#\r\n");
}

TEST_F(OptionCommandsTest, RunMinimisedWithStartAndRunOnOnlyAsksWhetherToMinimiseNow) {
    setStartOptions(true, true);
    // Only the minimise-now question is asked; No keeps the window as it is, but run-normal still
    // goes off and is saved.
    boxes.answer(Answer::No);
    click(OptionMark::mnmax);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, text::kRunMinimizedNow);
    EXPECT_FALSE(view.isChecked(OptionMark::mnmax));
    EXPECT_FALSE(ctx.settings.RunNormalAtStartup);
    EXPECT_EQ(view.minimizes, 0);
    EXPECT_EQ(settingsFile(), lineOf(ctx.settings));
}

// Turning start-and-run off needs run-normal on; one Yes turns run-normal on, restores the window
// and turns start-and-run off.
TEST_F(OptionCommandsTest, StopRunningContinuallyNeedsRunNormalAndOffersToTurnItOn) {
    setStartOptions(true, false);
    boxes.answer(Answer::Yes);
    click(OptionMark::mnuStartOnLoad);

    ASSERT_EQ(boxes.shown.size(), 1u);
    expectBox(boxes.shown[0],
              yesNo("Menu option 'Start Up Options - Run Normal (Not Minimized) at Start Up' is not checked.\r\nThis "
                    "option can not be unchecked (i.e. Does NOT run continuously) until Menu option \r\n'Start Up "
                    "Options - Run Normal (Not Minimized) at Start Up (i.e. Does NOT Run minimized') is checked."
                    "\r\n\r\nWould you like to check this option now?\r\nIf so the program will run NOT minimized "
                    "and NOT continuously at start up",
                    "Running Options"));
    EXPECT_TRUE(view.isChecked(OptionMark::mnmax));
    EXPECT_FALSE(view.isChecked(OptionMark::mnuStartOnLoad));
    EXPECT_TRUE(ctx.settings.RunNormalAtStartup);
    EXPECT_FALSE(ctx.settings.RunAtStartup);
    EXPECT_EQ(view.restores, 1);
    // The fifth field is #TRUE# for run-normal and the twelfth #FALSE# for start-and-run, the
    // mirror of the minimised case.
    EXPECT_EQ(settingsFile(), "\"/srv/in\",#FALSE#,\"/srv/out\",\"/srv/done\",#TRUE#,65535,0,0,0,\"\",0,#FALSE#,"
                              "\"/srv/reject\",#FALSE#,#FALSE#\r\n");
}

// Each start-up option needs the other one on; refusing to turn it on keeps both options, the window and
// the settings file as they were, and says so.
TEST_F(OptionCommandsTest, RefusingTheOtherStartUpOptionChangesNothing) {
    // Each case starts with one option off and clicks the other one, which is on, so turning it
    // off needs the one that is off.
    struct Case {
        bool startOnLoad, runNormal;
        OptionMark clicked;
        std::string refusal;
    };
    const Case cases[] = {
        {false, true, OptionMark::mnmax, "Ok then this program will not run minimized at start up."},
        {true, false, OptionMark::mnuStartOnLoad,
         "Ok then this program will run minimized and continuously at start up."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // Only the boxes are cleared for each case, not the window counters or the settings file,
        // so zero and empty at the second case prove that neither case changed them.
        boxes.clear();
        setStartOptions(c.startOnLoad, c.runNormal);
        boxes.answer(Answer::No);
        click(c.clicked);
        ASSERT_EQ(boxes.shown.size(), 2u);
        expectBox(boxes.shown[1], ok(c.refusal));
        EXPECT_EQ(view.isChecked(OptionMark::mnuStartOnLoad), c.startOnLoad);
        EXPECT_EQ(view.isChecked(OptionMark::mnmax), c.runNormal);
        EXPECT_EQ(ctx.settings.RunAtStartup, c.startOnLoad);
        EXPECT_EQ(ctx.settings.RunNormalAtStartup, c.runNormal);
        EXPECT_EQ(view.minimizes, 0);
        EXPECT_EQ(view.restores, 0);
        EXPECT_EQ(settingsFile(), "");
    }
}

TEST_F(OptionCommandsTest, WithRunNormalOnStartAndRunGoesOffWithoutAQuestion) {
    // With both options on, start-and-run can go off with nothing to ask, and the change is saved.
    setStartOptions(true, true);
    boxes.clear();
    click(OptionMark::mnuStartOnLoad);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(ctx.settings.RunAtStartup);
    EXPECT_EQ(settingsFile(), lineOf(ctx.settings));
}

// There is one row for each text typed: shown is what the editor holds afterwards, and interval is
// the value found both in the record and in the scan timer.
struct IntervalCase {
    std::string typed;
    std::string shown;
    int32_t interval; // -1: left as it was
};

TEST_F(OptionCommandsTest, IntervalTypedIntoTheEditor) {
    // The interval is the typed whole number times 65535, so 2 gives 131070 and 12 gives 786420;
    // 32768 gives 2147450880, while 32769 would give 2147516415, above the int32_t maximum of
    // 2147483647, so 32768 is used instead.
    const IntervalCase cases[] = {
        {"1", "1", 65535},
        {"2", "2", 131070},
        {"32768", "32768", 2147450880},
        {"32769", "32768", 2147450880},   // would overflow: the largest that fits
        {"1572839", "32768", 2147450880}, // likewise
        {"1572840", "1", -1},             // not accepted
        {"abc", "1", 65535},              // no number reads as 0, below the least
        {"0", "1", 65535},
        {"-5", "1", 65535},
        {"", "1", 65535},
        {"12abc", "12", 786420}, // the leading number
        {" 7", "7", 458745},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from 4 × 65535 = 262140, which no row produces, so an unchanged
        // interval can be told apart.
        ctx.settings.ScanInterval = 4 * 65535;
        view.intervals.clear();
        view.editor = c.typed;
        commands.ApplyIntervalOnKey();
        EXPECT_EQ(view.editor, c.shown);
        const int32_t expected = c.interval < 0 ? 4 * 65535 : c.interval;
        EXPECT_EQ(ctx.settings.ScanInterval, expected);
        // A rejected entry gives nothing to the timer, and an accepted one gives exactly one
        // value.
        EXPECT_EQ(view.intervals, c.interval < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.interval});
        // For the rejected row the file would still hold the previous row's 2147450880, which
        // differs from the reset record, so this also requires a save when the number is refused.
        EXPECT_EQ(settingsFile(), lineOf(ctx.settings));
    }
    // The mouse path applies the editor the same way: 3 × 65535 = 196605.
    view.editor = "3";
    commands.ApplyIntervalOnMouse();
    EXPECT_EQ(ctx.settings.ScanInterval, 196605);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(OptionCommandsTest, IntervalSpinButton) {
    struct SpinCase {
        std::string from;
        int direction;
        std::string shown;
        int32_t interval;
    };
    // Direction 0 steps up and 1 steps down from the editor's number; the result is then held to
    // the same range as typed input.
    const SpinCase cases[] = {
        {"1", 1, "1", 65535},              // down from 1 stays 1
        {"2", 1, "1", 65535},              // down
        {"2", 0, "3", 196605},             // up
        {"32768", 0, "32768", 2147450880}, // up stops at the largest that fits
        {"1572839", 0, "1", -1},           // up to 1572840: back to 1, interval unchanged
        {"abc", 0, "1", 65535},            // 0 + 1
        {"0", 1, "1", 65535},              // nothing to take away, then raised to 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + (c.direction == 0 ? " up" : " down"));
        // Each case starts from 9 × 65535, so the rejected step shows the interval left as it was.
        ctx.settings.ScanInterval = 9 * 65535;
        view.editor = c.from;
        commands.SpinInterval(c.direction);
        EXPECT_EQ(view.editor, c.shown);
        EXPECT_EQ(ctx.settings.ScanInterval, c.interval < 0 ? 9 * 65535 : c.interval);
        EXPECT_EQ(settingsFile(), lineOf(ctx.settings));
    }
}

// Unlike the menu commands, the interval editor still applies while the form is loading.
TEST_F(OptionCommandsTest, IntervalEditorIgnoresFormLoading) {
    ctx.flags.FormLoading = true;
    view.editor = "2";
    commands.ApplyIntervalOnKey();
    EXPECT_EQ(ctx.settings.ScanInterval, 131070);
}

// leadingNumber reads optional spaces, a sign and a decimal number from the front of the text and
// gives 0 when none is there; intervalText writes a value with no trailing zeros.
TEST(IntervalNumbers, LeadingNumberAndText) {
    EXPECT_EQ(leadingNumber("15"), 15);
    EXPECT_EQ(leadingNumber("  +4x"), 4);
    EXPECT_EQ(leadingNumber("-3"), -3);
    EXPECT_EQ(leadingNumber("1.5min"), 1.5);
    EXPECT_EQ(leadingNumber(".5"), 0.5);
    EXPECT_EQ(leadingNumber("x1"), 0);
    EXPECT_EQ(leadingNumber("-"), 0);
    EXPECT_EQ(intervalText(3), "3");
    EXPECT_EQ(intervalText(1572840), "1572840");
    EXPECT_EQ(intervalText(1.5), "1.5");
}

// ---- Start at login ----

class StartAtLoginTest : public OptionCommandsTest {
protected:
    // The entry is looked up under the temporary $XDG_CONFIG_HOME set by the fixture.
    std::string entry() const { return config + "/autostart/Varn-Orvex.desktop"; }
};

// Adding writes both the desktop entry and a registry value for the program folder set by the
// fixture; removing deletes the entry.
TEST_F(StartAtLoginTest, AddWritesTheAutostartEntryAndRemoveDeletesIt) {
    commands.mnAddtoStartup_Click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    expectBox(boxes.shown[0], ok("Orvex Now Added to Start UP.  On the next boot Orvex will be take affect."));
    EXPECT_EQ(readFile(entry()),
              "[Desktop Entry]\nType=Application\nName=Varn-Orvex\nExec=\"" + tmp.path() + "/program/Orvex\"\n");
    EXPECT_EQ(registry.queryValue(kRunKey, "Varn-Orvex"), tmp.path() + "/program/Orvex");

    commands.mnuRemoveFromStartup_Click();
    ASSERT_EQ(boxes.shown.size(), 2u);
    expectBox(boxes.shown[1], ok("Orvex is Now Removed Start UP. "));
    EXPECT_FALSE(exists(entry()));

    // Nothing left to remove: the program is not started at login, which is what was asked.
    commands.mnuRemoveFromStartup_Click();
    EXPECT_EQ(boxes.shown.back().text, text::kRemovedFromStartup);
    EXPECT_EQ(settingsFile(), ""); // the settings file is not touched
}

TEST_F(StartAtLoginTest, AnAwkwardProgramFolderIsQuotedAndEscaped) {
    env.setProgramFolder("/opt/my \"odd\" $HOME %d `x` back\\slash");
    commands.mnAddtoStartup_Click();
    // Inside Exec, each double quote, dollar sign and backquote gets two backslashes before it,
    // each backslash becomes four and % becomes %%, all within one pair of quotes; the registry
    // value keeps the path as given.
    EXPECT_EQ(readFile(entry()),
              "[Desktop Entry]\nType=Application\nName=Varn-Orvex\n"
              "Exec=\"/opt/my \\\\\"odd\\\\\" \\\\$HOME %%d \\\\`x\\\\` back\\\\\\\\slash/Orvex\"\n");
    EXPECT_EQ(registry.queryValue(kRunKey, "Varn-Orvex"), "/opt/my \"odd\" $HOME %d `x` back\\slash/Orvex");
}

TEST_F(StartAtLoginTest, DuringAPassBothCommandsAreRefused) {
    commands.mnAddtoStartup_Click(); // an entry exists
    ctx.flags.InPass = true;
    boxes.clear();
    // The program folder is changed so that a rewritten value would differ; the unchanged value at
    // the end shows that add did not rewrite it and remove did not delete it.
    env.setProgramFolder("/elsewhere");
    commands.mnAddtoStartup_Click();
    commands.mnuRemoveFromStartup_Click();
    // Both commands show this same notice.
    const std::string refusal = "Please confirm file change notification by closing the PopUp at the bottom left"
                                "\r\nhand corner of your screen, by clicking the X to close.\r\nThen try here again!";
    ASSERT_EQ(boxes.shown.size(), 2u);
    expectBox(boxes.shown[0], ok(refusal));
    expectBox(boxes.shown[1], ok(refusal));
    EXPECT_EQ(registry.queryValue(kRunKey, "Varn-Orvex"), tmp.path() + "/program/Orvex"); // unchanged
}

TEST_F(StartAtLoginTest, AFailureIsReportedAsOne) {
    makeDir(config);
    // A plain file where the autostart folder belongs makes both adding and removing fail and say
    // so.
    writeFile(config + "/autostart", "a file where the autostart folder should be");
    commands.mnAddtoStartup_Click();
    commands.mnuRemoveFromStartup_Click();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Orvex could NOT be added to Start UP.");
    EXPECT_EQ(boxes.shown[1].text, "Orvex could NOT be removed from Start UP.");
}

} // namespace

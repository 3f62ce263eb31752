/*
 * The option handlers read the check mark as it was before the click, then set the mark and the
 * setting themselves and save the settings record. The two start-up options are coupled: clearing
 * one that needs the other first offers to set that other through its own handler, called with a
 * false mark. The interval editor's text goes through leadingNumber, is clamped, and is written
 * back through intervalText before the scan interval in milliseconds reaches the settings and the
 * timer.
 */
#include "core/options/options.h"

#include "core/base/context.h"
#include "core/base/runlog.h"
#include "core/config/settingsfile.h"
#include "core/options/optiontexts.h"
#include "core/options/startup.h"
#include "platform/messageboxes.h"

#include <charconv>
#include <cmath>

namespace orvex {

// A trace: "  12.5abc" skips two blanks, reads "12", the dot and "5" for three digits, and
// from_chars parses "12.5". A text such as "-", "." or "abc" has no digits and gives 0.
double leadingNumber(const std::string& text) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos)
        return 0;
    const size_t start = i;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    const size_t digitsFrom = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    size_t digits = i - digitsFrom;
    if (i < text.size() && text[i] == '.') {
        const size_t fractionFrom = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        digits += i - fractionFrom;
    }
    // A sign or dot without digits would leave from_chars nothing to parse, so it returns 0
    // instead.
    if (digits == 0)
        return 0;
    // from_chars takes no leading "+"; it reads the sign, digits and fraction independently of the locale.
    const char* first = text.data() + start + (text[start] == '+' ? 1 : 0);
    double value = 0;
    std::from_chars(first, text.data() + i, value);
    return value;
}

// Whole numbers print without a fraction, so 12.0 gives "12". The 1e15 bound keeps the cast to
// long long in range. Other values use to_chars' shortest form, so 2.5 gives "2.5".
std::string intervalText(double n) {
    if (std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 1e15)
        return std::to_string(static_cast<long long>(n));
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, result.ptr);
}

bool OptionCommands::ask(const std::string& question, const std::string& title) {
    return ctx_.services.boxes.show({question, title, Buttons::YesNo, Answer::Yes, Icon::None}) == Answer::Yes;
}

void OptionCommands::tell(const std::string& message) {
    ctx_.services.boxes.show({message, ctx_.names.AppTitle, Buttons::Ok, Answer::Ok, Icon::None});
}

void OptionCommands::chkActivateSF_Click() {
    if (ctx_.flags.FormLoading)
        return;
    ctx_.settings.IncludeSubfolders = view_.chkActivateSF();
    SaveConfig(ctx_);
}

void OptionCommands::mnuStartOnLoad_Click(bool wasChecked) {
    if (ctx_.flags.FormLoading) {
        view_.setChecked(OptionMark::mnuStartOnLoad, wasChecked);
        return;
    }
    // A click on an unchecked item only turns the option on; the coupling applies only when it is
    // turned off.
    if (!wasChecked) {
        view_.setChecked(OptionMark::mnuStartOnLoad, true);
        ctx_.settings.RunAtStartup = true;
        SaveConfig(ctx_);
        return;
    }
    // Starting hidden in the tray is only allowed together with scanning at once.
    if (!ctx_.settings.RunNormalAtStartup) {
        if (!ask(text::kRunNormalNotChecked, text::kRunningOptionsTitle)) {
            view_.setChecked(OptionMark::mnuStartOnLoad, true);
            tell(text::kWillRunMinimizedAndContinuously);
            return;
        }
        // With a false mark, mnmax_Click takes its turn-on branch and returns before its own
        // coupling check, so the two handlers do not call each other in a loop.
        mnmax_Click(false);
    }
    view_.setChecked(OptionMark::mnuStartOnLoad, false);
    ctx_.settings.RunAtStartup = false;
    SaveConfig(ctx_);
}

void OptionCommands::mnmax_Click(bool wasChecked) {
    if (ctx_.flags.FormLoading) {
        view_.setChecked(OptionMark::mnmax, wasChecked);
        return;
    }
    if (!wasChecked) {
        view_.setChecked(OptionMark::mnmax, true);
        ctx_.settings.RunNormalAtStartup = true;
        SaveConfig(ctx_);
        view_.restoreWindow();
        return;
    }
    // This reads the start-on-load menu mark, not the RunAtStartup setting.
    if (!view_.isChecked(OptionMark::mnuStartOnLoad)) {
        if (!ask(text::kStartOnLoadNotChecked, text::kRunningOptionsTitle)) {
            view_.setChecked(OptionMark::mnmax, true);
            tell(text::kWillNotRunMinimized);
            return;
        }
        mnuStartOnLoad_Click(false);
    }
    view_.setChecked(OptionMark::mnmax, false);
    ctx_.settings.RunNormalAtStartup = false;
    // The minimise question comes before the save, and the save happens whatever the answer.
    if (ask(text::kRunMinimizedNow, text::kRunningOptionsTitle))
        view_.minimizeToTray();
    SaveConfig(ctx_);
}

void OptionCommands::mnOW_Click(bool wasChecked) {
    if (ctx_.flags.FormLoading) {
        view_.setChecked(OptionMark::mnOW, wasChecked);
        return;
    }
    if (wasChecked) {
        view_.setChecked(OptionMark::mnOW, false);
        ctx_.settings.OverwriteFiles = false;
        SaveConfig(ctx_);
        return;
    }
    const std::string question = text::kOverwriteAskStart + ctx_.settings.DestinationFolder +
                                 text::kOverwriteAskMiddle + ctx_.settings.DoneFolder + text::kOverwriteAskEnd;
    // A No leaves overwriting off and saves nothing.
    if (!ask(question, text::kOverwriteOptionsTitle)) {
        view_.setChecked(OptionMark::mnOW, false);
        return;
    }
    view_.setChecked(OptionMark::mnOW, true);
    ctx_.settings.OverwriteFiles = true;
    SaveConfig(ctx_);
}

void OptionCommands::mnLogOffOn_Click(bool wasChecked) {
    if (ctx_.flags.FormLoading) {
        view_.setChecked(OptionMark::mnLogOffOn, wasChecked);
        return;
    }
    // A mark that was checked means logging was off, so this click turns logging back on.
    if (wasChecked) {
        view_.setChecked(OptionMark::mnLogOffOn, false);
        ctx_.settings.LoggingOff = false;
        statusLine(ctx_, StatusDisplay::None, text::kUserTurnedOnLogging);
        if (ctx_.services.logWriter)
            ctx_.services.logWriter->writetofile();
        SaveConfig(ctx_);
        return;
    }
    // A No leaves logging on and does not save the record.
    if (!ask(text::kLoggingOffQuestion, text::kLoggingOptionsTitle)) {
        view_.setChecked(OptionMark::mnLogOffOn, false);
        tell(text::kKeepLogging);
        ctx_.settings.LoggingOff = false;
        return;
    }
    view_.setChecked(OptionMark::mnLogOffOn, true);
    ctx_.settings.LoggingOff = true;
    // The last line of the day's file says that logging stops.
    statusLine(ctx_, StatusDisplay::None, text::kUserTurnedOffLogging);
    if (ctx_.services.logWriter)
        ctx_.services.logWriter->writetofile();
    SaveConfig(ctx_);
}

// Direction 0 counts up only below kIntervalRejectFrom and direction 1 counts down only above 0;
// any other value only applies the text as it stands. For example, "5" spun up becomes "6" before
// it is applied.
void OptionCommands::SpinInterval(int direction) {
    const double n = leadingNumber(view_.ctNEdit1Text());
    if (direction == 0 && n < kIntervalRejectFrom)
        view_.setCtNEdit1Text(intervalText(n + 1));
    else if (direction == 1 && n > 0)
        view_.setCtNEdit1Text(intervalText(n - 1));
    applyInterval();
}

void OptionCommands::ApplyIntervalOnKey() {
    applyInterval();
}

void OptionCommands::ApplyIntervalOnMouse() {
    applyInterval();
}

void OptionCommands::applyInterval() {
    double n = leadingNumber(view_.ctNEdit1Text());
    // Anything below 1, including a text that reads as 0, becomes 1, which gives 65535 ms.
    if (n < 1) {
        n = 1;
        view_.setCtNEdit1Text(intervalText(n));
    }
    // For example, "2000000" puts "1" in the editor, but the settings and the timer keep their old
    // interval. The record is still saved below.
    if (n >= kIntervalRejectFrom) {
        view_.setCtNEdit1Text(intervalText(1));
    } else {
        // Larger numbers would overflow the interval: they stand for the largest that fits.
        if (n > kIntervalMaxMinutes)
            n = kIntervalMaxMinutes;
        // The editor shows the number in force (a text such as "12abc" reads as 12).
        if (view_.ctNEdit1Text() != intervalText(n))
            view_.setCtNEdit1Text(intervalText(n));
        // n is at most 32768 here, so the largest product is 32768 x 65535 = 2147450880 ms, which
        // fits an int32_t.
        const auto ms = static_cast<int32_t>(std::nearbyint(n * kIntervalUnitMs));
        ctx_.settings.ScanInterval = ms;
        view_.setScanTimerInterval(ms);
    }
    SaveConfig(ctx_);
}

void OptionCommands::mnAddtoStartup_Click() {
    // Both start-at-login commands are refused while InPass is set, and the operator is asked to
    // close the notification popup first.
    if (ctx_.flags.InPass) {
        tell(text::kStartupRefusedInPass);
        return;
    }
    tell(AddToStartup(ctx_, registry_) ? text::kAddedToStartup : text::kNotAddedToStartup);
}

void OptionCommands::mnuRemoveFromStartup_Click() {
    if (ctx_.flags.InPass) {
        tell(text::kStartupRefusedInPass);
        return;
    }
    tell(RemoveFromStartup(registry_) ? text::kRemovedFromStartup : text::kNotRemovedFromStartup);
}

} // namespace orvex

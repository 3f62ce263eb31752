#pragma once
// The option commands of the main window: the six settings the operator changes directly, the
// coupling of the two start-up options, the scan-interval editor and the start-at-login commands.
// Every command that changes a setting saves the whole settings record at once.
//
// A menu item flips its own check mark before its handler runs, so each handler is given the mark as
// it was before the click and sets the mark itself to what the setting then is: a "No" answer leaves
// it as it was. While FormLoading is set the option handlers change nothing.

#include "core/options/optionsview.h"

#include <cstdint>
#include <string>

namespace orvex {

struct Context;
class Registry;

// The interval editor's number N: the scan interval is N x 65535 ms.
inline constexpr int32_t kIntervalUnitMs = 65535;
// The largest N whose interval fits a signed 32-bit count of milliseconds (2147450880 ms).
inline constexpr int32_t kIntervalMaxMinutes = 32768;
// An N this large or larger is not accepted: the editor goes back to 1 and the interval stays.
inline constexpr int32_t kIntervalRejectFrom = 1572840;

// The number at the start of a text, as the editor reads it: blanks skipped, an optional sign, digits
// and an optional fraction; 0 when the text does not start with a number.
double leadingNumber(const std::string& text);

// The interval editor's text for a number: whole numbers without a fraction.
std::string intervalText(double n);

class OptionCommands {
public:
    OptionCommands(Context& ctx, OptionsView& view, Registry& registry) : ctx_(ctx), view_(view), registry_(registry) {}

    // "Include Sub Directories": the check box as it now is.
    void chkActivateSF_Click();
    // The four check-mark items; `wasChecked` is the mark before the click.
    void mnuStartOnLoad_Click(bool wasChecked);
    void mnmax_Click(bool wasChecked);
    void mnOW_Click(bool wasChecked);
    void mnLogOffOn_Click(bool wasChecked);

    // The interval editor: a spin (0 up, 1 down), and an edit finished by key or by mouse.
    void SpinInterval(int direction);
    void ApplyIntervalOnKey();
    void ApplyIntervalOnMouse();

    // "Add to Startup" and "Remove From  Start UP": refused during a pass; otherwise the entry is
    // written or removed and the operator is told whether that worked.
    void mnAddtoStartup_Click();
    void mnuRemoveFromStartup_Click();

private:
    void applyInterval();
    bool ask(const std::string& question, const std::string& title);
    void tell(const std::string& message);

    Context& ctx_;
    OptionsView& view_;
    Registry& registry_;
};

} // namespace orvex

#pragma once
// What the option commands need of the main window: the four check marks, the check box "Include Sub
// Directories", the scan-interval editor, the scan timer's interval and the two ways of showing or
// hiding the window. The main window provides it; tests use a plain fake.

#include <cstdint>
#include <string>

namespace orvex {

// The option items that carry a check mark.
enum class OptionMark {
    mnuStartOnLoad, // "Start and Run Continually at program Start Up?"  (RunAtStartup)
    mnmax,          // "Run Normal (Not Minimized) at Start Up?"          (RunNormalAtStartup)
    mnOW,           // "Overwrite Existing Files"                         (OverwriteFiles)
    mnLogOffOn,     // "Turn Off Loging"                                  (LoggingOff)
};

class OptionsView {
public:
    virtual ~OptionsView() = default;

    virtual void setChecked(OptionMark item, bool checked) = 0;
    virtual bool isChecked(OptionMark item) const = 0;

    // `chkActivateSF`: true when the check box is checked.
    virtual bool chkActivateSF() const = 0;

    // `ctNEdit1`: the text of the scan-interval editor.
    virtual std::string ctNEdit1Text() const = 0;
    virtual void setCtNEdit1Text(const std::string& text) = 0;

    // The scan timer's `Interval` in milliseconds; whether the timer is on is not changed.
    virtual void setScanTimerInterval(int32_t milliseconds) = 0;

    // Window state normal, brought to the foreground, 11655 x 6780 twips unless it is still
    // minimised, then shown.
    virtual void restoreWindow() = 0;
    // Minimised and hidden; it stays reachable through the tray icon.
    virtual void minimizeToTray() = 0;
};

} // namespace orvex

#pragma once
// The folder picker the four "..." buttons drive (MK11 on the main window): its properties keep their
// values between uses, and once a Create has run, every later dialog opens where the dialog was then.

#include <QRect>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace orvex {

struct Context;
class FolderDialog;

class MK1 {
public:
    explicit MK1(Context& ctx) : ctx_(ctx) {}

    QWidget* ParentForm = nullptr;
    bool ShowCreate = false;
    std::string Title;
    std::string InitDir;

    // Runs the folder dialog, owned by ParentForm, at InitDir (the root when it is empty). Returns the
    // chosen folder; empty when the dialog was cancelled.
    std::string SaveBrowse();

    // How the dialog runs: modally by default. Tests replace it to act on the dialog and return its result.
    std::function<int(FolderDialog&)> run;

private:
    Context& ctx_;
    std::optional<QRect> dialogRect_; // where the dialog was at the latest Create
};

} // namespace orvex

#pragma once
// The editor's file dialog: one object for opening and for creating files, which keeps its settings
// (title, filter, default extension, flags, last file name) between uses. Showing it goes through a
// seam, so tests can script the file the user picks.

#include <optional>
#include <string>

class QWidget;

namespace orvex::iniedit {

// The flag that makes the open dialog accept only an existing file.
inline constexpr int kFileMustExist = 4096;

struct CommonDialog1 {
    std::string DialogTitle;
    std::string Filter;     // "Name|pattern|Name|pattern"
    std::string DefaultExt; // without the dot
    std::string InitDir;
    std::string FileName;
    int Flags = 0;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Shows the dialog as an open (save false) or a save dialog; nullopt when cancelled.
    virtual std::optional<std::string> show(const CommonDialog1& dialog, bool save) = 0;
};

class QtFileDialogs final : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    std::optional<std::string> show(const CommonDialog1& dialog, bool save) override;

private:
    QWidget* parent_;
};

} // namespace orvex::iniedit

#pragma once
// The about box "About Pellmark Folvance": the program's title, version, copyright line and the date of
// the program file, and a button that starts the system-information tool named in the registry.
//
// Any window of any program with a QApplication opens it with showAboutBox(); there is one box at a time.

#include <QDateTime>
#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;

namespace orvex {

class Clock;
class MessageBoxes;
class ProcessLauncher;
class Registry;

// Shows the one about box, modeless and above other windows, creating it on first use, and brings it
// forward. `owner` is the window it belongs to (it closes with it); none for a box of its own.
void showAboutBox(QWidget* owner = nullptr);

// What the about box reads and starts, and where it says things.
struct AboutServices {
    MessageBoxes& boxes;
    Registry& registry;
    ProcessLauncher& launcher;
    Clock& clock;
    std::string title;     // the program's title
    QDateTime programDate; // the program file's date; invalid when it cannot be found
};

// The registry places of the system-information tool.
inline constexpr char kLocalMachine[] = "HKEY_LOCAL_MACHINE";
inline constexpr char kMsInfoKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr char kMsInfoPathValue[] = "PATH";
inline constexpr char kSharedToolsKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr char kSharedToolsMsInfoValue[] = "MSINFO";
inline constexpr char kMsInfoExe[] = "MSINFO32.EXE";

class frmAbout final : public QWidget {
    Q_OBJECT
public:
    frmAbout(const AboutServices& services, QWidget* owner = nullptr);

    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();

    // Starts the system-information tool the registry names, or says it is unavailable.
    void StartSysInfo();
    // Reads the text value `SubKeyRef` of the key `KeyName` under `KeyRoot` into `KeyVal`; false, with
    // `KeyVal` emptied, when the key or the value cannot be read.
    bool GetKeyValue(const std::string& KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                     std::string& KeyVal) const;

private:
    const AboutServices& services_;
    QLabel* lblTitle_;
    QLabel* lblVersion_;
    QLabel* Label3_;
    QLineEdit* txtAppDate_;
};

} // namespace orvex

// IniEdit: the INI editor window on its own. Its arguments, joined by single blanks, are the editor's
// command line: the path of the INI file to open (none shows the open dialog).
#include "core/base/datafoldertexts.h"
#include "gui/about/frmabout.h"
#include "inieditor/app/runtimefolder.h"
#include "inieditor/gui/commondialog.h"
#include "inieditor/gui/frminiedit.h"
#include "platform/clock.h"
#include "platform/qtmessageboxes.h"

#include <QApplication>
#include <string>

int main(int argc, char** argv) {
    orvex::iniedit::nameRuntimeFolder();
    QApplication app(argc, argv);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }

    orvex::QtMessageBoxes boxes;
    orvex::iniedit::QtFileDialogs dialogs;
    orvex::SystemClock clock;
    orvex::iniedit::frmINIEdit window(
        {boxes, dialogs, clock, [](QWidget* owner) { orvex::showAboutBox(owner); }, orvex::text::kProductName});
    boxes.setParent(&window);
    dialogs.setParent(&window);
    window.show();
    window.Form_Load(commandLine);
    return app.exec();
}

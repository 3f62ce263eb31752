// Time for the INI editor to open a file of 10,000 keys: parse it into the tree and list the first
// section with its values, as opening it from the command line does.
// Usage: iniedit_bench [keys] [keys per section]   (default: 10000 keys, 100 per section; runs on the
// offscreen platform unless QT_QPA_PLATFORM is set)
#include "inieditor/gui/commondialog.h"
#include "inieditor/gui/frminiedit.h"
#include "platform/clock.h"
#include "platform/qtmessageboxes.h"

#include <QApplication>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

void writeIni(const std::string& path, int keys, int perSection) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int k = 0; k < keys; ++k) {
        if (k % perSection == 0)
            out << "[Section" << k / perSection << "]\r\n";
        out << "Key" << k << "=Value of key " << k << "\r\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int keys = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int perSection = argc > 2 ? std::atoi(argv[2]) : 100;
    char folder[] = "/tmp/iniedit_bench.XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    const std::string file = std::string(folder) + "/bench.ini";
    writeIni(file, keys, perSection);

    orvex::QtMessageBoxes boxes;
    orvex::iniedit::QtFileDialogs dialogs;
    orvex::SystemClock clock;
    orvex::iniedit::frmINIEdit window({boxes, dialogs, clock, {}, "Bench"});
    window.show();
    const auto start = std::chrono::steady_clock::now();
    window.Form_Load(file);
    QApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    int nodes = 0;
    for (QTreeWidgetItemIterator it(window.tree()); *it; ++it)
        ++nodes;
    std::printf("opened %d keys in sections of %d: %d tree nodes, %.1f ms\n", keys, perSection, nodes, ms);
    ::unlink(file.c_str());
    ::rmdir(folder);
    return 0;
}

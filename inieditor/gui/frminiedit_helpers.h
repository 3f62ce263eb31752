#pragma once
// Helpers shared by the source files of the INI editor window (frminiedit*.cpp) and its find window: the
// data roles of the tree's nodes, text and unit conversions, the pictures, and names compared as the
// profile lookups compare them.

#include "inieditor/gui/filetext.h"
#include "platform/twips.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidgetItem>
#include <string>
#include <vector>

namespace orvex::iniedit::editwindow {

// Every node carries a unique index.
constexpr int kIndexRole = Qt::UserRole + 1;
// And its name as the file spells it, byte for byte: the text shows it (see fileText), but every lookup and
// write uses these bytes.
constexpr int kNameRole = Qt::UserRole + 2;

inline std::string nameOf(const QTreeWidgetItem* node) {
    return node->data(0, kNameRole).toByteArray().toStdString();
}
inline void setNodeName(QTreeWidgetItem* node, const std::string& name) {
    node->setText(0, fileText(name));
    node->setData(0, kNameRole, QByteArray::fromStdString(name));
}

inline QString qs(const char* text) {
    return QString::fromUtf8(text);
}

inline double toTwips(int pixels) {
    return static_cast<double>(pixels) * kTwipsPerPixel;
}
inline int toPixels(double twips) {
    return static_cast<int>(twips / kTwipsPerPixel);
}

// The picture of that name ("Section", "Key", "Value" and the toolbar's), looked up once.
const QIcon& picture(const char* name);

// Names compared as the profile lookups compare them: blanks at their ends and letter case aside. Two names
// the lookups take for one are the same name here too.
bool sameName(const std::string& a, const std::string& b);
bool nameAmong(const std::string& name, const std::vector<std::string>& names);

inline QList<QTreeWidgetItem*> childrenOf(const QTreeWidgetItem* node) {
    QList<QTreeWidgetItem*> children;
    for (int i = 0; i < node->childCount(); ++i)
        children << node->child(i);
    return children;
}

} // namespace orvex::iniedit::editwindow

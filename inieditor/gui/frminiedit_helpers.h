#pragma once
// Helpers shared by the source files of the INI editor window (frminiedit*.cpp) and its find window: the
// data roles of the tree's nodes, text and unit conversions, the pictures, and names compared as the
// profile lookups compare them.

#include "platform/twips.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidgetItem>

namespace orvex::iniedit::editwindow {

// Every node carries a unique index.
constexpr int kIndexRole = Qt::UserRole + 1;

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

// A name as the profile lookups find it: without the blanks at its ends, letters in lower case. Two names
// the lookups take for one are the same name here too.
QString lookupName(const QString& name);
bool sameName(const QString& a, const QString& b);

inline QList<QTreeWidgetItem*> childrenOf(const QTreeWidgetItem* node) {
    QList<QTreeWidgetItem*> children;
    for (int i = 0; i < node->childCount(); ++i)
        children << node->child(i);
    return children;
}

} // namespace orvex::iniedit::editwindow

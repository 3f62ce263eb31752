#include "inieditor/gui/frmfind.h"

#include "inieditor/gui/frminiedit_helpers.h"
#include "inieditor/profile/inifile.h"
#include "inieditor/profile/modinifile.h"
#include "inieditor/texts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>
#include <unordered_set>

namespace orvex::iniedit {

using editwindow::qs;

namespace {

// Where a key stands, as the lookups name it: its section's name and its own, each trimmed and in lower case.
std::string placeOf(const std::string& section, const std::string& key) {
    return ini::lookupKey(section) + '\n' + ini::lookupKey(key);
}

constexpr int kGap = 8; // between the editor and this window, in pixels

} // namespace

// A dialog window, which stays over its owner, with a close box only. (A tool window would share the
// editor's shortcuts, F3 among them.)
frmFind::frmFind(QTreeWidget* tree, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      tree_(tree) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(qs(initext::kFindTitle));
    auto* label = new QLabel(qs(initext::kFindLabel), this);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setMinimumWidth(txtFind->fontMetrics().averageCharWidth() * 28);
    txtFind->installEventFilter(this);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setMinimumHeight(lblStatus->fontMetrics().height());
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(txtFind, 0, 1);
    grid->addWidget(lblStatus, 1, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

QString frmFind::statusText() const {
    return lblStatus->text();
}

void frmFind::showBesideOwner() {
    if (!placed_) {
        // To the right of the editor, else to its left, else as far right as the screen allows. Its frame is
        // not known before it is shown: taken to be as wide as the editor's.
        adjustSize();
        const QWidget* editor = parentWidget();
        const QRect owner = editor->frameGeometry();
        const QSize frame = size() + owner.size() - editor->size();
        const QRect area = editor->screen()->availableGeometry();
        int x = owner.x() + owner.width() + kGap;
        if (x + frame.width() > area.x() + area.width())
            x = owner.x() - kGap - frame.width();
        if (x < area.x())
            x = area.x() + area.width() - frame.width();
        move(x, std::clamp(owner.y(), area.y(), std::max(area.y(), area.y() + area.height() - frame.height())));
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
    txtFind->setFocus();
    txtFind->selectAll();
}

bool frmFind::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFind && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        txtFind_KeyUp(key->key(), key->modifiers());
    }
    return QDialog::eventFilter(watched, event);
}

void frmFind::txtFind_KeyUp(int KeyCode, Qt::KeyboardModifiers) {
    switch (KeyCode) {
    case Qt::Key_Escape:
        hide();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        search(true);
        break;
    default:
        if (KeyCode == 0 || txtFind->text() != searched_)
            search(false);
        break;
    }
}

void frmFind::search(bool fromNext) {
    const QString text = txtFind->text();
    searched_ = text;
    lblStatus->clear();
    if (text.isEmpty())
        return;
    // The keys whose values hold the text, read from the file in one pass.
    std::unordered_set<std::string> valueHits;
    ini::ForEachINIValue([&](const std::string& section, const std::string& key, const std::string& value) {
        if (fileText(value).contains(text, Qt::CaseInsensitive))
            valueHits.insert(placeOf(section, key));
    });
    const auto matches = [&](const QTreeWidgetItem* node) {
        return node->text(0).contains(text, Qt::CaseInsensitive) ||
               (node->parent() &&
                valueHits.count(placeOf(editwindow::nameOf(node->parent()), editwindow::nameOf(node))));
    };
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        nodes << *it;
    const qsizetype at = nodes.indexOf(tree_->currentItem());
    const qsizetype start = at < 0 ? 0 : (fromNext ? at + 1 : at);
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        QTreeWidgetItem* node = nodes[(start + i) % nodes.size()];
        if (matches(node)) {
            tree_->setCurrentItem(node);
            tree_->scrollToItem(node);
            return;
        }
    }
    lblStatus->setText(qs(initext::kFindNoMatch));
}

} // namespace orvex::iniedit

#pragma once
// The editor's find window: a small window of its own, over the editor and beside it, that finds a text in
// the tree's section names, key names and values while it is typed. It only reads: the file is never written.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvex::iniedit {

class frmFind final : public QDialog {
    Q_OBJECT
public:
    // Searches `tree`, whose nodes the editor fills from its current file; the window stands over `owner`.
    frmFind(QTreeWidget* tree, QWidget* owner);

    // Shows the window beside its owner the first time, and gives the text box the focus.
    void showBesideOwner();

    // A key released in the text box. Enter and F3 go on to the next match; Escape hides the window; any
    // other key (and 0, which the editor sends after it has filled the tree again) searches again for a
    // changed text, from the selected node on, so that a match that still matches stays selected.
    void txtFind_KeyUp(int KeyCode, Qt::KeyboardModifiers Shift);

    QLineEdit* textBox() const { return txtFind; }
    QString statusText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Selects the first node, from the selected one (or the one after it) on and round to the start, whose
    // name or value holds the text, letter case aside. Nothing matching: the selection stays and the window
    // says so.
    void search(bool fromNext);

    QTreeWidget* tree_;
    QLineEdit* txtFind = nullptr;
    QLabel* lblStatus = nullptr;
    QString searched_;    // the text of the last search
    bool placed_ = false; // put beside the owner once; after that where the user leaves it
};

} // namespace orvex::iniedit

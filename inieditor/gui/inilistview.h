#pragma once
// The editor's list: one model of rows (a text, an icon, a second column and a tag) shown in four
// views: large icons, small icons, a list, and a report with the columns "Key" and "Value". The first
// column's text can be edited in place; the edit is offered to a handler that may refuse it.

#include <QWidget>
#include <functional>
#include <string>

class QAbstractItemView;
class QListView;
class QStackedLayout;
class QStandardItemModel;
class QTableView;

namespace orvex::iniedit {

class LabelEditDelegate;

class IniListView final : public QWidget {
    Q_OBJECT
public:
    enum View { Icons = 0, SmallIcons = 1, List = 2, Report = 3 };

    explicit IniListView(QWidget* parent = nullptr);

    void setView(View view);
    View view() const { return view_; }
    void setGridLines(bool on);
    bool gridLines() const;
    void setColumnWidth(int pixels);
    int columnWidth() const;

    void clear();
    // Adds a row; tag 0 means no tag.
    int addItem(const QString& text, const QIcon& icon, int tag);
    void setSubItem(int row, const QString& text);
    void setText(int row, const QString& text);
    int count() const;
    QString text(int row) const;
    QString subItem(int row) const;
    int tag(int row) const;
    // The bytes a row's text stands for, as the file holds them.
    void setBytes(int row, const std::string& bytes);
    std::string bytes(int row) const;
    // The selected row, or -1.
    int selectedRow() const;
    void setSelectedRow(int row);
    // The row at a point of the visible view's viewport, or -1.
    int rowAt(const QPoint& viewportPos) const;

    // Opens the label editor on a row; a non-empty text stands in it, wholly selected.
    void startEdit(int row, const QString& text = {});
    // Called when an edit ends with a new text: true keeps the text, false refuses it.
    std::function<bool(int row, const QString& newText)> afterLabelEdit;

    QAbstractItemView* currentView() const;
    QStandardItemModel* model() const { return model_; }

signals:
    void rowActivated(int row);
    void keyReleased(int key);
    void mousePressed(Qt::MouseButton button);
    void mouseReleased(Qt::MouseButton button, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStandardItemModel* model_;
    QListView* list_;
    QTableView* table_;
    QStackedLayout* stack_;
    LabelEditDelegate* listDelegate_;
    LabelEditDelegate* tableDelegate_;
    View view_ = Report;
    bool enterPressed_ = false; // Enter went down on the list itself
};

} // namespace orvex::iniedit

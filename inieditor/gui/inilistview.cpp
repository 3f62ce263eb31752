/*
 * Keeps one two-column item model and shows it either in a list view (the icon, small-icon and
 * list looks) or in a table view (the report), stacked so that only one is visible. Both views
 * share the list's selection model, so a selected row survives a view switch and the selection
 * methods can always go through the list. Column 0 holds the text, icon, tag and bytes, and column
 * 1 holds only the sub-item text. Each view has its own label-edit delegate for column 0. An event
 * filter on both views and their viewports turns keys and mouse presses into this widget's
 * signals.
 */
#include "inieditor/gui/inilistview.h"

#include "inieditor/gui/labeledit.h"
#include "inieditor/texts.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <utility>

namespace orvex::iniedit {

namespace {

// Private roles on column 0's item, so the tag and the bytes never show as text.
constexpr int kTagRole = Qt::UserRole + 1;
constexpr int kBytesRole = Qt::UserRole + 2;

} // namespace

IniListView::IniListView(QWidget* parent)
    : QWidget(parent), model_(new QStandardItemModel(0, 2, this)), list_(new QListView(this)),
      table_(new QTableView(this)), stack_(new QStackedLayout(this)) {
    model_->setHorizontalHeaderLabels(
        {QString::fromUtf8(initext::kColumnKey), QString::fromUtf8(initext::kColumnValue)});
    list_->setModel(model_);
    table_->setModel(model_);
    // The table takes the list's selection model, so one selection serves both views. The table's
    // own model is deleted because setSelectionModel leaves the old one to the caller.
    QItemSelectionModel* own = table_->selectionModel();
    table_->setSelectionModel(list_->selectionModel());
    delete own;
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(table_)}) {
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Editing starts on a click on an already selected item or through startEdit. A double
        // click emits rowActivated instead.
        v->setEditTriggers(QAbstractItemView::SelectedClicked);
        // The viewport gets the mouse events and the view itself gets the keys, so both are
        // filtered.
        v->viewport()->installEventFilter(this);
        v->installEventFilter(this);
        connect(v, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& i) { emit rowActivated(i.row()); });
    }
    // The commit check both delegates share: with no afterLabelEdit set, every edit is kept;
    // otherwise the handler's answer for the row decides.
    const auto ended = [this](const QModelIndex& index, const QString& text) {
        return !afterLabelEdit || afterLabelEdit(index.row(), text);
    };
    listDelegate_ = new LabelEditDelegate(list_, ended);
    tableDelegate_ = new LabelEditDelegate(table_, ended);
    list_->setItemDelegate(listDelegate_);
    table_->setItemDelegateForColumn(0, tableDelegate_);
    table_->verticalHeader()->hide();
    // Rows are the font height plus 6 pixels, e.g. a 16-pixel font gives 22-pixel rows.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->setShowGrid(false);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    stack_->addWidget(list_);
    stack_->addWidget(table_);
    // view_ already holds Report, but setView must run so the stack shows the table.
    setView(Report);
}

void IniListView::setView(View view) {
    // How the list shows the views other than the report, in the order of View.
    static const struct {
        QListView::ViewMode mode;
        int iconSize;
        QListView::Flow flow;
    } looks[] = {
        {QListView::IconMode, 32, QListView::LeftToRight}, // Icons
        {QListView::ListMode, 16, QListView::LeftToRight}, // SmallIcons
        {QListView::ListMode, 16, QListView::TopToBottom}, // List
    };
    view_ = view;
    if (view != Report) {
        // looks is indexed by the View value, so Icons, SmallIcons and List must stay 0, 1 and 2;
        // Report never gets here.
        const auto& look = looks[view];
        list_->setViewMode(look.mode);
        list_->setIconSize(QSize(look.iconSize, look.iconSize));
        list_->setFlow(look.flow);
    }
    stack_->setCurrentWidget(view == Report ? static_cast<QWidget*>(table_) : list_);
}

void IniListView::setGridLines(bool on) {
    table_->setShowGrid(on);
}

bool IniListView::gridLines() const {
    return table_->showGrid();
}

// Both columns get the same width, and columnWidth reads back only column 0.
void IniListView::setColumnWidth(int pixels) {
    table_->setColumnWidth(0, pixels);
    table_->setColumnWidth(1, pixels);
}

int IniListView::columnWidth() const {
    return table_->columnWidth(0);
}

void IniListView::clear() {
    model_->removeRows(0, model_->rowCount());
}

int IniListView::addItem(const QString& text, const QIcon& icon, int tag) {
    auto* item = new QStandardItem(icon, text);
    item->setData(tag, kTagRole);
    auto* second = new QStandardItem();
    second->setEditable(false);
    // Column 1 starts empty and non-editable, to be filled by setSubItem.
    model_->appendRow({item, second});
    const int row = model_->rowCount() - 1;
    // Only the first row added to an empty list is selected; later rows leave the selection as it
    // is.
    if (row == 0)
        setSelectedRow(0);
    return row;
}

// item() gives null for a missing row, so row must lie in 0..count()-1 here and in the other row
// accessors.
void IniListView::setSubItem(int row, const QString& text) {
    model_->item(row, 1)->setText(text);
}

void IniListView::setText(int row, const QString& text) {
    model_->item(row, 0)->setText(text);
}

int IniListView::count() const {
    return model_->rowCount();
}

QString IniListView::text(int row) const {
    return model_->item(row, 0)->text();
}

QString IniListView::subItem(int row) const {
    return model_->item(row, 1)->text();
}

int IniListView::tag(int row) const {
    return model_->item(row, 0)->data(kTagRole).toInt();
}

void IniListView::setBytes(int row, const std::string& bytes) {
    model_->item(row, 0)->setData(QByteArray::fromStdString(bytes), kBytesRole);
}

std::string IniListView::bytes(int row) const {
    return model_->item(row, 0)->data(kBytesRole).toByteArray().toStdString();
}

int IniListView::selectedRow() const {
    // With SingleSelection there is at most one selected row, and the shared selection model makes
    // this hold in every view.
    const auto rows = list_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void IniListView::setSelectedRow(int row) {
    if (row < 0) {
        list_->selectionModel()->clearSelection();
        return;
    }
    list_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The point must be in the visible view's viewport coordinates; off the rows, indexAt gives an
// invalid index whose row is -1.
int IniListView::rowAt(const QPoint& viewportPos) const {
    return currentView()->indexAt(viewportPos).row();
}

void IniListView::startEdit(int row, const QString& text) {
    // Out-of-range rows are ignored, and the visible view's delegate opens the editor on column 0.
    if (row >= 0 && row < count())
        (view_ == Report ? tableDelegate_ : listDelegate_)->edit(currentView(), model_->index(row, 0), text);
}

QAbstractItemView* IniListView::currentView() const {
    return view_ == Report ? static_cast<QAbstractItemView*>(table_) : static_cast<QAbstractItemView*>(list_);
}

bool IniListView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (event->type() == QEvent::KeyPress) {
            // Not one that the label editor passed on to the list.
            if (enter)
                enterPressed_ = QApplication::focusWidget() == watched;
        } else if (!enter || std::exchange(enterPressed_, false)) {
            // The release of an Enter pressed elsewhere (the one that ended a label edit) is not this list's.
            emit keyReleased(key->key());
        }
    }
    // Only the visible view's viewport is handled here; the hidden view's mouse events pass
    // through.
    if (watched == currentView()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A press on no row selects nothing, as in a list of the desktop.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (rowAt(mouse->position().toPoint()) < 0)
                setSelectedRow(-1);
            // Emitted after any clearing of the selection, so a handler sees the selection already
            // cleared.
            emit mousePressed(mouse->button());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            emit mouseReleased(mouse->button(), mouse->globalPosition().toPoint());
        }
    }
    // The event is never consumed, so the views still act on every key and click.
    return QWidget::eventFilter(watched, event);
}

} // namespace orvex::iniedit

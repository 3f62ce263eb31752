/*
 * Lists the daily log files of the log folder in a two-column grid and opens the chosen one
 * through the openLog callback. The constructor lays out the grid and buttons; Form_Load places
 * the window, sizes the columns, puts the check mark in the header and fills the grid through
 * LoadLogFileList. That function also points ctx_.paths.LogFolder at the daily logs folder, which
 * OpenHistoryFile relies on later. A click clears every row's mark and marks the clicked row only
 * when the click landed in the check column. The mark is only shown to the user: Load opens the
 * current row, and each name cell keeps the listed bytes so that exact name is opened.
 */
#include "gui/history/frmhistory.h"

#include "core/base/context.h"
#include "core/base/pathhelpers.h"
#include "core/config/daylog.h"
#include "core/files/toolbox.h"
#include "gui/history/historytexts.h"
#include "gui/widgets/clicks.h"
#include "gui/widgets/windowfit.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace orvex {

namespace {

constexpr int kNameColumn = 0;
constexpr int kCheckColumn = 1;
// Raw bytes, so the name is opened again unchanged even when it is not valid UTF-8.
constexpr int kNameRole = Qt::UserRole; // the file name's bytes, as listed

// The check mark the header and the clicked row show: 14 by 14 pixels.
const QIcon& checkMark() {
    // Drawn once on first use and then shared by the header and every marked row.
    static const QIcon icon = [] {
        QPixmap pixmap(14, 14);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x10, 0x60, 0x10), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 7.5), QPointF(5.5, 11), QPointF(11.5, 3)}));
        return QIcon(pixmap);
    }();
    return icon;
}

// A grid whose first column is a fixed column: a click there never moves the current cell.
class HistoryGrid final : public ReportsClicks<QTableWidget> {
public:
    using ReportsClicks::ReportsClicks;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Presses in the name column never reach the table, so the current cell stays where it
        // was.
        if (columnAt(event->position().toPoint().x()) != kNameColumn)
            QTableWidget::mousePressEvent(event);
    }
};

} // namespace

frmHistory::frmHistory(Context& ctx, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), ctx_(ctx), mainWindow_(mainWindow) {
    setObjectName(QString::fromLatin1(text::kHistoryWindowName));
    setWindowTitle(QString::fromUtf8(text::kHistoryCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twipsToPixels(4650), twipsToPixels(6060));

    auto* grid = new HistoryGrid(0, 2, this);
    grid->onClick = [this] { GridDetails_Click(); };
    GridDetails_ = placeTwips(grid, "GridDetails", 240, 120, 4395, 4935);
    GridDetails_->verticalHeader()->hide();
    GridDetails_->setSelectionMode(QAbstractItemView::SingleSelection);
    GridDetails_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridDetails_->horizontalHeader()->setSectionsClickable(false);
    GridDetails_->horizontalHeader()->setHighlightSections(false);
    GridDetails_->setIconSize(QSize(14, 14));

    LoadHistory_ =
        placeTwips(new QPushButton(QString::fromUtf8(text::kHistoryLoad), this), "LoadHistory", 240, 5280, 2655, 495);
    // Load stays hidden until the list has been filled.
    LoadHistory_->setVisible(false);
    auto* cmdExit =
        placeTwips(new QPushButton(QString::fromUtf8(text::kHistoryExit), this), "cmdExit", 3000, 5280, 1635, 495);
    connect(LoadHistory_, &QPushButton::clicked, this, &frmHistory::LoadHistory_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmHistory::cmdExit_Click);
    fitCaptions(this);
}

void frmHistory::Form_Load() {
    if (mainWindow_)
        placeOnScreen(this, mainWindow_->pos());
    GridDetails_->setHorizontalHeaderItem(kNameColumn,
                                          new QTableWidgetItem(QString::fromUtf8(text::kHistoryFilesHeader)));
    GridDetails_->setHorizontalHeaderItem(kCheckColumn, new QTableWidgetItem);
    // The check column holds its mark; the names take the rest of the grid, up to their own width.
    const int check = std::max(twipsToPixels(250), checkMark().availableSizes().value(0).width() + 4);
    // Room left for the names: the grid width minus both frame sides, the scroll bar's width and
    // the check column; it is capped at 4000 twips.
    const int room = GridDetails_->width() - 2 * GridDetails_->frameWidth() -
                     GridDetails_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, GridDetails_) - check;
    GridDetails_->setColumnWidth(kNameColumn, std::min(room, twipsToPixels(4000)));
    GridDetails_->setColumnWidth(kCheckColumn, check);
    SetHeaderCheck();
    LoadLogFileList();
}

void frmHistory::LoadLogFileList() {
    ctx_.paths.LogFolder = dailyLogsFolder(ctx_);
    GridDetails_->setRowCount(0);
    ArclabFileIOSystemToolbox toolbox;
    // Listed files are numbered from 1; a count of -1 skips the loop and leaves the grid empty.
    const int32_t count = toolbox.ToolboxListFiles(ctx_.paths.LogFolder, "*.*", false); // -1: no folder to list
    for (int32_t i = 1; i <= count; ++i) {
        const std::string name = GetFileNameFromPath(toolbox.ToolboxListedFile(i));
        if (isDayLogName(name)) // not a file someone else put there, nor a temporary
            AddFilesToList(name);
    }
    LoadHistory_->setVisible(true);
}

void frmHistory::AddFilesToList(const std::string& Filename) {
    const int row = GridDetails_->rowCount();
    GridDetails_->setRowCount(row + 1);
    auto* name = new QTableWidgetItem(QString::fromStdString(Filename));
    name->setData(kNameRole, QByteArray::fromStdString(Filename));
    // Enabled but not selectable: name cells never show a selection.
    name->setFlags(Qt::ItemIsEnabled);
    GridDetails_->setItem(row, kNameColumn, name);
    GridDetails_->setItem(row, kCheckColumn, new QTableWidgetItem);
    // Each new row becomes current in the check column, so after loading the last row listed is
    // current.
    GridDetails_->setCurrentCell(row, kCheckColumn);
}

void frmHistory::SetHeaderCheck() {
    GridDetails_->horizontalHeaderItem(kCheckColumn)->setIcon(checkMark());
}

bool frmHistory::isMarked(int row) const {
    const QTableWidgetItem* cell = GridDetails_->item(row, kCheckColumn);
    // A row counts as marked exactly when its check cell holds an icon.
    return cell && !cell->icon().isNull();
}

void frmHistory::setMark(int row, bool marked) {
    if (QTableWidgetItem* cell = GridDetails_->item(row, kCheckColumn))
        cell->setIcon(marked ? checkMark() : QIcon());
}

void frmHistory::ClearChecks() {
    for (int row = 0; row < GridDetails_->rowCount(); ++row)
        setMark(row, false);
}

void frmHistory::GridDetails_Click() {
    ClearChecks();
    // The current cell has already moved to the clicked cell, so a click in the check column marks
    // that row.
    if (GridDetails_->currentColumn() == kCheckColumn)
        setMark(GridDetails_->currentRow(), true);
}

void frmHistory::LoadHistory_Click() {
    OpenHistoryFile();
}

void frmHistory::OpenHistoryFile() {
    const int row = GridDetails_->currentRow();
    // The row is -1 when the grid is empty, and nothing is opened.
    if (row < 0)
        return; // the header row is current: no file
    GridDetails_->setCurrentCell(row, kNameColumn);
    // The name comes from the stored bytes, not from the displayed text.
    const std::string name = GridDetails_->item(row, kNameColumn)->data(kNameRole).toByteArray().toStdString();
    // Nothing happens when the file is gone or when no openLog callback is set.
    if (IsFilePresent(ctx_.paths.LogFolder + "/" + name) && openLog)
        openLog(name);
}

void frmHistory::cmdExit_Click() {
    close();
}

} // namespace orvex

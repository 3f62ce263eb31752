#pragma once
// "History": the day logs ("yyyyMMdd Activity.Log") of the "Daily Activity Logs" folder in a grid, one row each, and
// the button that shows the log of the current row. The first column holds the file names and never becomes current by
// a click; the second holds the check mark of the row clicked last.

#include <QWidget>
#include <functional>
#include <string>

class QPushButton;
class QTableWidget;

namespace orvex {

struct Context;

class frmHistory final : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` is where the window opens; the window has no owner.
    frmHistory(Context& ctx, QWidget* mainWindow);

    // Shows the log of a file in the log folder (set by whoever opens the window).
    std::function<void(const std::string& name)> openLog;

    void Form_Load();
    // Lists the log folder anew: every day log that is a regular file, in name order.
    void LoadLogFileList();
    // Appends a row for `Filename`, which becomes the current row.
    void AddFilesToList(const std::string& Filename);
    void SetHeaderCheck();
    void ClearChecks();
    void GridDetails_Click();
    void LoadHistory_Click();
    // Shows the log of the current row when it names a file of the log folder; otherwise nothing.
    void OpenHistoryFile();
    void cmdExit_Click();

    QTableWidget* grid() const { return GridDetails_; }
    // Whether a data row (from 0) shows the check mark.
    bool isMarked(int row) const;

private:
    void setMark(int row, bool marked);

    Context& ctx_;
    QWidget* mainWindow_;
    QTableWidget* GridDetails_;
    QPushButton* LoadHistory_;
};

} // namespace orvex

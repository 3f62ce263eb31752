#include "gui/history/logloader.h"

#include "core/config/daylog.h"
#include "gui/history/logtext.h"
#include "platform/files.h"

#include <QElapsedTimer>
#include <vector>

namespace orvex {

namespace {

// A block of the file becomes one piece of text: small enough that the window shows one in a few
// milliseconds.
constexpr size_t kBlock = 64 * 1024;
// The most text the window takes in one piece: a few milliseconds of work for it.
constexpr qsizetype kPieceLength = 64 * 1024;
// How many pieces the reader may be ahead of the window.
constexpr size_t kPiecesAhead = 4;
// The longest the window thread spends on pieces before it lets its other events run.
constexpr qint64 kSliceMs = 5;

} // namespace

LogLoader::LogLoader(std::function<void(const QString&)> show, QObject* parent)
    : QObject(parent), show_(std::move(show)) {}

LogLoader::~LogLoader() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void LogLoader::add(const std::string& path) {
    {
        const std::lock_guard lock(mutex_);
        files_.push_back(path);
    }
    changed_.notify_all();
    if (!thread_.joinable())
        thread_ = std::thread([this] { readFiles(); });
}

bool LogLoader::isLoading() const {
    const std::lock_guard lock(mutex_);
    return reading_ || !files_.empty() || !pieces_.empty();
}

void LogLoader::readFiles() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !files_.empty(); });
        if (stopping_)
            return;
        const std::string path = std::move(files_.front());
        files_.pop_front();
        reading_ = true;
        lock.unlock();
        readFile(path);
        lock.lock();
        reading_ = false;
        wakeWindow(); // so the window learns when the last file is done
    }
}

void LogLoader::readFile(const std::string& path) {
    const UniqueFd fd(openLogFile(path));
    if (fd.get() < 0)
        return;
    LogDisplayText text;
    std::vector<char> block(kBlock);
    for (;;) {
        const ssize_t n = readSome(fd.get(), block.data(), block.size());
        if (n <= 0)
            break; // the end, or a read error: what was read is shown
        QString shown;
        text.feed(QByteArrayView(block.data(), n), shown);
        // In pieces that end with a display line (none is longer than a piece).
        for (qsizetype from = 0; from < shown.size();) {
            qsizetype end = shown.size();
            if (end - from > kPieceLength) {
                const qsizetype lineEnd = shown.lastIndexOf(u'\n', from + kPieceLength - 1);
                end = lineEnd >= from ? lineEnd + 1 : from + kPieceLength;
            }
            if (!hand(from == 0 && end == shown.size() ? std::move(shown) : shown.sliced(from, end - from)))
                return;
            from = end;
        }
    }
    QString last;
    text.finish(last);
    if (!last.isEmpty())
        hand(std::move(last));
}

bool LogLoader::hand(QString piece) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || pieces_.size() < kPiecesAhead; });
    if (stopping_)
        return false;
    pieces_.push_back(std::move(piece));
    wakeWindow();
    return true;
}

void LogLoader::wakeWindow() {
    if (wakePosted_)
        return;
    wakePosted_ = true;
    QMetaObject::invokeMethod(this, &LogLoader::takePieces, Qt::QueuedConnection);
}

void LogLoader::takePieces() {
    QElapsedTimer spent;
    spent.start();
    bool done = false;
    for (;;) {
        QString piece;
        {
            const std::lock_guard lock(mutex_);
            if (pieces_.empty() || spent.elapsed() >= kSliceMs) {
                wakePosted_ = false;
                if (!pieces_.empty())
                    wakeWindow(); // the rest after the window's other events
                else
                    done = !reading_ && files_.empty();
                break;
            }
            piece = std::move(pieces_.front());
            pieces_.pop_front();
        }
        changed_.notify_all();
        show_(piece);
    }
    if (done)
        emit loaded();
}

} // namespace orvex

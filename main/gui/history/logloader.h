#pragma once
// Reads log files for the log window on a thread of its own, so that a log of any size never holds the
// window thread up: the reading thread turns each block of the file into display text (LogDisplayText)
// and the window thread takes the pieces as it has time, a few milliseconds at a time, between its
// timers and other events. The reader keeps only a few pieces ahead of the window, so memory follows
// what the window holds.

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orvex {

class LogLoader final : public QObject {
    Q_OBJECT
public:
    // `show` gets the text of the files, piece by piece and in order, on the thread the loader lives on.
    explicit LogLoader(std::function<void(const QString& piece)> show, QObject* parent = nullptr);
    // Stops the reading thread and waits for it: at most the read of one block.
    ~LogLoader() override;
    LogLoader(const LogLoader&) = delete;
    LogLoader& operator=(const LogLoader&) = delete;

    // Queues a file; its text follows the text of the files queued before it. A file that cannot be opened
    // or is not a regular file (links are not followed) adds nothing; a read error ends the file there.
    void add(const std::string& path);

    // True until every queued file has been read and shown.
    bool isLoading() const;

signals:
    // Every queued file has been read and shown.
    void loaded();

private:
    void readFiles();                       // the reading thread
    void readFile(const std::string& path); // the reading thread
    bool hand(QString piece);               // the reading thread; false when stopping
    void takePieces();                      // the window thread
    void wakeWindow();                      // with mutex_ held

    std::function<void(const QString&)> show_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> files_;
    std::deque<QString> pieces_;
    bool reading_ = false;    // the thread is reading a file
    bool wakePosted_ = false; // the window thread has been asked to take pieces
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace orvex

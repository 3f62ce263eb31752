#pragma once
// A sqlite3 command kept running on a database, so a test can hold a lock in another process while
// the program works on the same file.

#include <string>
#include <sys/types.h>

namespace orvex::test {

class SqliteSession {
public:
    explicit SqliteSession(const std::string& dbPath);
    ~SqliteSession(); // ends the peer; a transaction it still holds is rolled back
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    bool started() const { return pid_ > 0; }
    // Runs SQL and waits until the peer has finished it; returns what it printed (errors included).
    std::string run(const std::string& sql);
    // Sends SQL without waiting; safe to call from another thread.
    void send(const std::string& sql);

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int marks_ = 0;
};

} // namespace orvex::test

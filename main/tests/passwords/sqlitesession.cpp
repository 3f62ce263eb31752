/*
 * Starts the sqlite3 command as a child process on the database, with one pipe to its input and
 * one from its output and errors, and keeps it running so a lock it takes outlasts a single call.
 * run() sends the SQL followed by a SELECT of a numbered marker, then reads until the marker's
 * line arrives, which separates each call's output from the next. The destructor closes the input,
 * which ends the peer, and then reaps it.
 */
#include "tests/passwords/sqlitesession.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvex::test {

SqliteSession::SqliteSession(const std::string& dbPath) {
    ::signal(SIGPIPE, SIG_IGN); // a peer that ended must fail a write, not end the test
    int toPeer[2];
    int fromPeer[2];
    // O_CLOEXEC keeps these pipe ends out of other programs the test starts. On any failure pid_
    // stays -1, so started() is false and run() returns an error text.
    if (::pipe2(toPeer, O_CLOEXEC) != 0)
        return;
    if (::pipe2(fromPeer, O_CLOEXEC) != 0) {
        ::close(toPeer[0]);
        ::close(toPeer[1]);
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toPeer[0], 0);
        ::dup2(fromPeer[1], 1);
        ::dup2(fromPeer[1], 2);
        // Unbuffered, so each answer arrives while the peer keeps running.
        ::execlp("stdbuf", "stdbuf", "-o0", "-e0", "sqlite3", "-batch", "-init", "/dev/null", dbPath.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toPeer[0]);
    ::close(fromPeer[1]);
    // The parent's unused ends are closed before this check, so a failed fork leaks no descriptor.
    if (pid < 0) {
        ::close(toPeer[1]);
        ::close(fromPeer[0]);
        return;
    }
    pid_ = pid;
    in_ = toPeer[1];
    out_ = fromPeer[0];
}

SqliteSession::~SqliteSession() {
    if (pid_ <= 0)
        return;
    ::close(in_); // the peer ends at the end of its input
    ::waitpid(pid_, nullptr, 0);
    ::close(out_);
}

void SqliteSession::send(const std::string& sql) {
    const std::string text = sql + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

std::string SqliteSession::run(const std::string& sql) {
    if (pid_ <= 0)
        return "peer not started";
    // For example, the third call waits for "orvex-peer-mark-3" followed by a newline, and
    // everything printed before it belongs to this SQL.
    const std::string mark = "orvex-peer-mark-" + std::to_string(++marks_);
    send(sql + "\nSELECT '" + mark + "';");
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output.find(mark + "\n") == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return output + "\n(peer timed out)";
        pollfd p{out_, POLLIN, 0};
        // A poll timeout or interruption loops back to the deadline check, so the wait is bounded
        // by the 20 seconds in total.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0)
            return output + "\n(peer ended)";
        output.append(buf, static_cast<size_t>(n));
    }
    return output.substr(0, output.find(mark + "\n"));
}

} // namespace orvex::test

#pragma once
// Waiting in a test for something to come true, with a generous guard rather than a wait for time.

#include <functional>

namespace orvex::test {

// Looks at `done` until it holds or `ms` milliseconds pass: the result of its last look. Between looks the
// thread's events run when there is an application (timers, queued signals, finished threads); without
// one the thread sleeps.
bool waitFor(const std::function<bool()>& done, int ms = 20000);

} // namespace orvex::test

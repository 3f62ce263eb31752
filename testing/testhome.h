#pragma once
// A home of the test process's own: HOME and the XDG folders point into a temporary folder that goes with
// the process, so nothing a test runs (Qt's settings and caches included) writes into the user's home.
// A test that sets these variables itself still may; it only ever changes the private ones.

#include "testing/tempdir.h"

#include <string>

namespace orvex::test {

class PrivateHome {
public:
    PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

} // namespace orvex::test

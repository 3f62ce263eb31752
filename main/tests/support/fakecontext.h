#pragma once
// The fake services a test runs the program against, and the context over them.

#include "core/base/context.h"
#include "platform/fakes/fakes.h"

namespace orvex::test {

// A fixture inherits this (before its own members) so that everything it builds over `ctx`
// comes after the services. A start time or environment goes in the fixture's constructor
// (clock.set, env.set, env.setProgramFolder), before anything reads it.
struct FakeServices {
    FakeServices() = default;
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    FakeMessageBoxes boxes;
    FakeClock clock;
    FakeEnvironment env;
    FakeSystemInfo sys;
    FakeLauncher launcher;
    Context ctx{boxes, clock, env, sys, launcher};
};

} // namespace orvex::test

#pragma once
// The state of one Duplix object.

#include "library.h"
#include "texts.h"

#include <duplix/Duplix.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace duplixor {

struct Duplix::State {
    std::vector<std::string> sourceFiles;
    std::vector<std::string> targetFiles; // parallel to sourceFiles
    std::string currentDuplixing;
    bool useGui = true;
    bool inBatch = false;

    std::vector<std::pair<uint32_t, std::shared_ptr<DuplixEvents>>> sinks;
    uint32_t nextCookie = 1;

    // Calls `event` on every sink connected now, in the order connected, skipping a sink disconnected
    // meanwhile. A handler's exception is recorded and does not stop the others.
    template <typename Event> void raise(Event&& event);
    bool connected(uint32_t cookie) const;
};

template <typename Event> void Duplix::State::raise(Event&& event) {
    const auto snapshot = sinks;
    for (const auto& [cookie, sink] : snapshot) {
        if (!connected(cookie))
            continue;
        try {
            event(*sink);
        } catch (...) {
            detail::recordFailure(detail::currentFailure(texts::kDuplixClass));
        }
    }
}

} // namespace duplixor

#include "core/files/leftovers.h"

#include "core/base/context.h"
#include "core/base/datafolder.h"
#include "core/base/runlog.h"
#include "core/files/filetexts.h"
#include "platform/files.h"

namespace orvex {

void UseTemporaryRecordOf(const std::string& dataFolder) {
    if (!dataFolder.empty())
        setTemporaryRecord(dataFolder + "/" + kTemporaryRecordName);
}

void RemoveLeftoverTemporaries(Context& ctx) {
    for (const auto& [folder, removed] : removeAllRecordedTemporaries())
        logLine(ctx, text::kLeftoverTemporariesRemoved + shownPath(ctx, folder) + ": " + std::to_string(removed));
}

} // namespace orvex

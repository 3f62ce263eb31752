#include "core/files/leftovers.h"

#include "core/base/context.h"
#include "core/base/datafolder.h"
#include "core/base/runlog.h"
#include "core/files/filetexts.h"
#include "platform/files.h"
#include "platform/temporaryrecord.h"

namespace orvex {

namespace {

// What start-up has to say of the record's place, said once with the leftovers.
std::string& recordNote() {
    static std::string note;
    return note;
}

} // namespace

void UseTemporaryRecordOf(const std::string& dataFolder) {
    if (dataFolder.empty())
        return;
    const std::string record = dataFolder + "/" + kTemporaryRecordName;
    setTemporaryRecord(record);
    if (const auto moved = temporaries::moveAsideUnusableRecord()) {
        recordNote() = moved->to.empty()
                           ? text::kTemporaryRecordNotMovedAside + record + ": " + systemErrorText(moved->error)
                           : text::kTemporaryRecordMovedAside + moved->to.string();
    }
}

void RemoveLeftoverTemporaries(Context& ctx) {
    if (!recordNote().empty()) {
        logLine(ctx, recordNote());
        recordNote().clear();
    }
    for (const auto& [folder, removed] : removeAllRecordedTemporaries())
        logLine(ctx, text::kLeftoverTemporariesRemoved + shownPath(ctx, folder) + ": " + std::to_string(removed));
}

} // namespace orvex

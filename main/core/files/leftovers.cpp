#include "core/files/leftovers.h"

#include "core/base/context.h"
#include "core/base/datafolder.h"
#include "core/base/runlog.h"
#include "core/files/filetexts.h"
#include "platform/files.h"
#include "platform/temporaryrecord.h"

namespace orvex {

namespace {

// What start-up has to say of the record's place, said once with the leftovers: the text, and the path it
// names (a path through the held data folder, shown as the operator knows it) with what follows it.
struct RecordNote {
    std::string text;
    std::string path;
};
RecordNote& recordNote() {
    static RecordNote note;
    return note;
}

} // namespace

void UseTemporaryRecordOf(const std::string& dataFolder) {
    if (dataFolder.empty())
        return;
    const std::string record = dataFolder + "/" + kTemporaryRecordName;
    setTemporaryRecord(record);
    if (const auto moved = temporaries::moveAsideUnusableRecord()) {
        recordNote() = moved->to.empty() ? RecordNote{text::kTemporaryRecordNotMovedAside,
                                                      record + ": " + systemErrorText(moved->error)}
                                         : RecordNote{text::kTemporaryRecordMovedAside, moved->to.string()};
    }
}

void RemoveLeftoverTemporaries(Context& ctx) {
    if (!recordNote().text.empty()) {
        logLine(ctx, recordNote().text + shownPath(ctx, recordNote().path));
        recordNote() = {};
    }
    for (const auto& [folder, removed] : removeAllRecordedTemporaries())
        logLine(ctx, text::kLeftoverTemporariesRemoved + shownPath(ctx, folder) + ": " + std::to_string(removed));
}

} // namespace orvex

/*
 * Composes the login entry's program path from the context and writes or deletes the Run-key value
 * through the registry passed in.
 */
#include "core/options/startup.h"

#include "core/base/context.h"
#include "core/options/optiontexts.h"
#include "platform/environment.h"
#include "platform/registry.h"

namespace orvex {

std::string startupProgramPath(const Context& ctx) {
    return ctx.services.env.programFolder() + "/" + text::kStartupProgramName;
}

bool AddToStartup(const Context& ctx, Registry& registry) {
    return registry.setValue(kRunKey, text::kRunValueName, startupProgramPath(ctx));
}

bool RemoveFromStartup(Registry& registry) {
    // Every Deletion result except Failed, including an absent value, counts as success.
    return registry.deleteValue(kRunKey, text::kRunValueName) != Registry::Deletion::Failed;
}

} // namespace orvex

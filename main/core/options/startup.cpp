#include "startup.h"

#include "context.h"
#include "environment.h"
#include "registry.h"
#include "texts.h"

namespace orvex {

std::string startupProgramPath(const Context& ctx) {
    return ctx.env.programFolder() + "/" + text::kStartupProgramName;
}

bool AddToStartup(const Context& ctx, Registry& registry) {
    return registry.setValue(kRunKey, text::kRunValueName, startupProgramPath(ctx));
}

bool RemoveFromStartup(Registry& registry) {
    return registry.deleteValue(kRunKey, text::kRunValueName) != Registry::Deletion::Failed;
}

} // namespace orvex

// Built only by the test core_includes_no_widgets, which expects it not to build: the core links Qt
// Core only, so a widget header cannot be reached from it.
#include "core/base/context.h"

#include <QWidget>

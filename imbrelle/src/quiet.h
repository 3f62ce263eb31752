// Keeping the imaging libraries off the client's standard error.
#pragma once

namespace imbrelle {

// While one lives on a thread, what Qt's image plugins (libjpeg through them), libtiff and exiv2 report
// on that thread is dropped. Their handlers are chained once per process: a message from any other
// thread, or from this one outside a scope, goes on to the handler that was in place before, so the
// client's own logging is unchanged. libpng, which prints its errors itself under Qt's plugin, is used
// directly instead (pngdecoder.h).
class QuietScope {
public:
    QuietScope();
    ~QuietScope();
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;
};

} // namespace imbrelle

/*
 * Keeps messages from Qt, exiv2 and libtiff quiet on a thread while a QuietScope lives there. The
 * first scope built on any thread installs forwarding handlers once for the whole process, saving
 * the handlers that were in place before. Each forwarder checks the calling thread's scope depth
 * and passes the message on to the saved handler only when that depth is zero. Scopes nest by
 * raising and lowering a thread_local counter, so each one must be destroyed on the thread that
 * built it.
 */
#include "quiet.h"

#include <QtGlobal>

#include <dlfcn.h>
#include <exiv2/exiv2.hpp>
#include <tiffio.h>

#include <cstdarg>
#include <mutex>

namespace imbrelle {
namespace {

// Counts the scopes open on this thread; nested scopes stack, and messages stay quiet until the
// outermost one ends.
thread_local int t_quietDepth = 0;

bool quiet() {
    return t_quietDepth > 0;
}

// The handlers in place before ours, written once before ours are installed.
QtMessageHandler g_qtHandler = nullptr;
Exiv2::LogMsg::Handler g_exiv2Handler = nullptr;
TIFFErrorHandler g_tiffWarningHandler = nullptr;
TIFFErrorHandler g_tiffErrorHandler = nullptr;
TIFFErrorHandlerExt g_tiffWarningHandlerExt = nullptr;
TIFFErrorHandlerExt g_tiffErrorHandlerExt = nullptr;

// A fatal Qt message still goes on to the earlier handler, even inside a scope.
void qtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((!quiet() || type == QtFatalMsg) && g_qtHandler)
        g_qtHandler(type, context, message);
}

void exiv2Message(int level, const char* message) {
    if (!quiet() && g_exiv2Handler)
        g_exiv2Handler(level, message);
}

void tiffWarning(const char* module, const char* format, va_list arguments) {
    if (!quiet() && g_tiffWarningHandler)
        g_tiffWarningHandler(module, format, arguments);
}

void tiffError(const char* module, const char* format, va_list arguments) {
    if (!quiet() && g_tiffErrorHandler)
        g_tiffErrorHandler(module, format, arguments);
}

void tiffWarningExt(thandle_t handle, const char* module, const char* format, va_list arguments) {
    if (!quiet() && g_tiffWarningHandlerExt)
        g_tiffWarningHandlerExt(handle, module, format, arguments);
}

void tiffErrorExt(thandle_t handle, const char* module, const char* format, va_list arguments) {
    if (!quiet() && g_tiffErrorHandlerExt)
        g_tiffErrorHandlerExt(handle, module, format, arguments);
}

// The libraries keep pointers to the handlers above for the life of the process, so the code that
// holds them is never unloaded, even when a client closes this library.
void keepLoaded() {
    // dladdr finds the shared object that holds this function. RTLD_NOLOAD loads nothing new, but
    // RTLD_NODELETE marks that object so that a later dlclose never unloads it.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&keepLoaded), &info) != 0 && info.dli_fname)
        ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void installHandlers() {
    keepLoaded();
    // keepLoaded runs before any handler is registered. Each setter returns the previous handler,
    // which is kept for forwarding; exiv2's handler is read first and then replaced.
    g_qtHandler = qInstallMessageHandler(&qtMessage);
    g_exiv2Handler = Exiv2::LogMsg::handler();
    Exiv2::LogMsg::setHandler(&exiv2Message);
    g_tiffWarningHandler = TIFFSetWarningHandler(&tiffWarning);
    g_tiffErrorHandler = TIFFSetErrorHandler(&tiffError);
    g_tiffWarningHandlerExt = TIFFSetWarningHandlerExt(&tiffWarningExt);
    g_tiffErrorHandlerExt = TIFFSetErrorHandlerExt(&tiffErrorExt);
}

} // namespace

QuietScope::QuietScope() {
    // call_once makes the first scope on any thread install the handlers; other threads that build
    // a scope at the same moment wait until installation is done.
    static std::once_flag once;
    std::call_once(once, &installHandlers);
    ++t_quietDepth;
}

// Lowers only this thread's counter, which is why copying is deleted and the scope must end on its
// own thread.
QuietScope::~QuietScope() {
    --t_quietDepth;
}

} // namespace imbrelle

#include "core/base/runlog.h"

#include "core/base/context.h"
#include "platform/clock.h"
#include "platform/utf8.h"

#include <exception>

namespace orvex {

void RunLog::append(std::string line) {
    lines_.push_back(std::move(line));
    // Copy: a listener may unsubscribe while it runs.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners)
        listener(lines_.back());
}

int RunLog::subscribe(Listener listener) {
    const int id = nextId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void RunLog::unsubscribe(int id) {
    listeners_.erase(id);
}

namespace {

void appendHex(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

// True for a valid sequence that is a C1 control character (U+0080..U+009F) or one of the line and
// paragraph separators (U+2028, U+2029), which the log boxes show as a line break.
bool breaksOrControls(const std::string& s, size_t i, size_t len) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    if (len == 2)
        return b(0) == 0xC2 && b(1) <= 0x9F;
    if (len == 3)
        return b(0) == 0xE2 && b(1) == 0x80 && (b(2) == 0xA8 || b(2) == 0xA9);
    return false;
}

} // namespace

std::string escapeLogText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t len = utf8SequenceLength(text, i);
        if (len == 0 || c < 0x20 || c == 0x7F) {
            appendHex(out, c);
            ++i;
            continue;
        }
        if (breaksOrControls(text, i, len)) {
            for (size_t k = 0; k < len; ++k)
                appendHex(out, static_cast<unsigned char>(text[i + k]));
            i += len;
            continue;
        }
        out.append(text, i, len);
        i += len;
    }
    return out;
}

void AddToDebugLog(Context& ctx, const std::string& line) {
    ctx.runLog.append(escapeLogText(line));
}

void logLine(Context& ctx, const std::string& text) {
    AddToDebugLog(ctx, generalDateTime(ctx.services.clock.now()).toStdString() + " " + text);
}

void logCurrentException(Context& ctx, const std::string& prefix) {
    try {
        throw;
    } catch (const std::exception& e) {
        logLine(ctx, prefix + e.what());
    } catch (...) {
        logLine(ctx, prefix);
    }
}

void showStatus(Context& ctx, StatusDisplay where, const std::string& text) {
    if (!ctx.services.view)
        return;
    // Escaped here, not only when logged: the displays hold Unicode text, so a name that is not UTF-8 would
    // come back from them with its bytes lost.
    if (where == StatusDisplay::Label2)
        ctx.services.view->setLabel2(escapeLogText(text));
    else if (where == StatusDisplay::Panel1)
        ctx.services.view->setPanel1(escapeLogText(text));
}

void showLogFailure(Context& ctx) {
    if (!ctx.services.logWriter || ctx.settings.LoggingOff)
        return;
    const std::string failure = ctx.services.logWriter->failureText();
    if (!failure.empty())
        showStatus(ctx, StatusDisplay::Panel1, failure);
}

void statusLogCurrent(Context& ctx, StatusDisplay where) {
    if (ctx.services.view && where == StatusDisplay::Label2)
        ctx.StatusText = ctx.services.view->label2();
    else if (ctx.services.view && where == StatusDisplay::Panel1)
        ctx.StatusText = ctx.services.view->panel1();
    logLine(ctx, ctx.StatusText);
    ctx.StatusText.clear();
}

void statusLine(Context& ctx, StatusDisplay where, const std::string& text) {
    showStatus(ctx, where, text);
    ctx.StatusText = text;
    statusLogCurrent(ctx, ctx.services.view ? where : StatusDisplay::None);
}

} // namespace orvex

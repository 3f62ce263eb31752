/*
 * Implements the INI engine declared in inifile.h. Reads stream the file through LineReader and
 * sort each line into blank, comment, header, key line or other; a lookup stops when the first
 * matching section ends or when its callback declines. Writes are Edit objects whose hooks decide
 * what happens to the target section's header and lines, what is added at its end, and what is
 * appended when the section is missing. applyOnce streams the file through an edit into a
 * FileRewrite, and applyEdit repeats with a fresh edit when the commit reports that another writer
 * changed the file. Blank and comment lines that follow a section's last entry are held back, so
 * added entries land right after that entry.
 */
#include "inieditor/profile/inifile.h"

#include "inieditor/profile/linestream.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace orvex::ini {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only ASCII A to Z fold; every other byte, including those above 127, compares as it is, whatever
// the locale.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

// What one line of the file is, as the lookups see it.
struct Classified {
    // name and value view the text passed to classify, so a Classified is valid only while that
    // line's text is alive; every loop uses it before reading the next line.
    enum Kind { Blank, Comment, Header, KeyLine, Other } kind = Blank;
    std::string_view name;  // section name of a header, key name of a key line
    std::string_view value; // value of a key line; the trimmed line of an Other line
};

// The order of tests matters: a ";" line is a comment even if it holds "=" or "[", and a "[" line
// without "]" falls through to become a key line or Other. Example: "  [Main] x" gives Header
// "Main", because text after "]" is ignored.
Classified classify(std::string_view line) {
    const std::string_view t = trimBlanks(line);
    if (t.empty())
        return {};
    if (t.front() == ';')
        return {Classified::Comment, {}, {}};
    if (t.front() == '[') {
        const auto close = t.find(']');
        if (close != std::string_view::npos)
            return {Classified::Header, trimBlanks(t.substr(1, close - 1)), {}};
    }
    const auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return {Classified::Other, {}, t};
    // Only the first "=" splits the line, so "k = a=b ; c" gives key "k" and value "a=b ; c".
    return {Classified::KeyLine, trimBlanks(t.substr(0, eq)), trimBlanks(t.substr(eq + 1))};
}

// Streams the lines of the first section named `section` to `fn(const Classified&)`, which returns
// false to stop. False when the file cannot be read.
template <class Fn> bool forEachInSection(const std::string& file, std::string_view section, Fn fn) {
    LineReader reader(file);
    if (!reader.ok())
        return false;
    const std::string_view wanted = trimBlanks(section);
    bool inside = false;
    std::string text, eol;
    while (reader.next(text, eol)) {
        const Classified c = classify(text);
        if (c.kind == Classified::Header) {
            // A second header ends the first matching section, so a later section of the same name
            // is never visited.
            if (inside)
                break;
            inside = equalsNoCase(c.name, wanted);
            continue;
        }
        if (inside && !fn(c))
            break;
    }
    // A stop by the callback still counts as success, and so does a missing section, for which fn
    // is never called; only a failed read gives false.
    return !reader.failed();
}

// Adds a name to a listing unless the listing has reached its byte limit; false once it has.
bool collect(std::vector<std::string>& names, std::size_t& used, std::size_t limit, std::string_view name) {
    // The limit is checked before adding, so the name that reaches it is still kept. With limit
    // 10, "abcd" takes used to 5 and "efgh" to 10; a third name is then refused.
    if (used >= limit)
        return false;
    names.emplace_back(name);
    used += name.size() + 1;
    return true;
}

// ---- writes ----

// How one pass of an edit over the file ended: Again when another writer changed the file meanwhile.
enum class Applied { Done, Again, Failed };

// One edit of a file, applied while the file streams through. The target section is the first one
// whose name matches; the hooks decide what happens to its header and its lines.
class Edit {
public:
    // section_ only views the caller's text, so that text must outlive the Edit; the public write
    // functions keep it alive for their whole applyEdit call.
    explicit Edit(std::string_view section, Blocks blocks = Blocks::First)
        : section_(trimBlanks(section)), blocks_(blocks) {}
    virtual ~Edit() = default;
    std::string_view section() const { return section_; }
    Blocks blocks() const { return blocks_; }

    // The text that replaces the target's header line; nullopt removes it.
    virtual std::optional<std::string> header(const std::string& line) { return line; }
    // A line of the target section: false removes it; the line may be changed in place.
    virtual bool body(const Classified&, std::string&) { return true; }
    // Lines added after the target section's last entry.
    virtual std::vector<std::string> atSectionEnd() { return {}; }
    // Lines appended at the end of the file when there is no target section.
    virtual std::vector<std::string> whenMissing() { return {}; }
    // Whether the edit found what it acts on.
    virtual bool found() const { return true; }

protected:
    // Built from the trimmed name, so a new header never carries the caller's outer blanks.
    std::string headerLine() const {
        std::string line(1, '[');
        line.append(section_);
        line.push_back(']');
        return line;
    }
    void markChanged() { changed_ = true; }

private:
    friend Applied applyOnce(const std::string& file, Edit& edit);
    std::string_view section_;
    Blocks blocks_;
    bool changed_ = false;
};

// Writes the edited file to a temporary file beside it; the target is replaced only when the edit
// changed something and everything was written.
class Output {
public:
    explicit Output(FileRewrite& file) : file_(file) {}

    // The first line ending seen becomes the style for new lines. A last line without an ending
    // leaves atLineStart_ false, which newLines checks.
    void line(std::string_view text, std::string_view eol) {
        if (style_.empty() && !eol.empty())
            style_ = eol;
        buffer_.append(text);
        buffer_.append(eol);
        atLineStart_ = !eol.empty();
        wroteAny_ = true;
        if (buffer_.size() >= kFlushSize)
            flush();
    }

    // New lines: the file's own line ending, after ending an unterminated last line.
    void newLines(const std::vector<std::string>& lines) {
        if (lines.empty())
            return;
        // CR LF is used only when no line with an ending has been written yet, as in a new file.
        const std::string style = style_.empty() ? std::string("\r\n") : style_;
        // Ends an unterminated last line first, so the first new line does not run on from it.
        if (wroteAny_ && !atLineStart_)
            line("", style);
        for (const auto& l : lines)
            line(l, style);
    }

    bool flush() {
        // After one failed write, later blocks are not written at all; the final flush in
        // applyOnce reports the failure.
        ok_ = ok_ && file_.write(buffer_);
        buffer_.clear();
        return ok_;
    }

private:
    static constexpr std::size_t kFlushSize = 64 * 1024;
    FileRewrite& file_;
    std::string buffer_;
    std::string style_;
    bool atLineStart_ = true;
    bool wroteAny_ = false;
    bool ok_ = true;
};

// One pass of an edit over the file as it is now.
Applied applyOnce(const std::string& file, Edit& edit) {
    // FileRewrite supplies both the reader of the file as it is now and the destination of the
    // edited text.
    FileRewrite target;
    if (!target.open(file))
        return Applied::Failed;
    LineReader& reader = target.reader();

    Output out(target);
    // With Blocks::Every, endSection returns to Before, so the next section of the same name
    // becomes a target too.
    enum { Before, Inside, After } where = Before;
    std::vector<std::pair<std::string, std::string>> held; // blank and comment lines after the last entry
    auto releaseHeld = [&] {
        for (const auto& [text, eol] : held)
            out.line(text, eol);
        held.clear();
    };
    // Lines from atSectionEnd go before the held blank and comment lines. Example: "[A]", "x=1",
    // "", "[B]" with SetValue y=2 becomes "[A]", "x=1", "y=2", "", "[B]".
    auto endSection = [&] {
        const auto added = edit.atSectionEnd();
        if (!added.empty())
            edit.markChanged();
        out.newLines(added);
        releaseHeld();
        where = edit.blocks() == Blocks::Every ? Before : After;
    };

    std::string text, eol;
    while (reader.next(text, eol)) {
        const Classified c = classify(text);
        // The section is ended before the new header is tested, so with Blocks::Every a directly
        // following section of the same name is matched again.
        if (c.kind == Classified::Header && where == Inside)
            endSection();
        if (c.kind == Classified::Header && where == Before && equalsNoCase(c.name, edit.section())) {
            where = Inside;
            const auto replaced = edit.header(text);
            // Comparing an optional with a string treats nullopt as different, so a removed header
            // also marks the edit as changed.
            if (replaced != text)
                edit.markChanged();
            if (replaced)
                out.line(*replaced, eol);
            continue;
        }
        if (where != Inside) {
            out.line(text, eol);
            continue;
        }
        const std::string original = text;
        // body may rewrite the line in place; a removal or any changed byte marks the edit as
        // changed.
        if (!edit.body(c, text)) {
            edit.markChanged();
            continue;
        }
        if (text != original)
            edit.markChanged();
        // These lines wait until a later entry shows that they lie inside the section rather than
        // trailing it.
        if (c.kind == Classified::Blank || c.kind == Classified::Comment) {
            held.emplace_back(text, eol);
        } else {
            releaseHeld();
            out.line(text, eol);
        }
    }
    // No commit happens here, so the file keeps its content.
    if (reader.failed())
        return Applied::Failed;
    // A target section that runs to the end of the file ends here, with added lines placed the
    // same way.
    if (where == Inside)
        endSection();
    if (where == Before) {
        const auto added = edit.whenMissing();
        if (!added.empty())
            edit.markChanged();
        out.newLines(added);
    }
    // An edit that changed nothing never replaces the file.
    if (!edit.changed_)
        return Applied::Done;
    if (!out.flush())
        return Applied::Failed;
    // Changed means another writer altered the file during this pass; this pass's output is
    // dropped and applyEdit starts over.
    switch (target.commit()) {
    case FileRewrite::Outcome::Replaced:
        return Applied::Done;
    case FileRewrite::Outcome::Changed:
        return Applied::Again;
    case FileRewrite::Outcome::Failed:
        break;
    }
    return Applied::Failed;
}

// Applies an edit, made afresh for every pass: another writer that changes the file first makes the edit
// start over from the file's new content. `found`, when given, tells whether the pass that went through found
// its target; a failed pass leaves it as it was.
bool applyEdit(const std::string& file, const std::function<std::unique_ptr<Edit>()>& make, bool* found = nullptr) {
    constexpr int kMaxPasses = 100; // a file that other programs change faster than it can be written
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        // Each pass needs a fresh Edit because done_, found_ and changed_ keep what an earlier
        // pass set.
        const auto edit = make();
        const Applied result = applyOnce(file, *edit);
        if (result == Applied::Again)
            continue;
        // found is set only by a Done pass; a Failed pass, or running out of passes, leaves it as
        // it was.
        if (found && result == Applied::Done)
            *found = edit->found();
        return result == Applied::Done;
    }
    return false;
}

bool isKey(const Classified& c, std::string_view key) {
    return c.kind == Classified::KeyLine && equalsNoCase(c.name, trimBlanks(key));
}

// Acts on the first key line of the target section whose name matches.
class KeyEdit : public Edit {
public:
    KeyEdit(std::string_view section, std::string_view key) : Edit(section), key_(trimBlanks(key)) {}
    // done_ lets only the first matching key line act; later lines with the same key pass through
    // untouched.
    bool body(const Classified& c, std::string& line) override {
        if (done_ || !isKey(c, key_))
            return true;
        done_ = true;
        return onKey(line);
    }
    bool found() const override { return done_; }

protected:
    virtual bool onKey(std::string& line) = 0;
    std::string_view key_;
    bool done_ = false;
};

class SetValue final : public KeyEdit {
public:
    SetValue(std::string_view section, std::string_view key, std::string_view value)
        : KeyEdit(section, key), value_(value) {}
    // Everything up to "=" is kept, plus, for a non-empty value, the blanks after it. "name = old"
    // becomes "name = new", and an empty value gives "name =".
    bool onKey(std::string& line) override {
        const auto eq = line.find('=');
        std::size_t keep = eq + 1;
        if (!value_.empty())
            while (keep < line.size() && isBlank(line[keep]))
                ++keep;
        line = line.substr(0, keep) + std::string(value_);
        return true;
    }
    // A line is added only when the section held no matching key.
    std::vector<std::string> atSectionEnd() override {
        if (done_)
            return {};
        return {entry()};
    }
    // With no section at all, "[Main]" and "key=value" are appended; the key is trimmed and the
    // value is written as given.
    std::vector<std::string> whenMissing() override { return {headerLine(), entry()}; }

private:
    std::string entry() const { return std::string(key_) + "=" + std::string(value_); }
    std::string_view value_;
};

class DeleteKey final : public KeyEdit {
public:
    using KeyEdit::KeyEdit;
    bool onKey(std::string&) override { return false; }
};

class RenameKey final : public KeyEdit {
public:
    RenameKey(std::string_view section, std::string_view key, std::string_view newName)
        : KeyEdit(section, key), newName_(newName) {}
    // Only the name between the leading blanks and the blanks before "=" is replaced, so "  Old  =
    // 1" becomes "  New  = 1".
    bool onKey(std::string& line) override {
        const auto eq = line.find('=');
        std::size_t first = 0;
        while (first < eq && isBlank(line[first]))
            ++first;
        std::size_t last = eq;
        while (last > first && isBlank(line[last - 1]))
            --last;
        line = line.substr(0, first) + std::string(newName_) + line.substr(last);
        return true;
    }

private:
    std::string_view newName_;
};

// The header and every entry go; comment lines stay where they were.
class DeleteSection final : public Edit {
public:
    using Edit::Edit;
    bool found() const override { return found_; }
    std::optional<std::string> header(const std::string&) override {
        found_ = true;
        return std::nullopt;
    }
    // Blank lines and lines without "=" go with the entries; only comment lines stay.
    bool body(const Classified& c, std::string&) override { return c.kind == Classified::Comment; }

private:
    bool found_ = false;
};

class ReplaceSection final : public Edit {
public:
    // lines_ is a reference, so the caller's vector must outlive the edit.
    ReplaceSection(std::string_view section, const std::vector<std::string>& lines) : Edit(section), lines_(lines) {}
    // Every entry is removed and every blank or comment line is held until endSection, so the new
    // lines come right after the header and those held lines follow them.
    bool body(const Classified& c, std::string&) override {
        return c.kind == Classified::Blank || c.kind == Classified::Comment;
    }
    std::vector<std::string> atSectionEnd() override { return lines_; }
    std::vector<std::string> whenMissing() override {
        std::vector<std::string> all{headerLine()};
        all.insert(all.end(), lines_.begin(), lines_.end());
        return all;
    }

private:
    const std::vector<std::string>& lines_;
};

class RenameSection final : public Edit {
public:
    RenameSection(std::string_view section, std::string_view newName, Blocks blocks)
        : Edit(section, blocks), newName_(newName) {}
    bool found() const override { return found_; }
    // Bytes before "[" and from "]" on are kept, so "  [Old] x" becomes "  [New] x".
    std::optional<std::string> header(const std::string& line) override {
        found_ = true;
        const auto open = line.find('[');
        const auto close = line.find(']', open);
        return line.substr(0, open + 1) + std::string(newName_) + line.substr(close);
    }

private:
    std::string_view newName_;
    bool found_ = false;
};

// ']' is forbidden for a section name and '=' for a key name, since either character would end the
// name early.
bool goodNewName(std::string_view name, char forbidden) {
    return writable(name) && !trimBlanks(name).empty() && name.find(forbidden) == std::string_view::npos;
}

} // namespace

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::string lookupKey(std::string_view name) {
    return lowered(trimBlanks(name));
}

// A single quote character is left as it is because the size must be at least 2, and mismatched
// quotes such as "a' stay.
std::string_view unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool writable(std::string_view s) {
    // The explicit length 3 makes the NUL inside the literal part of the searched set.
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The callback stops at the first match, and an empty value still counts as found.
std::optional<std::string> readValue(const std::string& file, std::string_view section, std::string_view key) {
    std::optional<std::string> found;
    forEachInSection(file, section, [&](const Classified& c) {
        if (isKey(c, key))
            found = std::string(c.value);
        return !found;
    });
    return found;
}

std::vector<std::optional<std::string>> readValues(const std::string& file, std::string_view section,
                                                   const std::vector<std::string>& keys) {
    // A multimap lets the same key requested twice fill both slots. Matched names are erased so
    // that a later duplicate key line cannot overwrite them, and the pass ends once every name has
    // been found.
    std::vector<std::optional<std::string>> values(keys.size());
    std::unordered_multimap<std::string, std::size_t> wanted;
    for (std::size_t i = 0; i < keys.size(); ++i)
        wanted.emplace(lowered(trimBlanks(keys[i])), i);
    forEachInSection(file, section, [&](const Classified& c) {
        if (c.kind != Classified::KeyLine)
            return true;
        const auto [first, last] = wanted.equal_range(lowered(c.name));
        for (auto it = first; it != last; ++it)
            values[it->second] = std::string(c.value);
        wanted.erase(first, last);
        return !wanted.empty();
    });
    return values;
}

bool forEachValue(
    const std::string& file,
    const std::function<void(std::string_view section, std::string_view key, std::string_view value)>& fn) {
    // Passes an empty header function, which forEachHeaderAndValue tests before calling it.
    return forEachHeaderAndValue(file, {}, fn);
}

bool forEachHeaderAndValue(
    const std::string& file, const std::function<void(std::string_view section, bool first)>& header,
    const std::function<void(std::string_view section, std::string_view key, std::string_view value)>& fn) {
    LineReader reader(file);
    if (!reader.ok())
        return false;
    std::unordered_set<std::string> sections; // seen so far: a later section of the same name is never looked up
    std::unordered_set<std::string> keys;     // seen so far in the current section
    std::string section, text, eol;
    bool first = false;
    while (reader.next(text, eol)) {
        const Classified c = classify(text);
        if (c.kind == Classified::Header) {
            // first stays false for a repeated section, so its keys are skipped; it is also false
            // before the first header, so keys above it are never reported.
            first = sections.insert(lowered(c.name)).second;
            section = c.name;
            keys.clear();
            if (header)
                header(section, first);
        } else if (first && c.kind == Classified::KeyLine && keys.insert(lowered(c.name)).second) {
            fn(section, c.name, c.value);
        }
    }
    return !reader.failed();
}

std::optional<std::vector<std::string>> sectionNames(const std::string& file, std::size_t limit) {
    LineReader reader(file);
    if (!reader.ok())
        return std::nullopt;
    std::vector<std::string> names;
    std::size_t used = 0;
    std::string text, eol;
    while (reader.next(text, eol)) {
        const Classified c = classify(text);
        if (c.kind == Classified::Header && !collect(names, used, limit, c.name))
            break;
    }
    if (reader.failed())
        return std::nullopt;
    return names;
}

std::optional<std::vector<std::string>> keyNames(const std::string& file, std::string_view section, std::size_t limit) {
    std::vector<std::string> names;
    std::size_t used = 0;
    const bool read = forEachInSection(file, section, [&](const Classified& c) {
        // Non-key lines never stop the pass; a key line stops it once collect refuses its name.
        return c.kind != Classified::KeyLine || collect(names, used, limit, c.name);
    });
    if (!read)
        return std::nullopt;
    return names;
}

std::optional<std::vector<Entry>> sectionEntries(const std::string& file, std::string_view section, std::size_t limit) {
    std::vector<Entry> entries;
    std::size_t used = 0;
    const bool read = forEachInSection(file, section, [&](const Classified& c) {
        if (c.kind == Classified::KeyLine)
            entries.push_back({std::string(c.name), std::string(c.value), true});
        else if (c.kind == Classified::Other)
            entries.push_back({{}, std::string(c.value), false});
        else
            return true;
        // Each entry counts its key, its value and two more bytes. With limit 8, "ab"/"cd" brings
        // used to 6 and the pass goes on; "e"/"f" brings it to 10, is kept and ends the listing.
        used += entries.back().key.size() + entries.back().value.size() + 2;
        return used < limit;
    });
    if (!read)
        return std::nullopt;
    return entries;
}

bool writeValue(const std::string& file, std::string_view section, std::string_view key, std::string_view value) {
    if (!writable(section) || !writable(key) || !writable(value))
        return false;
    // The lambda captures the views by reference; they stay valid for the whole applyEdit call
    // that makes each edit.
    return applyEdit(file, [&] { return std::make_unique<SetValue>(section, key, value); });
}

bool deleteKey(const std::string& file, std::string_view section, std::string_view key, bool* found) {
    if (!writable(section) || !writable(key))
        return false;
    return applyEdit(
        file, [&] { return std::make_unique<DeleteKey>(section, key); }, found);
}

bool deleteSection(const std::string& file, std::string_view section, bool* found, Blocks blocks) {
    if (!writable(section))
        return false;
    return applyEdit(
        file, [&] { return std::make_unique<DeleteSection>(section, blocks); }, found);
}

bool replaceSection(const std::string& file, std::string_view section, const std::vector<std::string>& lines) {
    if (!writable(section) || !std::all_of(lines.begin(), lines.end(), [](const auto& l) { return writable(l); }))
        return false;
    return applyEdit(file, [&] { return std::make_unique<ReplaceSection>(section, lines); });
}

bool renameSection(const std::string& file, std::string_view section, std::string_view newName, bool* found,
                   Blocks blocks) {
    if (!writable(section) || !goodNewName(newName, ']'))
        return false;
    // there starts true, so when no pass succeeds, found is reported as true and the false result
    // comes from written.
    bool there = true;
    const bool written = applyEdit(
        file, [&] { return std::make_unique<RenameSection>(section, newName, blocks); }, &there);
    if (found)
        *found = there;
    // A missing section or key writes nothing and returns false here, while deleteKey and
    // deleteSection return true for a missing target.
    return written && there;
}

bool renameKey(const std::string& file, std::string_view section, std::string_view key, std::string_view newName,
               bool* found) {
    if (!writable(section) || !writable(key) || !goodNewName(newName, '='))
        return false;
    bool there = true;
    const bool written = applyEdit(
        file, [&] { return std::make_unique<RenameKey>(section, key, newName); }, &there);
    if (found)
        *found = there;
    return written && there;
}

} // namespace orvex::ini

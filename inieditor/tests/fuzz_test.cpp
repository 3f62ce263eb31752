// Random files and random writes: nothing crashes, and no line outside the edited entry changes.
#include "inieditor/profile/inifile.h"
#include "inieditor/tests/inisupport.h"

#include <gtest/gtest.h>
#include <random>

using namespace orvex::ini;
using namespace orvex::initest;

namespace {

// One line of the content with its ending kept apart: eol is "\r\n" or "\n", or empty for a last
// line that has no ending.
struct Line {
    std::string text;
    std::string eol;
};

// Splits at each '\n', and a '\r' just before it joins the ending, so "a\r\nb" gives {"a", "\r\n"}
// then {"b", ""}; empty content gives no lines, and content ending in a newline gives no empty
// last line.
std::vector<Line> linesOf(const std::string& content) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const auto nl = content.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back({content.substr(start), ""});
            break;
        }
        std::string text = content.substr(start, nl - start);
        std::string eol = "\n";
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
            eol = "\r\n";
        }
        lines.push_back({text, eol});
        start = nl + 1;
    }
    return lines;
}

// The section a header line opens, as the test sees it; nullopt for other lines.
std::optional<std::string> headerName(const std::string& line) {
    // Blanks are trimmed first, so " [S2] ; c" counts as a header; its name is what lies between
    // '[' and the first ']', trimmed again, here "S2".
    const auto t = trimBlanks(line);
    // A line like "[broken", with no ']', is not a header here and stays inside the block around
    // it.
    if (t.empty() || t.front() != '[' || t.find(']') == std::string_view::npos)
        return std::nullopt;
    return std::string(trimBlanks(t.substr(1, t.find(']') - 1)));
}

// [first, last) of the first section named `section` (header included); first == size when missing.
std::pair<std::size_t, std::size_t> blockOf(const std::vector<Line>& lines, const std::string& section) {
    // first stays at size until a matching header is seen; the next header of any name after it
    // closes the block.
    std::size_t first = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = headerName(lines[i].text);
        if (!name)
            continue;
        // Tested before the name, so a second header of the same name ends the first block instead
        // of moving first to it.
        if (first < lines.size())
            return {first, i};
        // Compared without letter case and with blanks trimmed on both sides, so " S3 " finds
        // "[S3]" and "s2" finds " [S2] ; c".
        if (equalsNoCase(*name, trimBlanks(section)))
            first = i;
    }
    // A matching section that runs to the end of the file gives last == size; no match at all
    // gives {size, size}.
    return {first, lines.size()};
}

bool sameLine(const Line& a, const Line& b) {
    return a.text == b.text && a.eol == b.eol;
}

std::string pick(std::mt19937& rng, const std::vector<std::string>& pool) {
    // A uniform index over the whole pool; the pool must hold at least one entry.
    return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)];
}

std::string randomFile(std::mt19937& rng) {
    static const std::vector<std::string> lines = {
        "[S1]",        "[s1]", " [S2] ; c", "[S3]", "[]",         "k1=v",    "K1 = 'q'",  " k2 =\"x y\"",
        ";k1=comment", "",     "noequals",  "k3=",  "=empty key", "[broken", "k2=second", "\tk4\t=\ttab",
    };
    std::string content;
    // Zero to fourteen lines, so an empty file is drawn as well.
    const int count = std::uniform_int_distribution<int>(0, 14)(rng);
    for (int i = 0; i < count; ++i)
        content += pick(rng, lines) + (rng() % 3 == 0 ? "\n" : "\r\n");
    if (rng() % 4 == 0) // a last line without its ending
        while (!content.empty() && (content.back() == '\n' || content.back() == '\r'))
            content.pop_back();
    return content;
}

TEST(Fuzz, RandomWritesNeverLoseAnUntouchedLine) {
    static const std::vector<std::string> sections = {"S1", "s2", " S3 ", "S4", "", "bad\nname"};
    static const std::vector<std::string> keys = {"k1", "K2", "k3", "k9", "", "bad\rkey", "x=y"};
    static const std::vector<std::string> values = {"1", "", "'quoted'", "with space", "bad\nvalue"};
    IniFolder dir;
    const std::string file = dir / "fuzz.ini";
    // A fixed seed draws the same 400 rounds on each run, so a failing round repeats with the same
    // file and write.
    std::mt19937 rng(20260314);
    for (int round = 0; round < 400; ++round) {
        const std::string before = randomFile(rng);
        writeFile(file, before);
        const std::string section = pick(rng, sections);
        const std::string key = pick(rng, keys);
        const std::string value = pick(rng, values);
        const int op = static_cast<int>(rng() % 6);
        bool ok = false;
        switch (op) {
        case 0:
            ok = writeValue(file, section, key, value);
            break;
        case 1:
            ok = deleteKey(file, section, key);
            break;
        case 2:
            ok = deleteSection(file, section);
            break;
        case 3:
            ok = renameKey(file, section, key, pick(rng, keys));
            break;
        case 4:
            ok = renameSection(file, section, pick(rng, sections));
            break;
        default:
            ok = replaceSection(file, section, {key + "=" + value});
            break;
        }
        const std::string after = readFile(file);
        SCOPED_TRACE("round " + std::to_string(round) + " op " + std::to_string(op) + "\n" + before);
        // A write that reports failure must leave the file byte for byte as it was.
        if (!ok) {
            ASSERT_EQ(after, before);
            continue;
        }
        const auto old = linesOf(before);
        const auto now = linesOf(after);
        const auto [first, last] = blockOf(old, section);
        // Everything before the edited section is unchanged (a last line may have gained its ending).
        for (std::size_t i = 0; i < std::min(first, old.size()); ++i) {
            ASSERT_LT(i, now.size());
            ASSERT_EQ(now[i].text, old[i].text);
            if (!old[i].eol.empty()) {
                ASSERT_EQ(now[i].eol, old[i].eol);
            }
        }
        // Everything after it too, counted from the end.
        for (std::size_t j = 1; first < old.size() && last + j <= old.size(); ++j) {
            ASSERT_GE(now.size(), j);
            ASSERT_TRUE(sameLine(now[now.size() - j], old[old.size() - j]));
        }
        // The value is read back only when it has no outer blanks and the key holds no '='.
        if (op == 0 && trimBlanks(value) == value && key.find('=') == std::string::npos) {
            ASSERT_EQ(readValue(file, section, key), value);
        }
    }
}

} // namespace

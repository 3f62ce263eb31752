// Outside clients of the components, built and run with the lines of the README's "Using the components from
// C and C++" exactly as they are written there. They run in a scratch project root whose comlite/, duplix/,
// imbrelle/ and examples/ are this checkout's and whose build/ is this build, with the text file and the
// photo the lines read. Under the sanitizer build the lines that build a client get the sanitizer's flag,
// as the README says.
#include "fixtures.h"
#include "testing/tempdir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvex::test::readFile;
using orvex::test::TempDir;
using orvex::test::writeFile;

// The commands of the sh blocks of one README section, in order, without their trailing comments.
std::vector<std::string> readmeCommands(const std::string& heading) {
    std::ifstream readme(ORVEX_SOURCE_DIR "/README.md");
    std::vector<std::string> commands;
    enum class Fence { None, Sh, Other } fence = Fence::None;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        if (!inSection) {
            inSection = line == heading;
            continue;
        }
        if (fence == Fence::None && line.starts_with("## "))
            break;
        if (line.starts_with("```")) {
            fence = fence != Fence::None ? Fence::None : line == "```sh" ? Fence::Sh : Fence::Other;
            continue;
        }
        if (fence != Fence::Sh)
            continue;
        if (const size_t comment = line.find(" #"); comment != std::string::npos)
            line.erase(comment);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty())
            commands.push_back(line);
    }
    return commands;
}

struct Outcome {
    int status = -1;
    std::string output; // standard output, then standard error
};

// Runs one line with sh in `root`; a line that builds a client gets `sanitize`, the sanitizer's flags, after
// the compiler's name.
Outcome runLine(std::string line, const fs::path& root, const std::string& sanitize, int timeoutMs = 240000) {
    if (!sanitize.empty() && (line.starts_with("g++ ") || line.starts_with("gcc ")))
        line.insert(3, " " + sanitize);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
    env.insert("PWD", QString::fromStdString(root.string()));
    QProcess sh;
    sh.setProcessEnvironment(env);
    sh.setWorkingDirectory(QString::fromStdString(root.string()));
    sh.start("/bin/sh", {"-c", QString::fromStdString(line)});
    Outcome outcome;
    if (sh.waitForFinished(timeoutMs) && sh.exitStatus() == QProcess::NormalExit)
        outcome.status = sh.exitCode();
    else
        sh.kill();
    outcome.output = (sh.readAllStandardOutput() + sh.readAllStandardError()).toStdString();
    return outcome;
}

// Makes `root` a project root of this checkout's component and example folders and this build.
void linkProject(const fs::path& root) {
    for (const char* folder : {"comlite", "duplix", "imbrelle", "examples"})
        fs::create_directory_symlink(fs::path(ORVEX_SOURCE_DIR) / folder, root / folder);
    fs::create_directory_symlink(ORVEX_BUILD_DIR, root / "build");
}

// `jpeg` with an Exif segment whose first directory lies far beyond its end, right after the start marker.
std::string withDamagedExif(const std::string& jpeg) {
    const std::string exif = std::string("Exif\0\0II*\0\xFF\xFF\xFF\x7F", 14) + std::string(20, '\0');
    const size_t length = exif.size() + 2;
    const std::string segment =
        std::string("\xFF\xE1") + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + exif;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

struct Expected {
    std::string command;
    int status;
    std::vector<std::string> output; // texts the output holds
};

TEST(ComponentClients, BuildAndRunAsTheReadmeSays) {
    const std::vector<Expected> lines = {
        {R"(g++ -std=c++20 -Iduplix/include -Icomlite/include examples/duplix_copy.cpp -o duplix_copy )"
         R"(-Lbuild/lib -lduplix -Wl,-rpath,"$PWD/build/lib")",
         0,
         {}},
        {"./duplix_copy notes.txt notes-copy.txt", 0, {"copied notes.txt to notes-copy.txt in 2 block(s)"}},
        {R"(gcc -Iduplix/include -Icomlite/include examples/duplix_copy.c -o duplix_copy_c )"
         R"(-Lbuild/lib -lduplix -Wl,-rpath,"$PWD/build/lib")",
         0,
         {}},
        {"./duplix_copy_c notes.txt notes-copy-c.txt", 0, {"copied notes.txt to notes-copy-c.txt"}},
        {R"(g++ -std=c++20 -Iimbrelle/include -Icomlite/include examples/imbrelle_tags.cpp -o imbrelle_tags )"
         R"(-Lbuild/lib -limbrelle -lcomlite -Wl,-rpath,"$PWD/build/lib")",
         0,
         {}},
        {"./imbrelle_tags photo.jpg", 0, {"photo.jpg: 64 x 48\n", "EquipMake: Acme\n", "EquipModel: "}},
        // A failing direct call: its error text comes from comlite::GetErrorInfo().
        {"./imbrelle_tags no-such-photo.jpg", 1, {"no-such-photo.jpg: Load file error.\n"}},
        {R"(gcc -Iimbrelle/include -Icomlite/include examples/imbrelle_tags.c -o imbrelle_tags_c )"
         R"(-Lbuild/lib -limbrelle -Wl,-rpath,"$PWD/build/lib")",
         0,
         {}},
        {"./imbrelle_tags_c photo.jpg", 0, {"photo.jpg: 64 x 48\nEquipMake: Acme\n"}},
        {R"(g++ -std=c++20 -Iimbrelle/include -Icomlite/include examples/latebound.cpp -o latebound )"
         R"(-Lbuild/lib -lcomlite -Wl,-rpath,"$PWD/build/lib")",
         0,
         {}},
        {"build/bin/regsvr build/lib/libimbrelle.so", 0, {"Registered "}},
        {"./latebound photo.jpg", 0, {"photo.jpg: 64 x 48, made by Acme\n"}},
        {"build/bin/regsvr -u build/lib/libimbrelle.so", 0, {"Unregistered "}},
    };
    const std::vector<std::string> commands = readmeCommands("## Using the components from C and C++");
    ASSERT_EQ(commands.size(), lines.size()) << "the README and this test list other lines";

    TempDir scratch;
    const fs::path root = scratch.path();
    linkProject(root);
    const std::string notes(100000, 'n'); // two blocks of 64 KiB
    writeFile(root / "notes.txt", notes);
    imbrelle::test::Fixtures fixtures;
    fs::copy_file(fixtures.makeTaggedJpeg("photo.jpg"), root / "photo.jpg");

    for (size_t i = 0; i < lines.size(); ++i) {
        const Expected& expected = lines[i];
        ASSERT_EQ(commands[i], expected.command) << "line " << i + 1 << " of the README's section";
        const Outcome outcome = runLine(commands[i], root, ORVEX_CLIENT_SANITIZE_FLAGS);
        SCOPED_TRACE(commands[i] + "\n" + outcome.output);
        ASSERT_EQ(outcome.status, expected.status);
        for (const std::string& text : expected.output)
            EXPECT_NE(outcome.output.find(text), std::string::npos) << text;
        EXPECT_EQ(outcome.output.find("Sanitizer"), std::string::npos);
        EXPECT_EQ(outcome.output.find("runtime error:"), std::string::npos);
    }
    EXPECT_EQ(readFile(root / "notes-copy.txt"), notes);
    EXPECT_EQ(readFile(root / "notes-copy-c.txt"), notes);

    // A photo whose metadata is damaged is read to its end: what the libraries say about it goes through the
    // C library's message translation, which a client with the sanitizer's runtime only preloaded never leaves.
    writeFile(root / "damaged.jpg", withDamagedExif(readFile(root / "photo.jpg")));
    const Outcome damaged = runLine("./imbrelle_tags damaged.jpg", root, ORVEX_CLIENT_SANITIZE_FLAGS, 60000);
    EXPECT_EQ(damaged.status, 0) << damaged.output;
    EXPECT_NE(damaged.output.find("damaged.jpg: 64 x 48\n"), std::string::npos) << damaged.output;
    EXPECT_EQ(damaged.output.find("Sanitizer"), std::string::npos) << damaged.output;
}

// The C++ client built by the README's line copies a file only its owner may read, under the usual umask
// 022, into a file only its owner may read, as cp does.
TEST(ComponentClients, ACopyIsAsPrivateAsItsSource) {
    const std::vector<std::string> commands = readmeCommands("## Using the components from C and C++");
    ASSERT_FALSE(commands.empty());
    const std::string build = commands.front();
    ASSERT_NE(build.find(" -o duplix_copy "), std::string::npos) << build;

    TempDir scratch;
    const fs::path root = scratch.path();
    linkProject(root);
    writeFile(root / "secret.txt", "only mine");
    fs::permissions(root / "secret.txt", fs::perms::owner_read | fs::perms::owner_write);
    const Outcome built = runLine(build, root, ORVEX_CLIENT_SANITIZE_FLAGS);
    ASSERT_EQ(built.status, 0) << built.output;

    const mode_t old = ::umask(022); // the client inherits it
    const Outcome copied = runLine("./duplix_copy secret.txt secret-copy.txt", root, ORVEX_CLIENT_SANITIZE_FLAGS);
    ::umask(old);
    ASSERT_EQ(copied.status, 0) << copied.output;
    EXPECT_EQ(readFile(root / "secret-copy.txt"), "only mine");
    EXPECT_EQ(fs::status(root / "secret-copy.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// The components' trees, public headers included, check out and install whole on a disk that does not tell
// letter case apart: no two of their paths differ only in case.
TEST(ComponentClients, NoTwoPathsDifferOnlyInLetterCase) {
    std::map<std::string, std::string> byFoldedPath;
    for (const char* folder : {"comlite", "duplix", "imbrelle", "examples"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(ORVEX_SOURCE_DIR) / folder)) {
            const std::string path = fs::relative(entry.path(), ORVEX_SOURCE_DIR).string();
            std::string folded = path;
            std::ranges::transform(folded, folded.begin(), [](unsigned char c) { return std::tolower(c); });
            const auto [at, added] = byFoldedPath.emplace(folded, path);
            EXPECT_TRUE(added) << path << " and " << at->second;
        }
    }
    EXPECT_TRUE(byFoldedPath.contains("duplix/include/duplix/duplix.h")) << "the tree was walked";
}

} // namespace

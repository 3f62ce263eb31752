// The registry store and the login autostart entry behind the Run key.
#include "platform/fakes/fakes.h"
#include "platform/registry.h"
#include "testing/command.h"
#include "testing/tempdir.h"

#include <QElapsedTimer>
#include <QThread>

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace orvex;
using namespace orvex::test;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() { env.set({"HOME=" + tmp.path(), "XDG_CONFIG_HOME=" + tmp / "cfg"}); }
    TempDir tmp;
    FakeEnvironment env;
};

TEST_F(RegistryTest, StoreKeepsValuesPerKeyInOneFileEach) {
    FileRegistry reg(env);
    EXPECT_EQ(reg.storeFolder(), std::filesystem::path(tmp / "cfg/Pellmark Folvance/registry"));
    const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSInfo";
    EXPECT_FALSE(reg.queryValue(key, "Path"));
    ASSERT_TRUE(reg.setValue(key, "Path", "/usr/bin/msinfo"));
    ASSERT_TRUE(reg.setValue(key, "Odd=Name", "line1\nline2\\end=\r"));
    ASSERT_TRUE(reg.setValue("HKEY_CLASSES_ROOT\\Other", "Path", "other"));
    ASSERT_TRUE(reg.setValue(key, "[Bracketed]", "kept"));

    // Names compare without regard to case; a second set replaces the value.
    EXPECT_EQ(reg.queryValue("hkey_local_machine\\software\\microsoft\\shared tools\\msinfo", "PATH"),
              "/usr/bin/msinfo");
    ASSERT_TRUE(reg.setValue(key, "path", "/opt/msinfo"));
    EXPECT_EQ(reg.queryValue(key, "Path"), "/opt/msinfo");
    EXPECT_EQ(reg.queryValue(key, "Odd=Name"), "line1\nline2\\end=\r");
    EXPECT_EQ(reg.queryValue("HKEY_CLASSES_ROOT\\Other", "Path"), "other");

    // A fresh store reads the same from disk; the key file is private and no temporary file is left.
    FileRegistry again(env);
    EXPECT_EQ(again.queryValue(key, "Path"), "/opt/msinfo");
    EXPECT_EQ(again.queryValue(key, "[Bracketed]"), "kept"); // not taken for a key line
    EXPECT_EQ(modeOf(again.keyFile(key).string()), 0600u);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(reg.storeFolder())) {
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
        ++files;
    }
    EXPECT_EQ(files, 2u);

    EXPECT_EQ(reg.deleteValue(key, "PATH"), Registry::Deletion::Deleted);
    EXPECT_FALSE(reg.queryValue(key, "Path"));
    EXPECT_EQ(reg.queryValue(key, "Odd=Name"), "line1\nline2\\end=\r");
    EXPECT_EQ(reg.deleteValue(key, "Path"), Registry::Deletion::Absent);
    EXPECT_EQ(reg.deleteValue("HKEY_CURRENT_USER\\Nothing", "x"), Registry::Deletion::Absent);
}

TEST_F(RegistryTest, KeyNamesCannotLeaveTheStore) {
    FileRegistry reg(env);
    for (const std::string key : {"../../escape", "a/b", ".hidden", "HKEY_CURRENT_USER\\..\\x"}) {
        const auto file = reg.keyFile(key);
        EXPECT_EQ(file.parent_path(), reg.storeFolder()) << key;
        EXPECT_NE(file.filename().string().front(), '.') << key;
    }
}

TEST_F(RegistryTest, RunKeyValuesAreAutostartEntries) {
    FileRegistry reg(env);
    const std::string entry = tmp / "cfg/autostart/Varn-Orvex.desktop";
    ASSERT_TRUE(reg.setValue(kRunKey, "Varn-Orvex", "/opt/orvex/Orvex"));
    EXPECT_EQ(readFile(entry), "[Desktop Entry]\nType=Application\nName=Varn-Orvex\nExec=\"/opt/orvex/Orvex\"\n");
    EXPECT_EQ(reg.queryValue("hkey_current_user\\software\\microsoft\\windows\\currentversion\\run", "Varn-Orvex"),
              "/opt/orvex/Orvex");
    EXPECT_FALSE(std::filesystem::exists(reg.storeFolder())); // nothing went into the store
    EXPECT_EQ(reg.deleteValue(kRunKey, "Varn-Orvex"), Registry::Deletion::Deleted);
    EXPECT_FALSE(exists(entry));
    EXPECT_EQ(reg.deleteValue(kRunKey, "Varn-Orvex"), Registry::Deletion::Absent);

    // Names that would leave the autostart folder are refused.
    for (const std::string name : {"", "../x", "a/b", ".hidden"}) {
        EXPECT_FALSE(reg.setValue(kRunKey, name, "/opt/x")) << name;
        EXPECT_EQ(reg.deleteValue(kRunKey, name), Registry::Deletion::Failed) << name;
    }
}

// The desktop's own launcher starts the entry: the program at the awkward path runs and sees its own
// path. (Paths with "%" are left to the parser test above: GLib looks up the program before it turns
// "%%" back into "%".)
TEST_F(RegistryTest, TheDesktopLauncherStartsTheRightProgram) {
    if (runCommand({"sh", "-c", "command -v gio"}).exitCode != 0)
        GTEST_SKIP() << "the gio command is not installed";
    const std::string folder = tmp / "my apps \"quoted\" $HOME `tick` back\\slash it's";
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    const std::string marker = tmp / "started";
    const std::string program = folder + "/Orvex";
    writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker + "'\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

    FileRegistry reg(env);
    ASSERT_TRUE(reg.setValue(kRunKey, "Varn-Orvex", program));
    const auto result = runCommand({"gio", "launch", tmp / "cfg/autostart/Varn-Orvex.desktop"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The launcher does not wait for the program; wait (bounded) for its whole mark.
    QElapsedTimer waited;
    waited.start();
    while (!(exists(marker) && readFile(marker) == program) && waited.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(readFile(marker), program);
}

} // namespace

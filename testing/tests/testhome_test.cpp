// A test process keeps to a home of its own: what it writes where a user's program would (Qt's settings,
// caches, data) lands in its private folders, and the home it was started with stays as it was.
#include "testing/tempdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using orvex::test::folderListing;
using orvex::test::TempDir;

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string self() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

TEST(PrivateHome, EveryFolderAUserProgramWritesIsPrivate) {
    const std::string home = env("HOME");
    const std::string tmp = std::filesystem::temp_directory_path().string();
    ASSERT_EQ(home.rfind(tmp + "/", 0), 0u) << home;
    const std::string root = std::filesystem::path(home).parent_path().string();
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        SCOPED_TRACE(name);
        const std::string folder = env(name);
        EXPECT_EQ(std::filesystem::path(folder).parent_path().string(), root);
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

// What a Qt program leaves in a user's home: settings, the file dialogs' history, a cache and its data.
TEST(PrivateHome, WritesOfAQtProgramLandInIt) {
    int argc = 1;
    char name[] = "test_home_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.setValue(QStringLiteral("history"), QStringLiteral("/somewhere"));
    }
    const QString root = QString::fromStdString(std::filesystem::path(env("HOME")).parent_path().string());
    for (auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericCacheLocation,
                          QStandardPaths::GenericDataLocation, QStandardPaths::RuntimeLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        SCOPED_TRACE(folder.toStdString());
        EXPECT_TRUE(folder.startsWith(root + QLatin1Char('/')));
        EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/made-by-a-test")));
    }
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(env("XDG_CONFIG_HOME")) + "/QtProject.conf"));
}

// The test above run as a process of its own, started with a fresh home: that home stays empty.
TEST(PrivateHome, TheHomeATestIsStartedWithStaysEmpty) {
    const TempDir fresh;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(fresh.path()));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setProgram(QString::fromStdString(self()));
    child.setArguments({QStringLiteral("--gtest_filter=PrivateHome.WritesOfAQtProgramLandInIt")});
    child.start();
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    EXPECT_EQ(folderListing(fresh.path()), std::vector<std::string>{});
}

} // namespace

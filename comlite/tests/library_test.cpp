// libcomlite.so as outside programs find it: a shared library with a soname that needs no Qt, whose public
// headers name nothing of the program's own code.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// What a tool printed on standard output; empty when it did not run to a successful end.
std::string outputOf(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput().toStdString();
}

TEST(ComliteLibrary, NeedsNoQtAndCarriesASoname) {
    const std::string needed = outputOf("ldd", {COMLITE_LIBRARY});
    ASSERT_NE(needed.find("libc.so"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("Qt"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("not found"), std::string::npos) << needed;

    const std::string headers = outputOf("objdump", {"-p", COMLITE_LIBRARY});
    EXPECT_NE(headers.find("SONAME               libcomlite.so.1\n"), std::string::npos) << headers;
}

TEST(ComliteLibrary, PublicHeadersNameNoTypeOfTheProgram) {
    for (const auto& entry : std::filesystem::directory_iterator(COMLITE_INCLUDE_DIR "/comlite")) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find("orvex"), std::string::npos) << entry.path();
    }
}

} // namespace

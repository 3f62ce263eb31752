/*
 * Builds the fixed clock, the temporary data, config and program folders and the context paths
 * that the option tests rely on, and renders expected settings lines.
 */
#include "tests/options/optionsfixture.h"

#include "core/base/datafoldertexts.h"
#include "core/config/configtexts.h"
#include "core/config/settingsfile.h"

namespace orvex::test {

OptionsFixture::OptionsFixture() {
    clock.set(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0)));
    data = tmp / "Bin";
    makeDir(data);
    config = tmp / "config";
    env.set({"HOME=" + tmp.path(), "XDG_CONFIG_HOME=" + config});
    env.setProgramFolder(tmp / "program");
    ctx.paths.DataFolder = data;
    // The settings file lies in the temporary data folder, which is where settingsFile() reads it.
    ctx.paths.ConfigPath = data + "/" + text::kSettingsFileName;
    ctx.names.AppTitle = text::kProductName;
    ctx.services.logWriter = &logWriter;
}

std::string OptionsFixture::lineOf(const Settings& s) const {
    return formatSettingsLine(s).value() + "\r\n";
}

void OptionsFixture::saveNow() {
    SaveConfig(ctx);
}

} // namespace orvex::test

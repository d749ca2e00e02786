/*
 * Tests access to the expansion archive and picks the language of the tips from the device's
 * language.
 */
#include "app/ObbHelper.h"

#include <algorithm>

#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/PathTool.h"
#include "platform/host/Host.h"
#include "services/Permission.h"

namespace Lumara {

bool ObbHelper::CheckObbPermision() {
    const auto* config = FrameWork::GameConfig::Config();
    // With no configuration loaded, the name comes from a default-made FrameWorkConfig, so there
    // is still a path to test.
    const std::string name =
        config ? config->CompressFileName() : FrameWork::FrameWorkConfig().CompressFileName();
    return FrameWork::Permission::ReadObbFileNeedPermissionTest(
        FrameWork::PathTool::CombieCompressFilePath(name));
}

SystemLanguage ObbHelper::GetDefulatLanguage() {
    const SystemLanguage language = SystemLanguageFromName(host::Host::Current().Device().systemLanguage);
    // Plain Chinese is not in SupportLanauge, so without this case it would end up as English.
    if (language == SystemLanguage::Chinese || language == SystemLanguage::ChineseSimplified)
        return SystemLanguage::ChineseSimplified;
    return ContainLanagua(language) ? language : SystemLanguage::English;
}

bool ObbHelper::ContainLanagua(SystemLanguage language) {
    return std::find(SupportLanauge.begin(), SupportLanauge.end(), language) != SupportLanauge.end();
}

}  // namespace Lumara

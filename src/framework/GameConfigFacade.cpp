/*
 * Answers one routing question from the current GameConfig record.
 */
#include "framework/GameConfigFacade.h"

#include <stdexcept>

#include "framework/GameConfig.h"

namespace FrameWork {

bool GameConfigFacade::CheckUseAssetRouting() {
    const auto* config = GameConfig::Config();
    if (!config) throw std::logic_error("Failed to check asset routing: no configuration is installed.");
    // With DebugMode on, HotUpdate decides; the defaults, both true, give true.
    return !config->DebugMode || config->HotUpdate;
}

}  // namespace FrameWork

#pragma once
#include <memory>

#include "framework/FrameWorkConfig.h"

namespace FrameWork {

// Holder of the one configuration record of the process. Readers keep no
// copies: they ask Config() each time, so script changes reach them.
class GameConfig {
public:
    static inline std::shared_ptr<FrameWorkConfig> _Config;

    static void InitGameConfig(std::shared_ptr<FrameWorkConfig> config) { _Config = std::move(config); }
    // The current record; null before the launcher ran.
    static FrameWorkConfig* Config() { return _Config.get(); }
};

}  // namespace FrameWork

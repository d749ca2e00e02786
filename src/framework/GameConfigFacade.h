#pragma once

namespace FrameWork {

class GameConfigFacade {
public:
    // True unless the configuration is in development mode without content
    // update. Raises std::logic_error before a configuration is installed.
    static bool CheckUseAssetRouting();
};

}  // namespace FrameWork

#pragma once
#include <string>
#include <vector>

namespace FrameWork {

// A data asset holding a list of strings, authored in the editor.
class AssetBundleResTypeConfig {
public:
    std::vector<std::string> config;
};

}  // namespace FrameWork

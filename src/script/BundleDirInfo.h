#pragma once
#include <string>

namespace FrameWork {

// One route of the Lua sources: a source folder relative to the code root
// (empty for the root itself) and the bundle file that holds its sources.
struct BundleDirInfo {
    std::string key;
    std::string bundleName;
};

}  // namespace FrameWork

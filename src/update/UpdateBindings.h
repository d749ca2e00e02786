#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// Registers the script-visible content-update types into a state, in
// "FrameWork": the version-data operations of AssetBundleVersionControlHelper
// with its download-list factories, VersionDiffFile and AssetsVersionData.
void RegisterUpdateBindings(luab::State& state);

}  // namespace FrameWork

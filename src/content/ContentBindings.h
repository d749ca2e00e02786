#pragma once
#include <memory>

namespace luab {
class State;
class Ref;
}  // namespace luab

namespace host {
class Asset;
}

namespace FrameWork {

// Registers the script-visible content types into a state: the catalogue
// (bundle records, version data, the split-package configuration, routing
// and the version registry), the resource facade with its waiter, and the
// data tables.
void RegisterContentBindings(luab::State& state);

// How a script's load callback is called: fun(target, asset) when a table is
// given, fun(asset) otherwise, the asset nil when the load failed; nothing
// when the function is released or its VM closed.
void CallScriptLoadCallback(const luab::Ref& fun, const luab::Ref& target,
                            const std::shared_ptr<host::Asset>& asset);

}  // namespace FrameWork

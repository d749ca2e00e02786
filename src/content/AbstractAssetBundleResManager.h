#pragma once

namespace host {
class Component;
}

namespace FrameWork {

// A resource back end over content bundles, working for one host component
// (the resource manager).
class AbstractAssetBundleResManager {
public:
    explicit AbstractAssetBundleResManager(host::Component* owner) : mb(owner) {}
    virtual ~AbstractAssetBundleResManager() = default;

protected:
    host::Component* mb;
};

}  // namespace FrameWork

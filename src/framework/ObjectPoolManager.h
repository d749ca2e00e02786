#pragma once
#include <map>
#include <memory>
#include <string>

#include "framework/ComponentSingleton.h"
#include "framework/HostObjectPool.h"

namespace FrameWork::HostObjectPool {

// Pools of host objects by name, under one scene-singleton component.
// Main thread only; reports go to the host log and nothing raises.
class ObjectPoolManager : public ComponentSingleton<ObjectPoolManager> {
public:
    // The "ObjectPool" object under this component's object, made on first use.
    host::Transform& PoolRootObject();

    // A new pool under `poolName`, replacing an earlier one of that name
    // (whose objects stay where they are).
    std::shared_ptr<HostObjectPool> CreatePool(const std::string& poolName, int initSize, int maxSize,
                                               const host::ObjectPtr& poolObjectTemplate);
    std::shared_ptr<HostObjectPool> GetPool(const std::string& poolName) const;
    host::ObjectPtr Get(const std::string& poolName);
    void Release(const std::string& poolName, const host::ObjectPtr& go);

private:
    host::ObjectPtr m_PoolRootObject;
    std::map<std::string, std::shared_ptr<void>> m_ObjectPools;  // kept for scripts; nothing fills it
    std::map<std::string, std::shared_ptr<HostObjectPool>> m_HostObjectPools;
};

}  // namespace FrameWork::HostObjectPool

#pragma once
#include <string>
#include <vector>

#include "platform/host/SceneObject.h"

namespace FrameWork::HostObjectPool {

// A fixed set of copies of one template object. Idle copies wait inactive
// under the pool root; a pool never grows (maxSize and poolSize are kept for
// the record only). Reports go to the host log; nothing raises.
class HostObjectPool {
public:
    HostObjectPool(std::string poolName, host::ObjectPtr poolObjectTemplate, int initCount, int maxSize,
                   host::ObjectPtr pool);

    void AddObjectToPool(const host::ObjectPtr& go);
    // The most recently pooled idle copy, activated; null when none is left.
    host::ObjectPtr NextAvailableObject();
    void ReturnObjectToPool(const std::string& pool, const host::ObjectPtr& po);

    int maxSize;
    int poolSize;
    std::string poolName;
    host::ObjectPtr poolRoot;
    host::ObjectPtr poolObjectTemplate;
    std::vector<host::ObjectPtr> availableObjStack;

private:
    host::ObjectPtr NewObjectInstance() const;
};

}  // namespace FrameWork::HostObjectPool

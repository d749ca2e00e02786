/*
 * Lends out copies of a template object and takes them back. The constructor clones and parks the
 * stock; NextAvailableObject pops from the back of availableObjStack and ReturnObjectToPool pushes
 * there again, so the last copy returned is the first lent.
 */
#include "framework/HostObjectPool.h"

#include <fmt/format.h>

#include "platform/host/Host.h"

namespace FrameWork::HostObjectPool {

HostObjectPool::HostObjectPool(std::string poolName, host::ObjectPtr poolObjectTemplate, int initCount,
                               int maxSize, host::ObjectPtr pool)
    : maxSize(maxSize),
      poolSize(initCount),
      poolName(std::move(poolName)),
      poolRoot(std::move(pool)),
      poolObjectTemplate(std::move(poolObjectTemplate)) {
    // A count of zero or less clones nothing and leaves the pool empty.
    for (int i = 0; i < initCount; ++i) AddObjectToPool(NewObjectInstance());
}

host::ObjectPtr HostObjectPool::NewObjectInstance() const {
    return host::Host::Current().Instantiate(*poolObjectTemplate);
}

void HostObjectPool::AddObjectToPool(const host::ObjectPtr& go) {
    // Null is dropped, so NextAvailableObject can dereference what was stacked here.
    if (!go) return;
    go->SetActive(false);
    availableObjStack.push_back(go);
    go->transform().SetParent(poolRoot.get(), false);
}

host::ObjectPtr HostObjectPool::NextAvailableObject() {
    // An idle copy destroyed behind the pool's back is gone, not reusable.
    while (!availableObjStack.empty() && availableObjStack.back()->IsDestroyed())
        availableObjStack.pop_back();
    if (availableObjStack.empty()) {
        host::Host::Current().Log(host::LogType::Warning,
                                  "No object available & cannot grow pool: " + poolName);
        return nullptr;
    }
    // Moved out, so the stack keeps no reference to a lent copy.
    host::ObjectPtr go = std::move(availableObjStack.back());
    availableObjStack.pop_back();
    go->SetActive(true);
    return go;
}

void HostObjectPool::ReturnObjectToPool(const std::string& pool, const host::ObjectPtr& po) {
    // On a name mismatch the object is left untouched and only the error is logged.
    if (pool == poolName) {
        AddObjectToPool(po);
        return;
    }
    host::Host::Current().Log(host::LogType::Error,
                              fmt::format("Trying to add object to incorrect pool {0} ", poolName));
}

}  // namespace FrameWork::HostObjectPool

/*
 * Keeps object pools in a map by name and parents them under one shared root object. CreatePool
 * fills the map, and Get and Release look a pool up through GetPool before passing the call on to
 * it. An unknown name is logged, not raised.
 */
#include "framework/ObjectPoolManager.h"

namespace FrameWork::HostObjectPool {

host::Transform& ObjectPoolManager::PoolRootObject() {
    // A destroyed root still leaves a non-null pointer, so both checks are needed before it is
    // reused; otherwise a fresh one is made.
    if (!m_PoolRootObject || m_PoolRootObject->IsDestroyed()) {
        m_PoolRootObject = host::Host::Current().CreateObject("ObjectPool", Object());
        m_PoolRootObject->transform().localScale = glm::vec3(1.0f);
        m_PoolRootObject->transform().localPosition = glm::vec3(0.0f);
    }
    return m_PoolRootObject->transform();
}

std::shared_ptr<HostObjectPool> ObjectPoolManager::CreatePool(const std::string& poolName, int initSize,
                                                              int maxSize,
                                                              const host::ObjectPtr& poolObjectTemplate) {
    // Called for its side effect: m_PoolRootObject has to be live before it is handed to the pool
    // below.
    PoolRootObject();
    auto pool =
        std::make_shared<HostObjectPool>(poolName, poolObjectTemplate, initSize, maxSize, m_PoolRootObject);
    // Replacing an entry drops only the map's reference; an older pool lives on while a caller
    // still holds it.
    m_HostObjectPools[poolName] = pool;
    return pool;
}

std::shared_ptr<HostObjectPool> ObjectPoolManager::GetPool(const std::string& poolName) const {
    auto it = m_HostObjectPools.find(poolName);
    return it == m_HostObjectPools.end() ? nullptr : it->second;
}

host::ObjectPtr ObjectPoolManager::Get(const std::string& poolName) {
    auto pool = GetPool(poolName);
    if (!pool) {
        host::Host::Current().Log(host::LogType::Error, "Invalid pool name specified: " + poolName);
        return nullptr;
    }
    host::ObjectPtr go = pool->NextAvailableObject();
    if (!go)
        host::Host::Current().Log(
            host::LogType::Warning,
            "No object available in pool. Consider setting fixedSize to false.: " + poolName);
    return go;
}

void ObjectPoolManager::Release(const std::string& poolName, const host::ObjectPtr& go) {
    if (auto pool = GetPool(poolName)) {
        pool->ReturnObjectToPool(poolName, go);
        return;
    }
    host::Host::Current().Log(host::LogType::Warning, "No pool available with name: " + poolName);
}

}  // namespace FrameWork::HostObjectPool

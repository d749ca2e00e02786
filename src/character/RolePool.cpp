/*
 * Fills and reads the equipment slots, treating an object already marked destroyed as an empty
 * slot.
 */
#include "character/RolePool.h"

#include <stdexcept>

namespace LMPhysics {

void RolePool::AddObject(EquipType key, const host::ObjectPtr& go) {
    if (!go) throw std::invalid_argument("Failed to add a part to the role pool: the object is null.");
    auto found = _Gos.find(key);
    // A stored object destroyed elsewhere leaves its slot empty.
    if (found != _Gos.end() && found->second && !found->second->IsDestroyed()) {
        // Sameness is judged by name alone, so a different object with an equal name does not
        // replace the stored one.
        if (found->second->Name() == go->Name()) return;
        host::Host::Current().Destroy(found->second.get());
    }
    _Gos[key] = go;
    go->transform().SetParent(Object(), true);
}

host::ObjectPtr RolePool::GetObject(EquipType key) const {
    auto found = _Gos.find(key);
    if (found == _Gos.end() || !found->second || found->second->IsDestroyed()) return nullptr;
    return found->second;
}

}  // namespace LMPhysics

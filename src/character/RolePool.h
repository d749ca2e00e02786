#pragma once
#include <map>

#include "character/EquipType.h"
#include "framework/ComponentSingleton.h"

namespace LMPhysics {

// One part object per equipment slot, each kept as a child of the pool's own
// object, which survives scene changes.
class RolePool : public FrameWork::ComponentSingleton<RolePool> {
public:
    // A same-named object in the slot stays and `go` is left where it is;
    // another object there is destroyed and `go` takes the slot. A null `go`
    // throws std::invalid_argument.
    void AddObject(EquipType key, const host::ObjectPtr& go);
    // The slot's object, or null.
    host::ObjectPtr GetObject(EquipType key) const;

    std::map<EquipType, host::ObjectPtr> _Gos;
};

}  // namespace LMPhysics

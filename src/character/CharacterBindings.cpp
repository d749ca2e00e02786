#include "character/CharacterBindings.h"

#include "character/DynamicBodyBoneColldier.h"
#include "character/SwayBone.h"
#include "character/SwayBoneCollider.h"
#include "character/SwayBonePlaneCollider.h"
#include "character/ccdInvokeSettings.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/lua/Module.h"

namespace LMPhysics {

void RegisterCharacterBindings(luab::State& state) {
    luab::Module module(state, "LMPhysics");
    module.StaticClass("ccdInvokeSettings")
        .StaticVariable("bUseCplusCode", &ccdInvokeSettings::bUseCplusCode);
}

void RegisterCharacterComponents(host::ComponentRegistry& registry) {
    registry.Register<SwayBone>("SwayBone");
    registry.Register<SwayBoneCollider>("SwayBoneCollider");
    registry.Register<SwayBonePlaneCollider>("SwayBonePlaneCollider");
    registry.Register<DynamicBodyBoneColldier>("DynamicBodyBoneColldier");
}

}  // namespace LMPhysics

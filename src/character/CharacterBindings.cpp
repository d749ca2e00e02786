#include "character/CharacterBindings.h"

#include "character/ccdInvokeSettings.h"
#include "platform/lua/Module.h"

namespace LMPhysics {

void RegisterCharacterBindings(luab::State& state) {
    luab::Module module(state, "LMPhysics");
    module.StaticClass("ccdInvokeSettings")
        .StaticVariable("bUseCplusCode", &ccdInvokeSettings::bUseCplusCode);
}

}  // namespace LMPhysics

/*
 * Publishes the rig to two consumers: one function gives the scripts a flag and the cloth combine,
 * the other enters component types in the host's registry under string names. The two functions
 * share no state and neither calls the other. ClothMeshCombine appears in both, because scripts
 * call its methods and templates refer to it by name.
 */
#include "character/CharacterBindings.h"

#include <memory>

#include "character/ClothMeshCombine.h"
#include "character/CommandUI.h"
#include "character/DiyShowTool.h"
#include "character/DrawBone.h"
#include "character/DrawLineTool.h"
#include "character/DynamicBodyBoneColldier.h"
#include "character/EditorStartCoroutinue.h"
#include "character/FreeCamera.h"
#include "character/GameInfoDebugLable.h"
#include "character/HairHatTool.h"
#include "character/HeadBlendShapeTool.h"
#include "character/LMSwayBone.h"
#include "character/MeshControl.h"
#include "character/SwayBone.h"
#include "character/SwayBoneCollider.h"
#include "character/SwayBonePlaneCollider.h"
#include "character/SwitchPoseBehaviour.h"
#include "character/ccdInvokeSettings.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"

namespace LMPhysics {

void RegisterCharacterBindings(luab::State& state) {
    luab::Module module(state, "LMPhysics");
    // Passes the address of the static, so the binding refers to the variable itself and not to a
    // value read at registration.
    module.StaticClass("ccdInvokeSettings")
        .StaticVariable("bUseCplusCode", &ccdInvokeSettings::bUseCplusCode);

    using Object = std::shared_ptr<host::SceneObject>;
    // The scripts reach the combine as a global class; the renderer lists
    // are checked element by element before the call starts.
    luab::Module(state)
        .Class<ClothMeshCombine, host::Component>("ClothMeshCombine")
        .Method("Init", [](ClothMeshCombine& self, Object mainBone) { self.Init(mainBone.get()); })
        .Method("CombineSkinMeshRender",
                [](ClothMeshCombine& self, Object main, SkinnedRenderers skinMeshs,
                   SkinnedRenderers ClothMesh, std::shared_ptr<host::Material> skinmat) {
                    // The by-value shared pointers keep the objects alive until the call returns,
                    // although the combine takes `main` as a raw pointer. An empty `main` yields
                    // null, which the combine rejects by throwing.
                    self.CombineSkinMeshRender(main.get(), skinMeshs, ClothMesh, std::move(skinmat));
                });
}

void RegisterCharacterComponents(host::ComponentRegistry& registry) {
    // Templates find a type by this string, so it has to stay as it is, unusual spellings
    // included, even if the C++ class is renamed.
    registry.Register<ClothMeshCombine>("ClothMeshCombine");
    registry.Register<SwayBone>("SwayBone");
    registry.Register<LMSwayBone>("LMSwayBone");
    registry.Register<SwayBoneCollider>("SwayBoneCollider");
    registry.Register<SwayBonePlaneCollider>("SwayBonePlaneCollider");
    registry.Register<DynamicBodyBoneColldier>("DynamicBodyBoneColldier");
    registry.Register<HeadBlendShapeTool>("HeadBlendShapeTool");
    registry.Register<MeshControl>("MeshControl");
    registry.Register<DiyShowTool>("DiyShowTool");
    registry.Register<HairHatTool>("HairHatTool");
    // This type goes through the static Register of StateMachineBehaviour; the call is not given
    // `registry`.
    host::StateMachineBehaviour::Register<SwitchPoseBehaviour>("SwitchPoseBehaviour");
    registry.Register<GameInfoDebugLable>("GameInfoDebugLable");
    registry.Register<CommandUI>("CommandUI");
    registry.Register<FreeCamera>("FreeCamera");
    registry.Register<DrawBone>("DrawBone");
    registry.Register<DrawLineTool>("DrawLineTool");
    registry.Register<EditorStartCoroutinue>("EditorStartCoroutinue");
}

}  // namespace LMPhysics
